/*
 * Caps an MXF picture track's clock: when its edit rate exceeds StreamRecords::kMostFramesASecond
 * but its coded frame rate does not, the time base becomes the inverse of the coded rate, and both
 * rates are logged.
 */
#include "MxfEditRates.h"

#include "base/EngineLog.h"
#include "read/StreamRecords.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstring>

namespace mediacore {

void MxfEditRates::mend(AVFormatContext& context, unsigned streams, const std::string& path) {
    if (!context.iformat || std::strcmp(context.iformat->name, "mxf") != 0)
        return;
    for (unsigned i = 0; i < streams; ++i) {
        AVStream* s = context.streams[i];
        const AVRational coded = s->r_frame_rate.num > 0 ? s->r_frame_rate : s->avg_frame_rate;
        // Example: a time base of 1/2147483647 with a coded rate of 25/1 becomes 1/25, provided 25
        // lies within the limit.
        if (s->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || s->time_base.num <= 0 || coded.num <= 0 ||
            coded.den <= 0 || av_q2d(av_inv_q(s->time_base)) <= StreamRecords::kMostFramesASecond ||
            av_q2d(coded) > StreamRecords::kMostFramesASecond)
            continue;
        EngineLog::note(path + ": track " + std::to_string(i) + " states " + std::to_string(s->time_base.den) + "/" +
                        std::to_string(s->time_base.num) + " edit units a second, its pictures " +
                        std::to_string(coded.num) + "/" + std::to_string(coded.den));
        s->time_base = av_inv_q(coded);
        s->avg_frame_rate = coded;
    }
}

} // namespace mediacore
