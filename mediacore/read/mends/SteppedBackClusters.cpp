#include "SteppedBackClusters.h"

#include <algorithm>
#include <cstdlib>

namespace mediacore {

void SteppedBackClusters::reset(const AVFormatContext& context, const std::vector<bool>& watched, bool enabled,
                                const std::string& path) {
    _context = &context;
    _enabled = enabled;
    _watched = watched;
    _watched.resize(context.nb_streams, false);
    _tracks = ClusterTrack::of(context);
    _movedUs = 0;
    _everMoved = false;
    _ahead.clear();
    _cluster = -1;
    _path = path;
    _decodeTimes.assign(context.nb_streams, std::nullopt);
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        const AVCodecParameters* par = context.streams[i]->codecpar;
        if (_watched[i] && par->codec_type == AVMEDIA_TYPE_VIDEO && par->video_delay > 0)
            _decodeTimes[i].emplace(par->video_delay);
    }
}

int SteppedBackClusters::read(AVPacket* packet, const Reader& readStored) {
    if (const int rc = _ahead.next(packet, readStored); rc < 0)
        return rc;
    const int index = packet->stream_index;
    if (!_enabled || index < 0 || index >= static_cast<int>(_watched.size()) || !_watched[index])
        return 0;
    const int cluster = places().clusterAt(packet->pos);
    const bool clusterStarts = cluster >= 0 && cluster != _cluster;
    if (cluster >= 0)
        _cluster = cluster;
    const int64_t step = clusterStarts && _places.setBack(cluster) ? clusterMoveUs(*packet, cluster, readStored)
                                                                   : agreedMoveUs(*packet, readStored);
    _movedUs += step;
    _everMoved = _everMoved || step != 0;
    move(packet, _movedUs);
    rebuildDecodeTime(packet);
    remember(*packet);
    return 0;
}

const ClusterPlaces& SteppedBackClusters::places() {
    _places.load(_path);
    return _places;
}

int64_t SteppedBackClusters::clusterMoveUs(const AVPacket& packet, int cluster, const Reader& readStored) {
    // The cluster's first sound block, else the earliest picture of the first block's stream, among its blocks.
    const AVPacket* sound = nullptr;
    int64_t earliestUs = INT64_MAX;
    for (size_t i = 0;; ++i) {
        const AVPacket* block = i == 0 ? &packet : _ahead.at(i - 1, kMostAhead, readStored);
        if (!block || _places.clusterAt(block->pos) != cluster)
            break;
        const int k = block->stream_index;
        if (k < 0 || k >= static_cast<int>(_tracks.size()) || !_watched[k] || _tracks[k].latestUs == INT64_MIN ||
            ClusterTrack::timeOf(*block) == AV_NOPTS_VALUE)
            continue;
        if (_tracks[k].sound) {
            sound = block;
            break;
        }
        if (k == packet.stream_index)
            earliestUs = std::min(earliestUs, toUs(*block, ClusterTrack::timeOf(*block)));
    }
    const ClusterTrack& track = sound ? _tracks[sound->stream_index] : _tracks[packet.stream_index];
    if (track.latestUs == INT64_MIN || (!sound && earliestUs == INT64_MAX))
        return 0;
    const int64_t startUs = (sound ? toUs(*sound, ClusterTrack::timeOf(*sound)) : earliestUs) + _movedUs;
    const int64_t behindUs = track.endUs - startUs;
    // Only a cluster that lies before where its streams stand is moved on, by more than a sound block's rounding.
    const int64_t slack = sound ? std::max(kSoundSlackUs, track.stepUs / 2) : track.stepUs / 2;
    return behindUs > slack ? behindUs : 0;
}

void SteppedBackClusters::rebuildDecodeTime(AVPacket* packet) {
    std::optional<DecodeTimeRebuilder>& rebuilder = _decodeTimes[packet->stream_index];
    if (!rebuilder || packet->pts == AV_NOPTS_VALUE)
        return;
    const int64_t dts = rebuilder->next(packet->pts, std::max<int64_t>(1, packet->duration));
    if (_everMoved)
        packet->dts = dts;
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
    // Pictures come in decoding order, each shown at most as many pictures after it as the stream reorders, and one
    // more: the decoder's delay tells too few for a pyramid of B-pictures (H.264's three between P-pictures, the
    // first decoded shown three before the P-picture sent ahead of them, where the decoder holds two back).
    const int64_t slack = (track.reordered + 1) * track.stepUs + track.stepUs / 2;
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
    bool voted = false; // another stream's next packet agreed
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
        voted = true;
        // A sound block states where it starts to the sample: its step is the cluster's.
        if (_tracks[k].sound && !fromSound) {
            moveUs = offset;
            fromSound = true;
        }
    }
    // Pictures no other stream agreed with: only further back than any stream reorders.
    const ClusterTrack& track = _tracks[packet.stream_index];
    if (!voted && !track.sound && std::llabs(own) <= kMostReorderedPictures * track.stepUs)
        return 0;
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
