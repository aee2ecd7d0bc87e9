#include "ProgramStreamPictures.h"

#include "CodecCatalog.h"
#include "base/EngineLog.h"

#include <algorithm>
#include <cstring>

namespace mediacore {

namespace {
// The program stream writer's pack size when the context names none.
constexpr int kUsualPackSize = 2048;
// A filler data unit: start code, unit type 12 (filler, never referred to), its 0xff bytes, then the stop bit.
constexpr uint8_t kFillerHead[] = {0, 0, 0, 1, 12};
constexpr uint8_t kFillerByte = 0xff;
constexpr uint8_t kStopBit = 0x80;
} // namespace

bool ProgramStreamPictures::padded(const AVFormatContext* context, const AVStream* stream) {
    return context && stream && stream->codecpar->codec_id == AV_CODEC_ID_H264 &&
           CodecCatalog::kind(context->oformat) == "mpeg";
}

int64_t ProgramStreamPictures::paddedBytes(const AVFormatContext* context, int64_t bytes) {
    const int64_t pack = context->packet_size > 0 ? int64_t(context->packet_size) : kUsualPackSize;
    if (bytes <= 0 || bytes >= pack)
        return bytes;
    return bytes + std::max(pack - bytes, int64_t(sizeof(kFillerHead)) + 1);
}

int ProgramStreamPictures::pad(const AVFormatContext* context, AVPacket* packet) {
    const int old = packet->size;
    const int filler = static_cast<int>(paddedBytes(context, old) - old);
    if (filler <= 0)
        return 0;
    int rc = av_packet_make_writable(packet);
    if (rc >= 0)
        rc = av_grow_packet(packet, filler);
    if (rc < 0)
        return EngineLog::failure("pad a picture for a program stream", rc);
    uint8_t* unit = packet->data + old;
    std::memcpy(unit, kFillerHead, sizeof(kFillerHead));
    std::memset(unit + sizeof(kFillerHead), kFillerByte, size_t(filler) - sizeof(kFillerHead) - 1);
    unit[filler - 1] = kStopBit;
    return 0;
}

} // namespace mediacore
