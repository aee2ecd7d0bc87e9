#include "SizeBudget.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mediacore {

namespace {
// The QuickTime writer's boxes around the sample tables, upper bounds of what FFmpeg 5.1 writes (measured: 8 + 108
// for moov and mvhd, 33 for a udta naming the writer; some 340 a track for tkhd, edts, mdia, mdhd, the handlers,
// minf, its media header, dinf, stbl's headers and the sound's roll groups; 90-190 for a sample entry before the
// decoder's set-up, with its colour, aspect and rate boxes or a sound's wave and esds).
constexpr int64_t kMovieBoxes = 512;
constexpr int64_t kTrackBoxes = 640;
constexpr int64_t kSampleEntry = 256;
// A timecode's or a chapter's sample, with its table entries.
constexpr int64_t kTextSample = 64;

// The bytes a tag list may take as boxes: each key and value with a box or two around them.
int64_t tagBytes(const AVDictionary* tags) {
    int64_t bytes = 0;
    const AVDictionaryEntry* tag = nullptr;
    while ((tag = av_dict_get(tags, "", tag, AV_DICT_IGNORE_SUFFIX)))
        bytes += static_cast<int64_t>(std::strlen(tag->key) + std::strlen(tag->value)) + 32;
    return bytes;
}
} // namespace

SizeBudget::SizeBudget(int64_t limitBytes, const std::string& formatName, bool soundOnly) : _limit(limitBytes) {
    const std::string& f = formatName;
    const bool quickTime = f == "mp4" || f == "mov" || f == "ipod" || f == "3gp" || f == "3g2" || f == "ismv";
    if (soundOnly && quickTime) {
        // One sound track: stsz 4 bytes per sample; its samples lie in one chunk (stco, stsc), its stts holds a run
        // or two, and the boxes around them take about 700 bytes.
        _perPacket = 6;
        _trailerReserve = 1024;
    } else if (soundOnly && (f == "wav" || f == "w64" || f == "aiff" || f == "au" || f == "caf")) {
        // The samples one after another; the sizes the header states are filled in at the end, in place.
        _perPacket = 0;
        _trailerReserve = 512;
    } else if (quickTime) {
        // stsz 4 + stts 8 + ctts 8 + stco 8 + stss 4 bytes per sample at worst, moov/trak boxes in the reserve
        // (setTrailerFor).
        _perPacket = 32;
        _trailerReserve = 8192;
        // A fragmented file (Smooth Streaming's) writes its fragments' boxes as it goes: it keeps the reserve.
        _quickTimeTracks = f != "ismv";
    } else if (f == "matroska" || f == "webm") {
        // SimpleBlock header, cluster headers and a cue point per key frame.
        _perPacket = 24;
        _trailerReserve = 4096;
    } else if (f == "avi") {
        // Chunk header 8 + padding 1 + idx1 entry 16.
        _perPacket = 32;
        _trailerReserve = 4096;
    } else if (f == "mpegts") {
        // 4 of each 188 bytes are headers, each PES has a header and its last TS packet is padded.
        _perPacket = 400;
        _payloadFactor = 188.0 / 184.0;
        _trailerReserve = 4096;
    } else if (f == "mp3" || f == "wav" || f == "adts" || f == "ac3") {
        _perPacket = 8;
        _trailerReserve = 4096;
    } else if (f == "ogg") {
        // A page header (27 bytes and its lacing, a byte each 255 bytes of packet) at most a packet: Theora starts a
        // page at each key picture and the writer one a second or each 64 kB. Its trailer only writes the pages it
        // still holds, whose packets are counted already.
        _perPacket = 32;
        _trailerReserve = 512;
    } else if (f == "flac" || f == "opus" || f == "oga") {
        _perPacket = 32;
        _trailerReserve = 8192;
    } else {
        _perPacket = 64;
        _payloadFactor = 1.02;
    }
}

void SizeBudget::setTrailerFor(const AVFormatContext* context) {
    if (!_quickTimeTracks || !context)
        return;
    int64_t reserve = kMovieBoxes + tagBytes(context->metadata);
    bool timecode = av_dict_get(context->metadata, "timecode", nullptr, 0) != nullptr;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        reserve +=
            kTrackBoxes + kSampleEntry + std::max(0, stream->codecpar->extradata_size) + tagBytes(stream->metadata);
        timecode = timecode || av_dict_get(stream->metadata, "timecode", nullptr, 0) != nullptr;
    }
    if (timecode)
        reserve += kTrackBoxes + kSampleEntry + kTextSample;
    if (context->nb_chapters > 0) {
        reserve += kTrackBoxes + kSampleEntry;
        for (unsigned i = 0; i < context->nb_chapters; ++i)
            reserve += kTextSample + tagBytes(context->chapters[i]->metadata);
    }
    _trailerReserve = reserve;
}

int64_t SizeBudget::projectedWith(int64_t packets, int64_t payload) const {
    return _header + static_cast<int64_t>(std::ceil(static_cast<double>(payload) * _payloadFactor)) +
           packets * _perPacket + _trailerReserve;
}

int64_t SizeBudget::projected() const {
    return projectedWith(_packets, _payload);
}

bool SizeBudget::fits(int64_t packetBytes, int64_t packets) const {
    return !enabled() || projectedWith(_packets + packets, _payload + packetBytes) <= _limit;
}

void SizeBudget::add(int64_t packetBytes) {
    ++_packets;
    _payload += packetBytes;
}

bool SizeBudget::exhausted(int64_t pendingBytes, int64_t pendingPackets) const {
    return enabled() && projectedWith(_packets + pendingPackets, _payload + pendingBytes) >= _limit;
}

} // namespace mediacore
