#pragma once

#include "FfmpegOwners.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace mediacore {

// Mends the times of single Matroska blocks that damage moved: a block's time is a 16-bit count of milliseconds
// from its cluster's, and one set to an extreme (+-32.767 s) lands half a minute from its neighbours, or before 0,
// where the reader gives it no time at all. Believed, a picture without a time is dropped by every job, a picture
// or sound half a minute off is cut away or held over the span, and a copy's muxer refuses the step back.
//
// A packet of a picture or sound stream that has had a time, whose own time is missing or further than any jump
// from its stream's last, is looked past: when a later packet of its stream comes back near the last time, the
// packets between are the damaged ones and share the span between the two evenly (a sound block's start is exact
// then, a picture's between its neighbours). A stream that goes on from the new time (a damaged cluster time moves
// every block of a cluster) is left as it is: the reader's jumps take that out.
class StrayBlockTimes {
public:
    using Reader = std::function<int(AVPacket*)>;

    // Forgets what was read and looked ahead, for `context` as it now stands; `enabled` for a Matroska file only.
    void reset(const AVFormatContext& context, const std::vector<bool>& watched, bool enabled, int64_t farUs);
    // The next packet: looked-ahead ones first, then from `readStored`; its result where that fails.
    int read(AVPacket* packet, const Reader& readStored);
    // Packets given a time since the last reset.
    int mendedCount() const { return _mended; }

    // Packets of one stream looked past before a stray one is taken for a jump of the stream's clock.
    static constexpr int kMostStrays = 16;
    // Packets of all streams read ahead at most.
    static constexpr size_t kMostAhead = 512;

private:
    bool stray(const AVPacket& packet) const;
    void lookAhead(AVPacket* packet, const Reader& readStored);
    static int64_t timeOf(const AVPacket& packet);

    bool _enabled = false;
    std::vector<bool> _watched;
    std::vector<int64_t> _lastTicks; // per stream: the last time given (AV_NOPTS_VALUE: none yet)
    std::vector<int64_t> _farTicks;  // per stream: a step further than any jump
    std::deque<PacketPtr> _ahead;
    int _pendingRc = 0; // what reading ahead ended with, given once the packets read before it are
    int _mended = 0;
};

} // namespace mediacore
