/*
 * Finds where an MP4's readable pictures end when its index places its last video samples past the
 * file's end, and tells which other packets fall at or after that point. endUs() decides by the
 * first video track that is not an attached picture. pastEnd() compares each non-video packet's
 * time against the value endUs() gave.
 */
#include "Mp4ReadablePictures.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <string_view>

namespace mediacore {

int64_t Mp4ReadablePictures::endUs(const AVFormatContext& context, int64_t fileSize) {
    if (!context.iformat || !std::string_view(context.iformat->name).starts_with("mov,") || fileSize <= 0)
        return AV_NOPTS_VALUE;
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        AVStream* stream = context.streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || (stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        const int count = avformat_index_get_entries_count(stream);
        int lastReadable = -1;
        // Walks back from the last sample to the last one whose bytes fit. Example: 10 samples
        // where only 0-6 fit gives 6, and the end is sample 7's time.
        for (int n = count - 1; n >= 0 && lastReadable < 0; --n) {
            const AVIndexEntry* entry = avformat_index_get_entry(stream, n);
            if (entry && entry->pos >= 0 && entry->pos + entry->size <= fileSize)
                lastReadable = n;
        }
        // The last sample fitting means nothing is cut, and none fitting gives no end either.
        if (lastReadable < 0 || lastReadable + 1 >= count)
            return AV_NOPTS_VALUE;
        const AVIndexEntry* first = avformat_index_get_entry(stream, lastReadable + 1);
        if (!first || first->timestamp == AV_NOPTS_VALUE)
            return AV_NOPTS_VALUE;
        return av_rescale_q(first->timestamp, stream->time_base, AV_TIME_BASE_Q);
    }
    return AV_NOPTS_VALUE;
}

bool Mp4ReadablePictures::pastEnd(const AVFormatContext& context, const AVPacket& packet, int64_t endUs) {
    if (endUs == AV_NOPTS_VALUE || packet.stream_index < 0 ||
        static_cast<unsigned>(packet.stream_index) >= context.nb_streams)
        return false;
    const AVStream* stream = context.streams[packet.stream_index];
    // Decoding time is preferred, falling back to presentation time.
    const int64_t start = packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts;
    return stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO && start != AV_NOPTS_VALUE &&
           av_rescale_q(start, stream->time_base, AV_TIME_BASE_Q) >= endUs;
}

} // namespace mediacore
