#pragma once

#include "stages/ColourKind.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
}

namespace mediacore {

// What every clip of a re-encoded join is brought to before the clips are put together: the output's picture
// size, pixel aspect, frame rate and working pixel format, and its sample rate and channels (sound is worked on as
// planar float).
struct JoinOutputShape {
    bool video = false;
    int width = 0;
    int height = 0;
    AVRational sampleAspect{1, 1};
    AVRational frameRate{25, 1};
    AVPixelFormat pixelFormat = AV_PIX_FMT_YUV420P; // one FrameCompositor can work on
    // The output's colours, every clip's pictures brought into them (an HDR clip tone-mapped into a standard output,
    // a standard clip into an HDR one).
    ColourKind colours = ColourKind::Standard;

    bool audio = false;
    int sampleRate = 44100;
    int channels = 2;
};

} // namespace mediacore
