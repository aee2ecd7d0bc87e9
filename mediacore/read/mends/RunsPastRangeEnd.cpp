/*
 * Reads packets through a look-ahead buffer and drops a stray run that jumps past the range's end.
 * read takes each packet from _ahead, and drops it when strays, othersStrayToo and comesBack all
 * agree, or when a run already found is still being counted down in _strayRun. The two look-ahead
 * checks only peek into _ahead, so the run's later packets are still read and judged one by one.
 * Each packet given is folded into its stream's ClusterTrack by remember. reset must come before
 * read, as it sets _context and the tracks.
 */
#include "RunsPastRangeEnd.h"

#include <algorithm>

namespace mediacore {

void RunsPastRangeEnd::reset(const AVFormatContext& context, const std::vector<bool>& watched, bool enabled) {
    _context = &context;
    _enabled = enabled;
    _watched = watched;
    // Streams past the end of the given flags are unwatched.
    _watched.resize(context.nb_streams, false);
    _tracks = ClusterTrack::of(context);
    _strayRun = 0;
    _ahead.clear();
}

int RunsPastRangeEnd::read(AVPacket* packet, const Reader& readStored) {
    for (;;) {
        if (const int rc = _ahead.next(packet, readStored); rc < 0)
            return rc;
        // Taken before the count drops: inside a found run a packet only needs to stray, not pass
        // the look-ahead checks again.
        const bool inRun = _strayRun > 0;
        if (inRun)
            --_strayRun;
        // Disabled, or with no end set, packets are given without being remembered, so no track
        // moves.
        if (!_enabled || _endUs == INT64_MAX)
            return 0;
        const int64_t us = ClusterTrack::timeUs(*_context, _watched, *packet);
        if (us == INT64_MIN)
            return 0;
        const int index = packet->stream_index;
        size_t back = 0;
        if (strays(index, us) &&
            (inRun || (othersStrayToo(index, readStored) && comesBack(index, us, readStored, back)))) {
            // The packets before the return (counted from the one after this) are looked at as the run's.
            _strayRun = std::max(_strayRun, back);
            av_packet_unref(packet);
            continue;
        }
        remember(*packet);
        return 0;
    }
}

bool RunsPastRangeEnd::strays(int stream, int64_t us) const {
    const ClusterTrack& track = _tracks[stream];
    // With the end at 10 s and a stream standing at 4 s with a small slack, a packet at 12 s
    // strays (8 s ahead) and one at 4.5 s does not. A stream with nothing remembered never strays.
    return us >= _endUs && track.latestUs != INT64_MIN && us - track.latestUs > std::max(kLeastJumpUs, track.slackUs());
}

bool RunsPastRangeEnd::othersStrayToo(int stream, const Reader& readStored) {
    std::vector<bool> waiting(_tracks.size(), false);
    for (size_t k = 0; k < _tracks.size(); ++k)
        waiting[k] = static_cast<int>(k) != stream && _watched[k] && _tracks[k].latestUs != INT64_MIN;
    for (size_t i = 0; std::find(waiting.begin(), waiting.end(), true) != waiting.end(); ++i) {
        const AVPacket* ahead = _ahead.at(i, kMostAhead, readStored);
        if (!ahead)
            return false;
        const int k = ahead->stream_index;
        const int64_t us = ClusterTrack::timeUs(*_context, _watched, *ahead);
        // Once a stream's next packet was judged, its later ones are skipped.
        if (us == INT64_MIN || !waiting[k])
            continue;
        if (!strays(k, us))
            return false;
        waiting[k] = false;
    }
    return true;
}

bool RunsPastRangeEnd::comesBack(int stream, int64_t strayUs, const Reader& readStored, size_t& back) {
    const ClusterTrack& track = _tracks[stream];
    int64_t runEndUs = strayUs + track.stepUs;
    for (size_t i = 0; _ahead.at(i, kMostAhead, readStored); ++i) {
        if (_ahead[i].stream_index != stream)
            continue;
        const int64_t us = ClusterTrack::timeUs(*_context, _watched, _ahead[i]);
        if (us == INT64_MIN)
            continue;
        if (us >= _endUs) {
            runEndUs = std::max(runEndUs, us + track.stepUs);
            continue;
        }
        // A run that fits between where the stream stood and the return is the blocks of that span, timed wrong
        // (a cluster's time damaged): StrayBlockTimes times them back.
        back = i;
        // With the stream at 4 s, a slack of 0.04 s, a stray at 12 s and the run's last packet
        // ending at 14 s, a return at 4.1 s comes back (0.1 < 1.96). A return at 6 s does not (2 ≥
        // 1.96).
        return us >= track.latestUs - track.slackUs() && us - track.latestUs < runEndUs - strayUs - track.slackUs();
    }
    return false;
}

void RunsPastRangeEnd::remember(const AVPacket& packet) {
    const int index = packet.stream_index;
    ClusterTrack& track = _tracks[index];
    const int64_t us = ClusterTrack::timeUs(*_context, _watched, packet);
    // A sound packet that states no length steps on from the one before it.
    if (packet.duration > 0)
        track.stepUs = av_rescale_q(packet.duration, _context->streams[index]->time_base, AV_TIME_BASE_Q);
    else if (track.sound && track.latestUs != INT64_MIN && us > track.latestUs)
        track.stepUs = us - track.latestUs;
    // A picture stream keeps its latest time, so a reordered picture does not pull it back. A
    // sound stream takes each packet's time.
    track.latestUs = track.sound || track.latestUs == INT64_MIN ? us : std::max(track.latestUs, us);
}

} // namespace mediacore
