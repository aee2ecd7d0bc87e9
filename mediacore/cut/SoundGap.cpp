/*
 * Fills a gap in decoded sound with frames of silence shaped like a given frame, so the samples
 * after it keep their source times; the gap becomes a whole number of samples, cut into frames of
 * at most a second.
 */
#include "SoundGap.h"

#include "write/Encoder.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <algorithm>

namespace mediacore {

std::vector<FramePtr> SoundGap::silence(const AVFrame& like, int64_t fromPts, int64_t toPts, AVRational timeBase) {
    std::vector<FramePtr> silence;
    if (toPts == AV_NOPTS_VALUE || fromPts == AV_NOPTS_VALUE || like.sample_rate <= 0 || toPts <= fromPts)
        return silence;
    const AVRational sampleTime{1, like.sample_rate};
    if (av_rescale_q(toPts - fromPts, timeBase, AVRational{1, 1'000'000}) < kShortestUs)
        return silence;
    // Each end is rounded to samples before subtracting, so gaps that share an end add up exactly;
    // 1.5 s at 44100 Hz gives frames of 44100 and 22050 samples.
    const int64_t samples = av_rescale_q(toPts, timeBase, sampleTime) - av_rescale_q(fromPts, timeBase, sampleTime);
    for (int64_t done = 0; done < samples;) {
        const int length = static_cast<int>(std::min<int64_t>(samples - done, like.sample_rate));
        FramePtr part = Encoder::makeSilence(like, length);
        if (!part)
            return {};
        part->pts = fromPts + av_rescale_q(done, sampleTime, timeBase);
        part->time_base = timeBase;
        silence.push_back(std::move(part));
        done += length;
    }
    return silence;
}

} // namespace mediacore
