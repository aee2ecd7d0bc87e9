/*
 * Builds each stream's state before any packet for the cluster mends, and turns a packet's time
 * into microseconds for the streams being watched.
 */
#include "ClusterTrack.h"

#include <algorithm>

namespace mediacore {

namespace {
// A picture's length where its packets state none and its stream no rate.
constexpr int64_t kUnknownFrameUs = 40'000;
} // namespace

std::vector<ClusterTrack> ClusterTrack::of(const AVFormatContext& context) {
    std::vector<ClusterTrack> tracks(context.nb_streams);
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        const AVStream* stream = context.streams[i];
        ClusterTrack& track = tracks[i];
        track.sound = stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
        track.reordered = std::max(0, stream->codecpar->video_delay);
        const AVRational rate = stream->avg_frame_rate;
        // One frame at the declared average rate: 25/1 gives 40,000 µs. A rate with a zero or
        // negative part leaves 0.
        track.stepUs = rate.num > 0 && rate.den > 0 ? av_rescale_q(1, av_inv_q(rate), AV_TIME_BASE_Q) : 0;
        // Only pictures fall back to 40 ms, so their slackUs() is never 0; sound keeps 0.
        if (!track.sound && track.stepUs <= 0)
            track.stepUs = kUnknownFrameUs;
    }
    return tracks;
}

int64_t ClusterTrack::timeUs(const AVFormatContext& context, const std::vector<bool>& watched, const AVPacket& packet) {
    const int index = packet.stream_index;
    // An out-of-range index, an unwatched stream and a packet with neither pts nor dts all give
    // INT64_MIN, the value latestUs holds before any packet.
    if (index < 0 || index >= static_cast<int>(watched.size()) || !watched[index] || timeOf(packet) == AV_NOPTS_VALUE)
        return INT64_MIN;
    return av_rescale_q(timeOf(packet), context.streams[index]->time_base, AV_TIME_BASE_Q);
}

} // namespace mediacore
