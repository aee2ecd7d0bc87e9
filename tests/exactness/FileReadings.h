#pragma once

#include "Sounds.h"
#include "support/Ffprobe.h"

#include <string>
#include <vector>

// What the table reads of one file as the ffmpeg program decodes it: its pictures' numbers (PictureNumbers::read)
// and its sound (Sounds). Where the file holds both a video and a sound stream, one reading decodes both, the same
// bytes two readings of their own give; where that reading fails, each is read on its own.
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
    // With CLIPWRIGHT_CHECK_LIBRARY_PROBE: the same reading by one run of the ffmpeg program, compared.
    void checkAgainstTheProgram(const std::string& turnBack, bool read, const std::string& bars) const;

    std::string _path;
    std::vector<int> _numbers;
    bool _soundDecoded = false;
    std::string _sound; // s16le, as Sounds::decodeOptions() writes it
};
