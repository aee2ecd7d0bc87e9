/*
 * Reads a Cinepak packet's frame header and strip headers to tell whether it is a key frame. Where
 * that disagrees with the reader's flag, it flips the flag and adds an index entry with the
 * corrected mark. A frame it cannot parse keeps the reader's flag.
 */
#include "CinepakKeyFrames.h"

namespace mediacore {

namespace {
int bigEndian16(const uint8_t* bytes) {
    return (bytes[0] << 8) | bytes[1];
}
} // namespace

void CinepakKeyFrames::mark(AVStream& stream, AVPacket* packet) {
    if (stream.codecpar->codec_id != AV_CODEC_ID_CINEPAK || !packet->data || packet->size < kFrameHeaderBytes)
        return;
    const uint8_t* data = packet->data;
    // The strip count is the big-endian 16 bits at bytes 8-9 of the 10-byte frame header.
    const int strips = bigEndian16(data + 8);
    if (strips <= 0)
        return;
    bool intra = true;
    int at = kFrameHeaderBytes;
    for (int i = 0; i < strips; ++i) {
        if (at + kStripHeaderBytes > packet->size)
            return; // not a frame this reads: its flag stays as the reader gave it
        const uint8_t id = data[at];
        const int size = bigEndian16(data + at + 2);
        if ((id != 0x10 && id != 0x11) || size < kStripHeaderBytes)
            return;
        intra = intra && id == 0x10;
        at += size;
    }
    // Only a disagreement changes anything. For example, strips 0x10 then 0x11 give intra false,
    // so a packet the reader flagged key loses its flag.
    if (intra == ((packet->flags & AV_PKT_FLAG_KEY) != 0))
        return;
    packet->flags ^= AV_PKT_FLAG_KEY;
    const int64_t time = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    if (packet->pos >= 0 && time != AV_NOPTS_VALUE)
        av_add_index_entry(&stream, packet->pos, time, packet->size, 0, intra ? AVINDEX_KEYFRAME : 0);
}

} // namespace mediacore
