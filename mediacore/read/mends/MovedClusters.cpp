/*
 * Puts swapped Matroska clusters back in time order through a look-ahead buffer of at most
 * kMostAhead packets. read asks movedAhead whether the front packet jumps past where its stream
 * stands, while its own stream goes on from it and every other watched stream jumps too. If so,
 * the earlier-timed run around the packet that comes back is moved in front. remember sets each
 * watched stream's latest time from every packet given out, and later checks measure against it,
 * so reset must come first for each context.
 */
#include "MovedClusters.h"

#include <algorithm>

namespace mediacore {

void MovedClusters::reset(const AVFormatContext& context, const std::vector<bool>& watched, bool enabled) {
    _context = &context;
    _enabled = enabled;
    _watched = watched;
    // Streams past the given flags count as unwatched, so there is one flag for each stream.
    _watched.resize(context.nb_streams, false);
    _tracks = ClusterTrack::of(context);
    _passOverUs = INT64_MIN;
    _ahead.clear();
}

int MovedClusters::read(AVPacket* packet, const Reader& readStored) {
    if (!_enabled)
        return _ahead.next(packet, readStored);
    for (;;) {
        // Each move can expose another jump ahead, so the check repeats, up to kMostAhead times.
        size_t back = 0;
        // The run given first may itself start ahead of where its streams stand (clusters between the two swapped).
        for (size_t moves = 0; moves < kMostAhead && movedAhead(readStored, back); ++moves) {
            // The run around the packet that comes back: the packets next to it timed before the one held back.
            const int64_t heldUs = timeUs(0);
            // The run never reaches index 0, so the held packet stays behind it. Example: held at
            // 10 s, back = 4, packets 3–5 at about 4 s, packet 2 at 10.04 s and packet 6 at 12 s
            // give from = 3 and to = 6.
            size_t from = back, to = back + 1;
            while (from > 1 && timeUs(from - 1) != INT64_MIN && timeUs(from - 1) < heldUs)
                --from;
            while (_ahead.at(to, kMostAhead, readStored) && timeUs(to) != INT64_MIN && timeUs(to) < heldUs)
                ++to;
            _ahead.moveToFront(from, to);
        }
        const int64_t us = _ahead.at(0, kMostAhead, readStored) ? timeUs(0) : INT64_MIN;
        if (const int rc = _ahead.next(packet, readStored); rc < 0)
            return rc;
        remember(*packet);
        // A packet with no watched time is always given; one timed before the pass-over point is
        // dropped, and the loop reads on.
        if (us == INT64_MIN || us >= _passOverUs)
            return 0;
        av_packet_unref(packet);
    }
}

int64_t MovedClusters::timeUs(size_t i) const {
    return ClusterTrack::timeUs(*_context, _watched, _ahead[i]);
}

int64_t MovedClusters::slackUs(int stream) const {
    return _tracks[stream].slackUs();
}

bool MovedClusters::movedAhead(const Reader& readStored, size_t& back) {
    if (!_ahead.at(0, kMostAhead, readStored))
        return false;
    const int64_t heldUs = timeUs(0);
    if (heldUs == INT64_MIN)
        return false;
    const int index = _ahead[0].stream_index;
    const ClusterTrack& held = _tracks[index];
    // There is no jump when the stream has given nothing yet, or when the held packet lies within
    // its stream's slack.
    if (held.latestUs == INT64_MIN || heldUs - held.latestUs <= slackUs(index))
        return false;
    // The next packet of every stream: its own goes on from the held packet, every other one's jumps ahead too.
    std::vector<bool> seen(_tracks.size(), false);
    seen[index] = true;
    bool ownGoesOn = false;
    size_t i = 1;
    for (;; ++i) {
        // The scan stops once the held stream's next packet and the first packet of each watched
        // stream with a known time are seen; running out of look-ahead proves no cluster.
        const bool waiting = !ownGoesOn || std::any_of(_tracks.begin(), _tracks.end(), [&](const ClusterTrack& track) {
            const auto k = static_cast<size_t>(&track - _tracks.data());
            return _watched[k] && !seen[k] && track.latestUs != INT64_MIN;
        });
        if (!waiting)
            break;
        if (!_ahead.at(i, kMostAhead, readStored))
            return false;
        const int64_t us = timeUs(i);
        const int k = _ahead[i].stream_index;
        if (us == INT64_MIN)
            continue;
        if (k == index && !ownGoesOn) {
            // The held stream's next packet must lie at or after the held one, within slack;
            // otherwise the held packet is a stray.
            if (us < heldUs || us - heldUs > slackUs(k))
                return false;
            ownGoesOn = true;
        } else if (k != index && !seen[k]) {
            seen[k] = true;
            // Another stream that still goes on from where it stands means no whole cluster
            // jumped.
            if (_tracks[k].latestUs != INT64_MIN && us - _tracks[k].latestUs <= slackUs(k))
                return false;
        }
    }
    // A packet of its stream read ahead that goes on from where the stream stands.
    for (; _ahead.at(i, kMostAhead, readStored); ++i) {
        const int64_t us = timeUs(i);
        // With a latest time of 4.00 s and 40 ms of slack, a time above 3.96 s and up to 4.04 s
        // marks the return.
        if (_ahead[i].stream_index == index && us != INT64_MIN && us > held.latestUs - slackUs(index) &&
            us - held.latestUs <= slackUs(index)) {
            back = i;
            return true;
        }
    }
    return false;
}

void MovedClusters::remember(const AVPacket& packet) {
    const int index = packet.stream_index;
    if (index < 0 || index >= static_cast<int>(_watched.size()) || !_watched[index] ||
        ClusterTrack::timeOf(packet) == AV_NOPTS_VALUE)
        return;
    ClusterTrack& track = _tracks[index];
    const int64_t us = av_rescale_q(ClusterTrack::timeOf(packet), _context->streams[index]->time_base, AV_TIME_BASE_Q);
    if (packet.duration > 0)
        track.stepUs = av_rescale_q(packet.duration, _context->streams[index]->time_base, AV_TIME_BASE_Q);
    // Sound streams take each new time; other streams keep the largest time seen.
    track.latestUs = track.sound || track.latestUs == INT64_MIN ? us : std::max(track.latestUs, us);
}

} // namespace mediacore
