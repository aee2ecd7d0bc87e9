#pragma once

#include "base/FfmpegOwners.h"

#include <cstdint>
#include <vector>

namespace mediacore {

// Keeps exactly the part of a decoded stream that lies in a cut range [start, stop) on the stream's clock.
//
// Video: a picture belongs to the range its start time falls in (PictureRange), so ranges that meet share no
// picture and lose none. When the start falls inside a picture, the first picture kept is re-stamped to `start`,
// so the cut's pictures fill it from its start. A range inside one picture (no picture starts in it, as in a
// slideshow) keeps the picture on screen at `start`, re-stamped to `start`. Audio: samples are cut to the range
// exactly, splitting frames where needed.
// After a seek to the key frame before `start`, everything before the range is decoded and dropped here.
class ExactCut {
public:
    ExactCut() = default;
    // Ticks of `timeBase`; stopTicks INT64_MAX for "to the end".
    ExactCut(AVRational timeBase, int64_t startTicks, int64_t stopTicks);

    // Passes one decoded video frame; appends the frames to pass on (none, one or two) to `out`.
    void pushVideo(FramePtr frame, std::vector<FramePtr>& out);
    // At the end of the input: the frame held back, if any.
    void flushVideo(std::vector<FramePtr>& out);

    // The part of an audio frame inside the range (the frame itself when wholly inside); nullptr when none.
    FramePtr cutAudio(FramePtr frame);

    // A frame at or past the stop has been seen: nothing more will be kept.
    bool finished() const { return _finished; }

private:
    FramePtr restamped(FramePtr frame) const;

    AVRational _timeBase{1, 1};
    int64_t _start = 0;
    int64_t _stop = INT64_MAX;
    FramePtr _held; // the last frame before the start, kept only when no picture starts in the range
    bool _finished = false;
    bool _kept = false; // a picture starting in the range has been passed on
};

} // namespace mediacore
