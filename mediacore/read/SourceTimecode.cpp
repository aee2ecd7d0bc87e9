/*
 * Reads a source's timecode and carries it into a copy. `of` takes the "timecode" metadata from
 * the video stream, else from the file. `after` moves it forward by the pictures that start before
 * a range's first picture. `carry` chains the two and writes the result onto the output stream,
 * for the listed container names only.
 */
#include "SourceTimecode.h"

#include "Demuxer.h"

extern "C" {
#include <libavutil/timecode.h>
}

#include <algorithm>
#include <cmath>
#include <set>

namespace mediacore {

std::string SourceTimecode::of(const AVFormatContext* source, const AVStream* video) {
    if (video)
        if (const AVDictionaryEntry* entry = av_dict_get(video->metadata, "timecode", nullptr, 0))
            return entry->value;
    if (source)
        if (const AVDictionaryEntry* entry = av_dict_get(source->metadata, "timecode", nullptr, 0))
            return entry->value;
    return "";
}

std::string SourceTimecode::after(const std::string& timecode, const AVStream* video, int64_t firstPictureUs) {
    // The average frame rate, or r_frame_rate where the average is unset; `after` returns "" when
    // neither is positive.
    const AVRational rate = video->avg_frame_rate.num > 0 ? video->avg_frame_rate : video->r_frame_rate;
    if (timecode.empty() || rate.num <= 0 || rate.den <= 0)
        return "";
    AVTimecode clock;
    if (av_timecode_init_from_string(&clock, rate, timecode.c_str(), nullptr) < 0)
        return "";
    // The first picture that starts at or after the time (a range keeps the pictures that start in it).
    const double pictures = double(std::max<int64_t>(0, firstPictureUs)) * rate.num / (1e6 * rate.den);
    // The 1e-3 keeps a time rounded to the µs on a picture's start from counting that picture. At
    // 25 fps, 80000 µs gives 2.0 and ahead 2; 90000 µs gives 2.25 and ahead 3, the next picture to
    // start.
    const int ahead = static_cast<int>(std::ceil(pictures - 1e-3));
    char text[AV_TIMECODE_STR_SIZE];
    return av_timecode_make_string(&clock, text, ahead);
}

void SourceTimecode::carry(const Demuxer& source, int video, int64_t firstPictureUs, const AVOutputFormat* container,
                           AVStream* output) {
    static const std::set<std::string> holders = {"mov", "mp4", "ipod", "mxf", "mxf_d10", "mxf_opatom"};
    if (video < 0 || !output || !container || holders.count(container->name) == 0)
        return;
    const AVStream* stream = source.stream(video);
    // The stream's start on the timeline, or 0 without one, so `after` receives a time measured
    // from the stream's first picture.
    const int64_t firstUs = stream->start_time != AV_NOPTS_VALUE ? source.toMicroseconds(video, stream->start_time) : 0;
    const std::string timecode = after(of(source.context(), stream), stream, firstPictureUs - firstUs);
    if (!timecode.empty())
        av_dict_set(&output->metadata, "timecode", timecode.c_str(), 0);
}

} // namespace mediacore
