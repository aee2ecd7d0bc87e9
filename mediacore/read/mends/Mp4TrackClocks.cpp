#include "Mp4TrackClocks.h"

#include "base/EngineLog.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

namespace mediacore {

int64_t Mp4TrackClocks::tickedScale(const AVFormatContext& context, AVStream* s) {
    const AVFormatContext* c = &context;
    const std::string format = c->iformat && c->iformat->name ? c->iformat->name : "";
    const int count = avformat_index_get_entries_count(s);
    if (format.rfind("mov,", 0) != 0 || c->duration == AV_NOPTS_VALUE || c->duration <= 0 || s->time_base.num != 1 ||
        s->time_base.den != 1 || count < 2)
        return 0;
    // A track whose time scale says 0 or 1 tick a second (the demuxer reads 0 as 1) may count its samples in ticks
    // of another scale: 25 pictures a second on a 1/12800 clock become one every 512 s, and two seconds of
    // pictures run for seven hours. The ticks its samples span over the movie's duration is that scale; a track
    // that truly runs on whole seconds spans as many ticks as the movie lasts seconds.
    const AVIndexEntry* first = avformat_index_get_entry(s, 0);
    const AVIndexEntry* last = avformat_index_get_entry(s, count - 1);
    const int64_t spanTicks = (last->timestamp - first->timestamp) * count / (count - 1);
    const int64_t scale = av_rescale(spanTicks, AV_TIME_BASE, c->duration);
    return scale >= 2 && scale <= INT32_MAX ? scale : 0;
}

bool Mp4TrackClocks::editListHidesATrack(const AVFormatContext& context) {
    const AVFormatContext* c = &context;
    if (!c->iformat || !c->iformat->name || std::string(c->iformat->name).rfind("mov,", 0) != 0)
        return false;
    for (unsigned i = 0; i < c->nb_streams; ++i) {
        AVStream* s = c->streams[i];
        const int count = avformat_index_get_entries_count(s);
        // The demuxer keeps the samples before an edit's start, marked to be dropped after decoding; a track of one
        // sample shows it anyway.
        if (s->nb_frames < 2 || count < 1)
            continue;
        bool shown = false;
        for (int k = 0; k < count && !shown; ++k) {
            const AVIndexEntry* entry = avformat_index_get_entry(s, k);
            shown = entry->timestamp >= 0 && !(entry->flags & AVINDEX_DISCARD_FRAME);
        }
        if (!shown)
            return true;
    }
    return false;
}

bool Mp4TrackClocks::anyTicked(const AVFormatContext& context) {
    for (unsigned i = 0; i < context.nb_streams; ++i)
        if (tickedScale(context, context.streams[i]) > 0)
            return true;
    return false;
}

void Mp4TrackClocks::mend(AVFormatContext& context, const std::string& path) {
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        AVStream* s = context.streams[i];
        const int64_t scale = tickedScale(context, s);
        if (scale <= 0)
            continue;
        const AVRational old = s->time_base, mended{1, static_cast<int>(scale)};
        if (s->start_time != AV_NOPTS_VALUE)
            s->start_time = av_rescale_q(s->start_time, old, mended);
        if (s->duration != AV_NOPTS_VALUE)
            s->duration = av_rescale_q(s->duration, old, mended);
        const AVRational factor{mended.den, 1};
        if (s->avg_frame_rate.num > 0 && s->avg_frame_rate.den > 0)
            s->avg_frame_rate = av_mul_q(s->avg_frame_rate, factor);
        if (s->r_frame_rate.num > 0 && s->r_frame_rate.den > 0)
            s->r_frame_rate = av_mul_q(s->r_frame_rate, factor);
        s->time_base = mended;
        EngineLog::note(path + ": track " + std::to_string(i) + " has a time scale of 1, read as " +
                        std::to_string(scale) + " ticks a second");
    }
}

} // namespace mediacore
