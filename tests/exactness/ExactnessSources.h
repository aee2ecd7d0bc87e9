#pragma once

#include <string>
#include <vector>

// Small numbered clips shaped like the files people bring: video that starts late or somewhere odd, variable
// rates, long key-frame distances, other containers and codecs. Every picture carries its number
// (PictureNumbers), so an output made from one can be read back picture by picture.
struct ExactnessSource {
    std::string name;       // short, for a test's name: letters and digits only
    std::string what;       // one line for a failure message
    std::string fileName;   // the file's name in the fixture folder, extension included
    std::string ffmpegArgs; // the ffmpeg program's arguments that make it (before the output)
    std::string madeFrom;   // another source's name it is cut from, or ""
    // A size split's limit in bytes, where two thirds of the file leave a piece no room past what its container
    // keeps for its header and index; 0: two thirds of the file.
    long long splitBytes = 0;
    // Every output is checked for the source's sound and subtitle tracks (each path keeps all, the sound track a
    // window chose, or the one its output form holds).
    bool countsTracks = false;
    // The outputs a path writes in the source's codec with its pictures whole keep its profile and field order, as
    // ffprobe reads them.
    bool keepsFields = false;
    // Turns the file the ffmpeg program made into the source (bits no encoder of its sets), returning the new
    // file's path or "" on failure; null: the made file is the source.
    std::string (*edited)(const std::string& made) = nullptr;
    // Its sound is a tone rising in pitch all along (risingTone()): every output's sound is found in it sample by
    // sample, its length and where it lies to one sample where the output keeps it in a codec that loses nothing.
    bool risingTone = false;

    // Makes the file (once a run, and once a machine while the fixture folder lasts); its path, or "" on failure.
    std::string path() const;
};

const std::vector<ExactnessSource>& exactnessSources();
// The ffmpeg program's input of a tone rising in pitch for `seconds` at `rate` (no stretch repeats another), loud
// all along as the table's 440 Hz tone.
std::string risingTone(int rate, double seconds);
const ExactnessSource* exactnessSource(const std::string& name);
