#include "SoundClocks.h"

#include "base/EngineLog.h"
#include "base/FfmpegOwners.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace mediacore {

namespace {
bool formatIs(const AVFormatContext& context, std::string_view prefix) {
    return context.iformat && context.iformat->name && std::string_view(context.iformat->name).starts_with(prefix);
}

// A FLAC stream counts its packets' times in samples at the rate its STREAMINFO states, while each frame's own header
// tells the decoder the real rate: where the first says under 1000 Hz (1 Hz makes 3 s last 36 hours and probe as
// 1 µs), or a FLAC file's says another rate than its frames (1,048,575 Hz for 96 kHz frames puts 10 s of sound within
// 0.92 s), the frames' rate is the one that counts the samples.
bool flacClockWrong(const AVFormatContext& context, const AVStream* s) {
    const int rate = s->codecpar->sample_rate;
    if (s->codecpar->codec_id != AV_CODEC_ID_FLAC || s->time_base.num != 1 || rate < 1000)
        return false;
    return s->time_base.den < 1000 || (formatIs(context, "flac") && s->time_base.den != rate);
}

void mendFlac(AVFormatContext& context, AVStream* s) {
    const int rate = s->codecpar->sample_rate;
    // The file's length was taken from the stream's at the wrong rate.
    if (s->duration > 0 && s->duration != AV_NOPTS_VALUE && context.duration != AV_NOPTS_VALUE)
        context.duration = av_rescale_q(s->duration, AVRational{1, rate}, AV_TIME_BASE_Q);
    s->time_base = AVRational{1, rate};
    // A copy writes the STREAMINFO again: its rate (20 bits from byte 10) is mended too.
    uint8_t* info = s->codecpar->extradata;
    if (info && s->codecpar->extradata_size >= 18) {
        info[10] = static_cast<uint8_t>(rate >> 12);
        info[11] = static_cast<uint8_t>(rate >> 4);
        info[12] = static_cast<uint8_t>(((rate & 0xf) << 4) | (info[12] & 0xf));
    }
}

// An MP4/MOV sound track counts its samples' steps in ticks of its media header's time scale, which writers make the
// sound's rate. Where the ticks its samples span over the movie's length are the rate the decoder found (within
// 5%), while the time scale is far from it (10^9 ticks a second for 96 kHz sound), the ticks are samples and the time
// scale is damaged.
bool movieClockWrong(const AVFormatContext& context, const AVStream* s) {
    const int rate = s->codecpar->sample_rate;
    const int count = avformat_index_get_entries_count(s);
    if (!formatIs(context, "mov,") || s->codecpar->codec_type != AVMEDIA_TYPE_AUDIO || s->time_base.num != 1 ||
        rate < 1000 || rate > SoundClocks::kMostSamplesASecond || context.duration == AV_NOPTS_VALUE ||
        context.duration <= 0 || count < 2)
        return false;
    const int64_t scale = s->time_base.den;
    if (scale >= rate / 2 && scale <= 2 * static_cast<int64_t>(rate))
        return false;
    const AVIndexEntry* first = avformat_index_get_entry(const_cast<AVStream*>(s), 0);
    const AVIndexEntry* last = avformat_index_get_entry(const_cast<AVStream*>(s), count - 1);
    if (!first || !last || last->timestamp <= first->timestamp)
        return false;
    const int64_t spanTicks = av_rescale(last->timestamp - first->timestamp, count, count - 1);
    const int64_t ticksASecond = av_rescale(spanTicks, AV_TIME_BASE, context.duration);
    return std::llabs(ticksASecond - rate) * 20 <= rate;
}

void mendMovie(AVStream* s) {
    const AVRational old = s->time_base, mended{1, s->codecpar->sample_rate};
    if (s->start_time != AV_NOPTS_VALUE)
        s->start_time = av_rescale_q(s->start_time, old, mended);
    if (s->duration != AV_NOPTS_VALUE)
        s->duration = av_rescale_q(s->duration, old, mended);
    s->time_base = mended;
}
} // namespace

void SoundClocks::mend(AVFormatContext& context, unsigned streams, const std::string& path) {
    for (unsigned i = 0; i < streams && i < context.nb_streams; ++i) {
        AVStream* s = context.streams[i];
        const bool flac = flacClockWrong(context, s);
        if (!flac && !movieClockWrong(context, s))
            continue;
        EngineLog::note(path + ": stream " + std::to_string(i) + "'s header counts its sound in " +
                        std::to_string(s->time_base.den) + " ticks a second, its samples " +
                        std::to_string(s->codecpar->sample_rate) + " a second");
        if (flac)
            mendFlac(context, s);
        else
            mendMovie(s);
    }
}

} // namespace mediacore
