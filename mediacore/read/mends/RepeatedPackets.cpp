/*
 * Drops packets that repeat, per stream, by keying each on its time, size and a hash of its bytes
 * and looking for that key among the latest kRemembered of its stream. reset must size the
 * per-stream lists first; a packet of a stream outside them, with no time or with no bytes, is
 * never called a repeat.
 */
#include "RepeatedPackets.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/avutil.h>
}

#include <algorithm>
#include <functional>
#include <string_view>

namespace mediacore {

void RepeatedPackets::reset(unsigned streams) {
    _seen.assign(streams, {});
}

bool RepeatedPackets::repeats(const AVPacket& packet) {
    const int64_t time = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    if (packet.stream_index < 0 || packet.stream_index >= static_cast<int>(_seen.size()) || time == AV_NOPTS_VALUE ||
        packet.size <= 0)
        return false;
    const Seen seen{time, packet.size,
                    std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(packet.data),
                                                                   static_cast<size_t>(packet.size)))};
    std::deque<Seen>& stream = _seen[packet.stream_index];
    if (std::find(stream.begin(), stream.end(), seen) != stream.end())
        return true;
    stream.push_back(seen);
    // After each push the list holds at most 32 keys, so a packet repeating one of its stream's
    // from more than 32 packets back is taken as new.
    if (stream.size() > kRemembered)
        stream.pop_front();
    return false;
}

} // namespace mediacore
