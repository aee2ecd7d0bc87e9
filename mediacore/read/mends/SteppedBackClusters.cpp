#include "SteppedBackClusters.h"

#include <algorithm>

namespace mediacore {

void SteppedBackClusters::reset(const AVFormatContext& context, const std::vector<bool>& watched, bool enabled) {
    _context = &context;
    _enabled = enabled;
    _watched = watched;
    _watched.resize(context.nb_streams, false);
    _tracks = ClusterTrack::of(context);
    _movedUs = 0;
    _ahead.clear();
}

int SteppedBackClusters::read(AVPacket* packet, const Reader& readStored) {
    if (const int rc = _ahead.next(packet, readStored); rc < 0)
        return rc;
    const int index = packet->stream_index;
    if (!_enabled || index < 0 || index >= static_cast<int>(_watched.size()) || !_watched[index])
        return 0;
    _movedUs += agreedMoveUs(*packet, readStored);
    move(packet, _movedUs);
    remember(*packet);
    return 0;
}

int64_t SteppedBackClusters::toUs(const AVPacket& packet, int64_t ticks) const {
    return av_rescale_q(ticks, _context->streams[packet.stream_index]->time_base, AV_TIME_BASE_Q);
}

int64_t SteppedBackClusters::offsetUs(const AVPacket& packet) const {
    const ClusterTrack& track = _tracks[packet.stream_index];
    const int64_t time = ClusterTrack::timeOf(packet);
    if (track.latestUs == INT64_MIN || time == AV_NOPTS_VALUE)
        return 0;
    const int64_t us = toUs(packet, time) + _movedUs;
    if (track.sound) {
        const int64_t slack = std::max(kSoundSlackUs, track.stepUs / 2);
        const int64_t offset = track.endUs - us;
        return offset > slack || -offset > slack ? offset : 0;
    }
    // Pictures come in decoding order, each shown at most as many pictures after it as the stream reorders.
    const int64_t slack = track.reordered * track.stepUs + track.stepUs / 2;
    if (track.latestUs - us > slack)
        return track.endUs - us;
    if (us - track.endUs > slack + track.stepUs)
        return track.endUs - us;
    return 0;
}

int64_t SteppedBackClusters::agreedMoveUs(const AVPacket& packet, const Reader& readStored) {
    const int64_t own = offsetUs(packet);
    // Ahead of where the streams stand is where a file goes on after a pause; only a move made here is taken back.
    if (own == 0 || (own < 0 && _movedUs <= 0))
        return 0;
    const auto agrees = [own](int64_t offset) { return offset != 0 && (offset > 0) == (own > 0); };
    int64_t moveUs = own;
    bool fromSound = _tracks[packet.stream_index].sound;
    std::vector<bool> seen(_tracks.size(), false);
    seen[packet.stream_index] = true;
    const auto waiting = [&] {
        for (size_t k = 0; k < _tracks.size(); ++k)
            if (_watched[k] && !seen[k] && _tracks[k].latestUs != INT64_MIN)
                return true;
        return false;
    };
    for (size_t i = 0; waiting(); ++i) {
        const AVPacket* ahead = _ahead.at(i, kMostAhead, readStored);
        if (!ahead)
            break;
        const AVPacket& later = *ahead;
        const int k = later.stream_index;
        if (k < 0 || k >= static_cast<int>(_tracks.size()) || !_watched[k] || seen[k] ||
            _tracks[k].latestUs == INT64_MIN)
            continue;
        seen[k] = true;
        const int64_t offset = offsetUs(later);
        if (!agrees(offset))
            return 0;
        // A sound block states where it starts to the sample: its step is the cluster's.
        if (_tracks[k].sound && !fromSound) {
            moveUs = offset;
            fromSound = true;
        }
    }
    return own < 0 ? std::max(moveUs, -_movedUs) : moveUs;
}

void SteppedBackClusters::move(AVPacket* packet, int64_t us) const {
    if (us == 0)
        return;
    const int64_t ticks = av_rescale_q(us, AV_TIME_BASE_Q, _context->streams[packet->stream_index]->time_base);
    for (int64_t* time : {&packet->pts, &packet->dts})
        if (*time != AV_NOPTS_VALUE)
            *time += ticks;
}

void SteppedBackClusters::remember(const AVPacket& packet) {
    ClusterTrack& track = _tracks[packet.stream_index];
    const int64_t time = ClusterTrack::timeOf(packet);
    if (time == AV_NOPTS_VALUE)
        return;
    const int64_t us = toUs(packet, time);
    if (packet.duration > 0)
        track.stepUs = toUs(packet, packet.duration);
    track.latestUs = track.sound || track.latestUs == INT64_MIN ? us : std::max(track.latestUs, us);
    track.endUs = track.latestUs + track.stepUs;
}

} // namespace mediacore
