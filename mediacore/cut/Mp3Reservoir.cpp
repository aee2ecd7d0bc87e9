#include "Mp3Reservoir.h"

#include <algorithm>
#include <cstring>

namespace mediacore {

namespace {

// The parts of a layer III frame this reads and writes.
struct Frame {
    bool mpeg1 = true;
    bool crc = false;
    int bitrateIndex = 0;
    int sampleRate = 0;
    bool padding = false;
    int channels = 2;
    size_t size = 0;      // the whole frame
    size_t sideInfo = 0;  // bytes after the header (and its CRC)
    size_t dataBegin = 0; // how far before its data area the frame's sound data begins
    size_t dataBits = 0;  // the frame's own sound data
};

constexpr int kBitrates[2][15] = {{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},      // MPEG-2, 2.5
                                  {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}}; // MPEG-1
constexpr int kSampleRates[3] = {44100, 48000, 32000};

size_t frameSize(bool mpeg1, int bitrateIndex, int sampleRate, bool padding) {
    const int kbps = kBitrates[mpeg1 ? 1 : 0][bitrateIndex];
    return size_t((mpeg1 ? 144000 : 72000) * kbps / sampleRate + (padding ? 1 : 0));
}

// Reads bits from the side information, most significant first.
class Bits {
public:
    Bits(const uint8_t* data, size_t size) : _data(data), _size(size) {}
    uint32_t read(int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i, ++_at) {
            const size_t byte = _at / 8;
            const uint32_t bit = byte < _size ? (_data[byte] >> (7 - _at % 8)) & 1u : 0u;
            value = (value << 1) | bit;
        }
        return value;
    }
    void skip(int count) { _at += size_t(count); }

private:
    const uint8_t* _data;
    size_t _size;
    size_t _at = 0;
};

bool parse(const uint8_t* p, size_t size, Frame& f) {
    if (size < 4 || p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return false;
    const int version = (p[1] >> 3) & 3; // 0: 2.5, 2: 2, 3: 1
    const int layer = (p[1] >> 1) & 3;   // 1: layer III
    if (version == 1 || layer != 1)
        return false;
    f.mpeg1 = version == 3;
    f.crc = (p[1] & 1) == 0;
    f.bitrateIndex = (p[2] >> 4) & 15;
    const int rateIndex = (p[2] >> 2) & 3;
    if (f.bitrateIndex == 0 || f.bitrateIndex == 15 || rateIndex == 3)
        return false;
    f.sampleRate = kSampleRates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    f.padding = (p[2] >> 1) & 1;
    f.channels = ((p[3] >> 6) & 3) == 3 ? 1 : 2;
    f.size = frameSize(f.mpeg1, f.bitrateIndex, f.sampleRate, f.padding);
    f.sideInfo = f.mpeg1 ? (f.channels == 1 ? 17 : 32) : (f.channels == 1 ? 9 : 17);
    const size_t head = 4 + (f.crc ? 2 : 0);
    if (f.size > size || head + f.sideInfo > f.size)
        return false;
    Bits bits(p + head, f.sideInfo);
    f.dataBegin = bits.read(f.mpeg1 ? 9 : 8);
    bits.skip(f.mpeg1 ? (f.channels == 1 ? 5 : 3) + 4 * f.channels : f.channels);
    const int granules = f.mpeg1 ? 2 : 1;
    f.dataBits = 0;
    for (int g = 0; g < granules; ++g)
        for (int c = 0; c < f.channels; ++c) {
            f.dataBits += bits.read(12);
            bits.skip(f.mpeg1 ? 47 : 51);
        }
    return true;
}

size_t headLength(const Frame& f) {
    return 4 + (f.crc ? 2 : 0) + f.sideInfo;
}

} // namespace

void Mp3Reservoir::pass(const uint8_t* frame, size_t size) {
    Frame f;
    if (!parse(frame, size, f) || f.size != size) {
        _data.clear();
        return;
    }
    _data.insert(_data.end(), frame + headLength(f), frame + f.size);
    constexpr size_t kReach = 511; // the most a frame's data may begin before it
    if (_data.size() > kReach)
        _data.erase(_data.begin(), _data.end() - kReach);
}

std::vector<uint8_t> Mp3Reservoir::selfContained(const uint8_t* frame, size_t size) const {
    Frame f;
    if (!parse(frame, size, f) || f.size != size || f.dataBegin == 0 || f.dataBegin > _data.size())
        return {};
    const uint8_t* area = frame + headLength(f);
    const size_t areaSize = f.size - headLength(f);
    // The new data area: the reservoir the frame reaches into, then its own area. The frame's data starts at its
    // beginning; room left over goes right after that data, so what later frames reach back for stays at the end.
    std::vector<uint8_t> joined(_data.end() - long(f.dataBegin), _data.end());
    joined.insert(joined.end(), area, area + areaSize);
    const size_t own = std::min(joined.size(), (f.dataBits + 7) / 8);
    int index = 1;
    while (index < 15 && frameSize(f.mpeg1, index, f.sampleRate, false) < 4 + f.sideInfo + joined.size())
        ++index;
    if (index == 15)
        return {};
    const size_t newSize = frameSize(f.mpeg1, index, f.sampleRate, false);
    std::vector<uint8_t> out;
    out.reserve(newSize);
    // The header with the new bitrate, no padding and no CRC (the side information changes).
    out.push_back(frame[0]);
    out.push_back(uint8_t(frame[1] | 1));
    out.push_back(uint8_t((frame[2] & 0x0D) | (index << 4)));
    out.push_back(frame[3]);
    const size_t sideAt = out.size();
    out.insert(out.end(), frame + 4 + (f.crc ? 2 : 0), area);
    // main_data_begin 0: the first 9 (MPEG-1) or 8 bits of the side information.
    if (f.mpeg1) {
        out[sideAt] = 0;
        out[sideAt + 1] &= 0x7F;
    } else {
        out[sideAt] = 0;
    }
    out.insert(out.end(), joined.begin(), joined.begin() + long(own));
    out.resize(newSize - (joined.size() - own), 0);
    out.insert(out.end(), joined.begin() + long(own), joined.end());
    return out;
}

int Mp3Reservoir::makeSelfContained(AVPacket* packet) const {
    return replace(packet, selfContained(packet->data, size_t(packet->size)));
}

int Mp3Reservoir::replace(AVPacket* packet, const std::vector<uint8_t>& frame) {
    if (frame.empty())
        return 0;
    AVBufferRef* buffer = av_buffer_alloc(frame.size() + AV_INPUT_BUFFER_PADDING_SIZE);
    if (!buffer)
        return AVERROR(ENOMEM);
    std::memcpy(buffer->data, frame.data(), frame.size());
    std::memset(buffer->data + frame.size(), 0, AV_INPUT_BUFFER_PADDING_SIZE);
    av_buffer_unref(&packet->buf);
    packet->buf = buffer;
    packet->data = buffer->data;
    packet->size = int(frame.size());
    return 0;
}

} // namespace mediacore
