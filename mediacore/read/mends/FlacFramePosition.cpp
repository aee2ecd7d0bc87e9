#include "FlacFramePosition.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/intreadwrite.h>
}

#include <cstring>

namespace mediacore {

namespace {
constexpr int kStreamInfoSize = 34; // FLAC's STREAMINFO block, which opens with the smallest block size (16 bits)
constexpr int kMarkerAndHeader = 8; // "fLaC" and a metadata block's header, where the set-up keeps them
} // namespace

FlacFramePosition::FlacFramePosition(const AVCodecParameters* parameters) {
    if (parameters->codec_id != AV_CODEC_ID_FLAC || !parameters->extradata)
        return;
    const uint8_t* info = parameters->extradata;
    int size = parameters->extradata_size;
    if (size >= 4 && std::memcmp(info, "fLaC", 4) == 0) {
        info += kMarkerAndHeader;
        size -= kMarkerAndHeader;
    }
    if (size >= kStreamInfoSize)
        _blockSize = AV_RB16(info);
}

int64_t FlacFramePosition::firstSample(const AVPacket& packet) const {
    // The frame header: a 14-bit sync code and a bit saying whether blocks vary in size, two bytes of block size,
    // rate, channels and sample size, then the frame's or first sample's number coded as UTF-8 is (up to 36 bits).
    const uint8_t* data = packet.data;
    if (!known() || packet.size < 5 || data[0] != 0xFF || (data[1] & 0xFE) != 0xF8)
        return -1;
    const bool variable = data[1] & 1;
    int length = 0;
    int64_t number = data[4];
    if (number < 0x80) {
        length = 1;
    } else {
        for (uint8_t mask = 0x40; number & mask; mask >>= 1)
            ++length;
        if (length < 1 || length > 6)
            return -1;
        number &= (1 << (6 - length)) - 1;
        ++length;
    }
    if (packet.size < 4 + length)
        return -1;
    for (int i = 1; i < length; ++i) {
        if ((data[4 + i] & 0xC0) != 0x80)
            return -1;
        number = (number << 6) | (data[4 + i] & 0x3F);
    }
    return variable ? number : number * _blockSize;
}

} // namespace mediacore
