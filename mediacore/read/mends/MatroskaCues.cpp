#include "MatroskaCues.h"

#include "ClusterPlaces.h"

#include "base/EngineLog.h"
#include "base/FfmpegOwners.h"

#include <algorithm>
#include <fstream>
#include <map>

extern "C" {
#include <libavutil/mathematics.h>
}

namespace mediacore {

void MatroskaCues::reopened(const std::string& path) {
    if (path != _path) {
        _found.clear();
        _outOfOrder = false;
    }
    _path = path;
    _checked = false;
}

bool MatroskaCues::believable(std::ifstream& file, const AVStream& stream, const AVIndexEntry& entry) {
    const int64_t time = ClusterPlaces::timeAt(file, entry.pos);
    if (time < 0)
        return false;
    // The segment's ticks are the streams' own (each track's time base is the segment's tick).
    const int64_t entryUs = av_rescale_q(entry.timestamp, stream.time_base, AV_TIME_BASE_Q);
    const int64_t clusterUs = av_rescale_q(time, stream.time_base, AV_TIME_BASE_Q);
    return entryUs >= clusterUs - kEarlyUs && entryUs <= clusterUs + kLatestUs;
}

bool MatroskaCues::believable(const AVFormatContext& context) const {
    std::ifstream file(_path, std::ios::binary);
    for (unsigned i = 0; file && i < context.nb_streams; ++i) {
        AVStream* stream = context.streams[i];
        const int count = avformat_index_get_entries_count(stream);
        for (int k = 0; k < count; ++k)
            if (!believable(file, *stream, *avformat_index_get_entry(stream, k)))
                return false;
    }
    return true;
}

int MatroskaCues::mend(AVFormatContext& context) {
    if (_checked)
        return 0;
    _checked = true;
    if (believable(context))
        return 0;
    if (_found.empty()) {
        if (int rc = readThrough(context); rc < 0)
            return rc;
    }
    for (const Entry& entry : _found)
        if (entry.stream < static_cast<int>(context.nb_streams))
            av_add_index_entry(context.streams[entry.stream], entry.pos, entry.timestamp, 0, 0, AVINDEX_KEYFRAME);
    return 1;
}

int MatroskaCues::readThrough(const AVFormatContext& context) {
    EngineLog::note(_path + ": its cues name other clusters than their times; the file is read through for them");
    // A reader of its own, from the file's first cluster: the index of the one that has sought lies where its seek
    // sent it. Each key frame it reads adds its cluster and time to its index, which holds no cue until it seeks.
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw)
        return EngineLog::failure("read cues", AVERROR(ENOMEM), _path);
    raw->interrupt_callback = context.interrupt_callback;
    if (int rc = avformat_open_input(&raw, _path.c_str(), context.iformat, nullptr); rc < 0)
        return EngineLog::failure("read cues", rc, _path);
    InputContextPtr reader(raw);
    PacketPtr packet = makePacket();
    int rc = 0;
    while ((rc = av_read_frame(raw, packet.get())) >= 0)
        av_packet_unref(packet.get());
    if (rc == AVERROR_EXIT)
        return rc;
    std::ifstream file(_path, std::ios::binary);
    for (unsigned i = 0; file && i < raw->nb_streams && i < context.nb_streams; ++i) {
        AVStream* stream = raw->streams[i];
        const int count = avformat_index_get_entries_count(stream);
        for (int k = 0; k < count; ++k) {
            const AVIndexEntry* entry = avformat_index_get_entry(stream, k);
            if (believable(file, *stream, *entry))
                _found.push_back({static_cast<int>(i), entry->pos, entry->timestamp});
        }
    }
    // The clusters named, in the order of their places: a later one timed before an earlier one was moved. (An entry's
    // own time may be a block's that damage moved, as far as a block's time reaches.)
    std::map<int64_t, int64_t> clusterTimes;
    for (const Entry& entry : _found) {
        clusterTimes[entry.pos] = ClusterPlaces::timeAt(file, entry.pos);
    }
    int64_t latest = INT64_MIN;
    for (const auto& [pos, time] : clusterTimes) {
        if (time < 0)
            continue; // no cluster time among its first bytes: nothing to compare
        _outOfOrder = _outOfOrder || time < latest;
        latest = std::max(latest, time);
    }
    return 0;
}

int64_t MatroskaCues::keyAtOrBefore(int stream, int64_t ticks) const {
    int64_t key = AV_NOPTS_VALUE;
    for (const Entry& entry : _found)
        if (entry.stream == stream && entry.timestamp <= ticks && (key == AV_NOPTS_VALUE || entry.timestamp > key))
            key = entry.timestamp;
    return key;
}

} // namespace mediacore
