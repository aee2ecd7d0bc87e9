#pragma once

#include "base/FfmpegOwners.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/rational.h>
}

#include <cstdint>
#include <vector>

namespace mediacore {

// Where decoded sound stops and starts again later (its packets lost to damage, or a recorder's dropout), an encoder
// numbering its samples one after another would close the gap and play everything after it early, out of step with
// the pictures. The silence put in its place keeps it where the source has it.
class SoundGap {
public:
    // Gaps shorter than this are the jitter of a coarse clock (a WebM's whole milliseconds), not lost sound.
    static constexpr int64_t kShortestUs = 100'000;

    // Frames of silence shaped as `like` that fill [fromPts, toPts) on `timeBase`, none when the gap is shorter than
    // kShortestUs; each at most a second long.
    static std::vector<FramePtr> silence(const AVFrame& like, int64_t fromPts, int64_t toPts, AVRational timeBase);
};

} // namespace mediacore
