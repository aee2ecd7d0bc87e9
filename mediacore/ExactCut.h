#pragma once

#include "FfmpegOwners.h"

#include <cstdint>
#include <vector>

namespace mediacore {

// Keeps exactly the part of a decoded stream that lies in a cut range [start, stop) on the stream's clock.
//
// Video: a picture belongs to the range its start time falls in, so the range keeps the frames whose pts lies in
// [start, stop). When the start falls inside a picture, the first frame kept is re-stamped to `start`, so the
// cut's pictures fill it from its start. A range that holds no picture's start (inside one picture of a
// slideshow) keeps the picture on screen during it, shown from `start`. Audio: samples are cut to the range
// exactly, splitting frames where needed. After a seek to the key frame before `start`, everything before the
// range is decoded and dropped here.
class ExactCut {
public:
    ExactCut() = default;
    // Ticks of `timeBase`; stopTicks INT64_MAX for "to the end".
    ExactCut(AVRational timeBase, int64_t startTicks, int64_t stopTicks);

    // Passes one decoded video frame; appends it to `out` when it lies in the range.
    void pushVideo(FramePtr frame, std::vector<FramePtr>& out);
    // At the end of the input: the picture on screen during a range that no picture starts in, if any.
    void flushVideo(std::vector<FramePtr>& out);

    // The part of an audio frame inside the range (the frame itself when wholly inside); nullptr when none.
    FramePtr cutAudio(FramePtr frame);

    // A frame at or past the stop has been seen: nothing more will be kept.
    bool finished() const { return _finished; }

private:
    AVRational _timeBase{1, 1};
    int64_t _start = 0;
    int64_t _stop = INT64_MAX;
    FramePtr _held;          // the last frame before the start, while no frame in the range is known
    bool _keptAny = false;
    bool _finished = false;
};

} // namespace mediacore
