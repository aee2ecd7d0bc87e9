/*
 * Finds ASF streams whose first packets are timed more than a set distance after the packets that
 * follow them, and moves each such stream's start, and the file's, back to where those packets
 * belong. mendStart() reads packets through a second context and feeds each stream's times to its
 * own add() until add() stops asking. placement() then turns the times it kept into a start.
 */
#include "MovedFirstPackets.h"

#include "base/EngineLog.h"
#include "base/FfmpegOwners.h"
#include "base/FileAccess.h"

#include <algorithm>
#include <cstring>

namespace mediacore {

bool MovedFirstPackets::add(int64_t ticks) {
    if (ticks == AV_NOPTS_VALUE)
        return false;
    // Once a time has come back, the times from there on only build the step, and add() asks for
    // more until more than kStepPackets are held from the one that came back.
    if (_back) {
        _times.push_back(ticks);
        return _times.size() - *_back <= kStepPackets;
    }
    // Example with _farTicks 90000 and a first time of 500000: a time of 100000 lies below 410000,
    // so it marks where the stream comes back. Before any such time, a stream that already holds
    // more than kMostStrays times is taken to be in its place.
    if (!_times.empty() && ticks < _times.front() - _farTicks)
        _back = _times.size();
    else if (_times.size() > kMostStrays)
        return false;
    _times.push_back(ticks);
    return true;
}

std::optional<MovedFirstPackets::Placement> MovedFirstPackets::placement() const {
    if (!_back)
        return std::nullopt;
    Placement placed;
    placed.strays = *_back;
    placed.next = _times[*_back];
    // Every stray must lie more than _farTicks past the first time that comes back, or the start
    // is not moved.
    for (size_t i = 0; i < placed.strays; ++i)
        if (_times[i] - placed.next <= _farTicks)
            return std::nullopt;
    // Example: times {9000000, 9000040, 1000, 1040, 1080, 1120} give _back 2 and after 3, so step
    // (1120-1000)/3 = 40 and timeOf(0) = 1000 - 2*40 = 920.
    const size_t after = _times.size() - 1 - *_back;
    if (after > 0)
        placed.step = std::max<int64_t>(1, (_times.back() - placed.next) / static_cast<int64_t>(after));
    return placed;
}

void MovedFirstPackets::mendStart(AVFormatContext& context, const std::string& path, int64_t farUs) {
    if (!context.iformat || std::strcmp(context.iformat->name, "asf") != 0)
        return;
    // Read through a context of its own, so the probed one stays where it stands.
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, FileAccess::url(path).c_str(), context.iformat, nullptr) < 0)
        return;
    const InputContextPtr own(raw);
    const PacketPtr packet = makePacket();
    if (!packet)
        return;
    // Only streams present in both contexts are read, so indices line up.
    const unsigned count = std::min(context.nb_streams, raw->nb_streams);
    std::vector<MovedFirstPackets> streams;
    std::vector<bool> reading(count, true);
    for (unsigned i = 0; i < count; ++i)
        streams.emplace_back(av_rescale_q(farUs, AV_TIME_BASE_Q, raw->streams[i]->time_base));
    for (int n = 0; n < kMostRead && std::find(reading.begin(), reading.end(), true) != reading.end() &&
                    av_read_frame(raw, packet.get()) >= 0;
         ++n) {
        const int index = packet->stream_index;
        if (index >= 0 && index < static_cast<int>(count) && reading[index])
            reading[index] = streams[index].add(packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts);
        av_packet_unref(packet.get());
    }
    bool moved = false;
    for (unsigned i = 0; i < count; ++i) {
        const auto placed = streams[i].placement();
        AVStream* s = context.streams[i];
        // The placed ticks were counted on the second context's clock, so only a stream with the
        // same time base takes them.
        if (!placed || av_cmp_q(s->time_base, raw->streams[i]->time_base) != 0)
            continue;
        s->start_time = placed->timeOf(0);
        moved = true;
    }
    if (!moved)
        return;
    int64_t start = INT64_MAX;
    // The file's start is the earliest start of any stream, moved or not, in AV_TIME_BASE units.
    for (unsigned i = 0; i < context.nb_streams; ++i)
        if (const AVStream* s = context.streams[i]; s->start_time != AV_NOPTS_VALUE)
            start = std::min(start, av_rescale_q(s->start_time, s->time_base, AV_TIME_BASE_Q));
    EngineLog::note(path + ": its first packets belong seconds later; the file starts at " + std::to_string(start) +
                    " µs");
    context.start_time = start;
}

} // namespace mediacore
