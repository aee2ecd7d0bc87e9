#pragma once

#include "read/mends/FlacFramePosition.h"

extern "C" {
#include <libavutil/rational.h>
}

#include <cstdint>

struct AVPacket;
struct AVStream;

namespace mediacore {

// A FLAC stream's packets timed to the sample where the container's clock is coarser than the samples (Matroska's
// milliseconds): each frame where its own header places it (FlacFramePosition), on a clock of one tick a sample. A
// cut of the decoded sound at a range's edge then falls on the sample the range says, not up to half a tick off
// with the rounding of the frame's time. Any other stream keeps its own clock and times.
class SoundSampleClock {
public:
    SoundSampleClock() = default;
    explicit SoundSampleClock(const AVStream* stream);

    // The clock of the packets place() gives.
    AVRational timeBase() const { return _timeBase; }
    // Moves a packet of the stream (times in the stream's ticks) onto timeBase().
    void place(AVPacket* packet) const;

private:
    AVRational _streamTimeBase{1, 1};
    AVRational _timeBase{1, 1};
    bool _finer = false;      // timeBase() is the sample's, finer than the stream's
    int64_t _tick = 0;        // samples a tick of the stream's clock
    int64_t _streamStart = 0; // the stream's start, in samples
    FlacFramePosition _flac;
};

} // namespace mediacore
