#include "AviStreamHeaders.h"

#include "base/EngineLog.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string_view>

namespace mediacore {

namespace {
// What the header list may take up; larger ones are left unread.
constexpr size_t kMostHeaderBytes = 1 << 20;

uint32_t littleEndian(std::string_view bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}
} // namespace

std::vector<AviStreamHeaders::Header> AviStreamHeaders::parse(std::string_view bytes) {
    std::vector<Header> headers;
    // "RIFF" size "AVI " then, first, the "LIST" size "hdrl" whose lists "strl" each start with a "strh" chunk.
    if (bytes.size() < 24 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "AVI " ||
        bytes.substr(12, 4) != "LIST" || bytes.substr(20, 4) != "hdrl")
        return headers;
    const size_t end = std::min(bytes.size(), 20 + static_cast<size_t>(littleEndian(bytes, 16)));
    for (size_t at = 24; at + 8 <= end;) {
        const size_t size = littleEndian(bytes, at + 4);
        const size_t next = at + 8 + size + (size & 1);
        // A strh of the stream headers' size: type, handler, flags, priority and language, initial frames, scale,
        // rate, start, length, buffer size, quality, sample size.
        if (bytes.substr(at, 4) == "LIST" && at + 20 <= end && bytes.substr(at + 8, 4) == "strl" &&
            bytes.substr(at + 12, 4) == "strh" && littleEndian(bytes, at + 16) >= 48 && at + 20 + 48 <= end) {
            const size_t h = at + 20;
            headers.push_back(Header{std::string(bytes.substr(h, 4)), littleEndian(bytes, h + 20),
                                     littleEndian(bytes, h + 24), littleEndian(bytes, h + 44)});
        }
        if (next <= at || next > end)
            break;
        at = next;
    }
    return headers;
}

std::vector<AviStreamHeaders::Header> AviStreamHeaders::read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(kMostHeaderBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return parse(bytes);
}

void AviStreamHeaders::mendUnratedSound(AVFormatContext& context, const std::string& path) {
    AVFormatContext* c = &context;
    if (!c->iformat || !c->iformat->name || std::string_view(c->iformat->name) != "avi")
        return;
    const std::vector<Header> headers = read(path);
    bool mended = false;
    for (unsigned i = 0; i < c->nb_streams && i < headers.size(); ++i) {
        const Header& header = headers[i];
        AVStream* s = c->streams[i];
        const AVCodecParameters* par = s->codecpar;
        if (header.type != "auds" || (header.scale != 0 && header.rate != 0) || par->codec_type != AVMEDIA_TYPE_AUDIO ||
            par->sample_rate <= 0)
            continue;
        // The demuxer counts a tick per block of a stream with a sample size (the format's block where it states
        // one), else per chunk, each a frame of the codec's samples.
        int64_t num = 0, den = 0;
        if (header.sampleSize > 0) {
            const int64_t bits = av_get_bits_per_sample(par->codec_id);
            const int64_t bytesASecond =
                bits > 0 ? bits * par->ch_layout.nb_channels * par->sample_rate / 8 : par->bit_rate / 8;
            num = par->block_align > 0 ? par->block_align : header.sampleSize;
            den = bytesASecond;
        } else {
            // A codec that does not state its frame's samples tells them from a frame's bytes.
            const AVIndexEntry* first = avformat_index_get_entry(s, 0);
            num = par->frame_size > 0 ? par->frame_size
                  : first             ? av_get_audio_frame_duration2(s->codecpar, first->size)
                                      : 0;
            den = par->sample_rate;
        }
        AVRational tick{0, 1};
        if (num <= 0 || den <= 0 || !av_reduce(&tick.num, &tick.den, num, den, INT32_MAX) || tick.num <= 0)
            continue;
        s->time_base = tick;
        mended = true;
        EngineLog::note(path + ": stream " + std::to_string(i) + " states no rate; its sound is timed in ticks of " +
                        std::to_string(tick.num) + "/" + std::to_string(tick.den) + " s");
    }
    if (!mended)
        return;
    // The file's start and length were taken from the stretched times.
    int64_t start = INT64_MAX, end = INT64_MIN;
    for (unsigned i = 0; i < c->nb_streams; ++i) {
        const AVStream* s = c->streams[i];
        if (s->start_time == AV_NOPTS_VALUE || s->duration == AV_NOPTS_VALUE || s->duration <= 0)
            continue;
        start = std::min(start, av_rescale_q(s->start_time, s->time_base, AV_TIME_BASE_Q));
        end = std::max(end, av_rescale_q(s->start_time + s->duration, s->time_base, AV_TIME_BASE_Q));
    }
    if (start < end) {
        c->start_time = start;
        c->duration = end - start;
    }
    // The demuxer orders the packets of a file it found not interleaved by their times: those the probe read
    // ahead, queued in the stretched times' order (every picture before the sound), are dropped by going back.
    if (avformat_seek_file(c, -1, INT64_MIN, 0, 0, 0) < 0)
        EngineLog::note(path + ": could not go back to the start after mending its sound's times");
}

} // namespace mediacore
