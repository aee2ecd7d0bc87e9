/*
 * Delays an encoded stream's packets by one and tracks the latest presentation end, so that the
 * last packet in decoding order can be lengthened to reach it.
 */
#include "DecodingOrderEnd.h"

#include "base/EngineLog.h"

#include <algorithm>

namespace mediacore {

int DecodingOrderEnd::hold(AVPacket* packet, PacketPtr& ready) {
    PacketPtr taken = makePacket();
    if (!taken)
        return EngineLog::failure("write packet", AVERROR(ENOMEM));
    av_packet_move_ref(taken.get(), packet);
    if (taken->pts != AV_NOPTS_VALUE)
        _latestEnd = std::max(_latestEnd, taken->pts + std::max<int64_t>(taken->duration, 0));
    ready = std::move(_held);
    _held = std::move(taken);
    return 0;
}

PacketPtr DecodingOrderEnd::last() {
    // This only lengthens. For example, pts 100, duration 40 and latest end 180 give a duration of
    // 80.
    if (_held && _held->pts != AV_NOPTS_VALUE && _latestEnd > _held->pts)
        _held->duration = std::max(_held->duration, _latestEnd - _held->pts);
    return std::move(_held);
}

} // namespace mediacore
