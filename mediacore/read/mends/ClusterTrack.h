#pragma once

#include "base/FfmpegOwners.h"

#include <cstdint>
#include <vector>

namespace mediacore {

// Where one stream of a Matroska file stands as its packets are given, for the mends of damaged clusters.
struct ClusterTrack {
    bool sound = false;
    int reordered = 0;            // pictures the stream shows after pictures decoded later
    int64_t stepUs = 0;           // a packet's length: the last one's, or a frame of the stream's rate
    int64_t latestUs = INT64_MIN; // the latest time given (a sound block's start); INT64_MIN: none yet
    int64_t endUs = INT64_MIN;    // where the packets given end

    // How far ahead of the latest time a packet may lie and still go on from it: pictures shown after pictures
    // decoded later lie as many steps ahead.
    int64_t slackUs() const { return reordered * stepUs + stepUs + stepUs / 2; }

    // Each stream of `context` as it stands before any packet.
    static std::vector<ClusterTrack> of(const AVFormatContext& context);
    // A packet's time in µs; INT64_MIN when it has none or is of no stream `watched` marks.
    static int64_t timeUs(const AVFormatContext& context, const std::vector<bool>& watched, const AVPacket& packet);
    // A packet's time: its presentation time, else its decoding time.
    static int64_t timeOf(const AVPacket& packet) { return packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts; }
};

} // namespace mediacore
