#pragma once

#include <string>

// What the ffmpeg program decodes from a file, decoded in the test's own process through FFmpeg's libraries the way
// the program does it: the same opening options, decoders and their options, the program's timestamps (shifted to
// start at 0, a decoder's sound frames timed as the program times them) and the same filter graphs (the chain the
// program is given, its picture turned by the file's rotation where the program turns it, the output's format
// forced by a format filter). The readings are those of `ffmpeg -i <file> -map 0:v:0 -fps_mode passthrough -vf
// <chain> -pix_fmt <format> -f rawvideo` and `-map 0:a:0 -af <chain> -ac 1 -ar <rate> -f s16le` (or s32le), without
// starting a program per reading, which on a busy machine costs more than the reading. Nothing here uses the engine's
// code.
class LibraryDecode {
public:
    // A picture output: its filter chain and the pixel format its bytes are written in ("gray"; empty: as decoded).
    struct Pictures {
        std::string chain;
        std::string pixelFormat;
        bool turnedAsShown = false; // without -noautorotate: turned by the file's rotation first
    };
    // A sound output: its filter chain, then mono samples at `rate` in `sampleFormat` ("s16", "s32").
    struct Sound {
        std::string chain;
        int rate = 8000;
        std::string sampleFormat = "s16";
    };

    // Decodes the first video stream through `pictures` (when given) and the first sound stream through `sound`
    // (when given) in one reading of the file, appending each output's bytes; false where the program would fail
    // (the file or a picked stream cannot be opened or decoded at all, a filter cannot be made).
    static bool decode(const std::string& path, const Pictures* pictures, std::string* pictureBytes, const Sound* sound,
                       std::string* soundBytes);

    // `ffmpeg -v error -i <file> -f null -` prints nothing and succeeds: the streams the program picks by default
    // (the largest picture stream that is not a cover, the sound stream with the most channels) read and decode
    // without an error from the demuxer or a decoder. `errors` (when given) receives what was reported.
    static bool decodesCleanly(const std::string& path, std::string* errors = nullptr);
};
