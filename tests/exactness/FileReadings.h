#pragma once

#include "Sounds.h"
#include "support/Ffprobe.h"

#include <string>
#include <vector>

// What the table reads of one file with the ffmpeg program: its pictures' numbers (PictureNumbers::read) and its
// sound (Sounds). Where the file holds both a video and a sound stream, one run of the program decodes both into
// two files, the same bytes the two runs of their own write; where that run fails, each is read by its own run.
class FileReadings {
public:
    // `turnBack` as PictureNumbers::read takes it.
    FileReadings(const std::string& path, const std::string& turnBack);

    const std::string& path() const { return _path; }
    const FfprobeResult& streams() const; // ProbeCache's reading
    const std::vector<int>& numbers() const { return _numbers; }
    // Reads the sound packets' length (and, where the one run did not, the sound) on each call.
    Sounds sounds() const;

private:
    bool readTogether(const std::string& turnBack);

    std::string _path;
    std::vector<int> _numbers;
    bool _soundDecoded = false;
    std::string _sound; // s16le, as Sounds::decodeOptions() writes it
};
