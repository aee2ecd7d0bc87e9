#pragma once

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <cstdint>

namespace mediacore {

// What FFmpeg's DNxHD encoder is asked for. Its DNxHR profiles take any picture size of 256x120 or more, but code
// whole frames only: it refuses to open them with the fields coded apart. Fields coded apart are the older DNxHD
// forms', each of a fixed size, sample depth and data rate, chosen by the bit rate asked for (in Mbit/s, one of a
// short list FFmpeg knows each form by). Interlaced pictures take the DNxHD form nearest the rate asked for (the
// source's: its own form, the rate being fixed by it); where none has their size and pixel format, or they are
// progressive, they take the DNxHR profile that holds the pixel format's depth and chroma, as whole frames.
class DnxhdProfile {
public:
    struct Choice {
        const char* profile = nullptr; // the encoder's "profile" option
        int64_t bitRate = 0;           // bit/s the encoder is given where fieldCoded, else 0
        bool fieldCoded = false;       // the fields are coded apart (interlaced DCT)
    };

    // `bitRate` in bit/s, 0 when not known (the form of the highest rate, which loses least, is taken).
    static Choice choose(int width, int height, AVPixelFormat format, bool interlaced, int64_t bitRate);
};

} // namespace mediacore
