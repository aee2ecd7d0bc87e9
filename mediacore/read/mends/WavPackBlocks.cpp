#include "WavPackBlocks.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/intreadwrite.h>
}

#include <string_view>

namespace mediacore {

namespace {
// Each block of `packet` (one per pair of channels, each after a header of 32 bytes: "wvpk", the bytes after the
// first 8, ..., the index of its first sample at 16, its samples at 20) made to state `index` and `samples`, as
// the packet's times now do: a copy's muxer counts the samples the headers state, and the decoder decodes as many.
// Whether the packet could be changed.
bool restate(AVPacket& packet, int64_t index, int64_t samples) {
    if (av_packet_make_writable(&packet) < 0)
        return false;
    for (int at = 0; at + 32 <= packet.size && AV_RL32(packet.data + at) == MKTAG('w', 'v', 'p', 'k');) {
        AV_WL32(packet.data + at + 16, static_cast<uint32_t>(index));
        AV_WL32(packet.data + at + 20, static_cast<uint32_t>(samples));
        const int64_t next = at + 8 + static_cast<int64_t>(AV_RL32(packet.data + at + 4));
        if (next <= at || next > packet.size)
            break;
        at = static_cast<int>(next);
    }
    return true;
}
} // namespace

void WavPackBlocks::restart(const AVFormatContext& context) {
    _enabled = context.iformat && context.iformat->name && std::string_view(context.iformat->name) == "wv";
    _nextTicks = INT64_MIN;
    _lastLength = 0;
}

void WavPackBlocks::mend(AVPacket& packet) {
    if (!_enabled)
        return;
    bool mended = false;
    if (packet.duration > kMostBlockSamples && _lastLength > 0) {
        packet.duration = _lastLength;
        mended = true;
    }
    const int64_t stated = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    if (_nextTicks != INT64_MIN && stated != _nextTicks) {
        _misplaced = true;
        packet.pts = packet.dts = _nextTicks;
        mended = true;
    }
    const int64_t start = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    if (mended && start != AV_NOPTS_VALUE && packet.duration > 0)
        restate(packet, start, packet.duration);
    _lastLength = packet.duration > 0 ? packet.duration : _lastLength;
    _nextTicks = start != AV_NOPTS_VALUE && packet.duration > 0 ? start + packet.duration : INT64_MIN;
}

} // namespace mediacore
