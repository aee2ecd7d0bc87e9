/*
 * Holds decoded sound frames in reading order, each stamped with its start and end in µs, until a
 * writer takes them up to a time, cutting the frame that crosses it when asked. hold() clones each
 * frame and moves _endUs forward, take() pops frames from the front, and room() adds the held,
 * unread and in-encoder samples into a size estimate that bytesPerSample() turns into bytes.
 */
#include "HeldSound.h"

#include <algorithm>

namespace mediacore {

int HeldSound::hold(const AVFrame* frame, AVRational timeBase, int64_t originUs) {
    Frame held;
    held.frame.reset(av_frame_clone(frame));
    if (!held.frame)
        return AVERROR(ENOMEM);
    held.timeBase = timeBase;
    // The pts in timeBase becomes µs and is moved by originUs: pts 48000 in 1/48000 with originUs
    // 2,000,000 starts at 3,000,000.
    held.startUs = originUs + av_rescale_q(frame->pts, timeBase, AV_TIME_BASE_Q);
    // The end comes from the sample count: 1024 samples at 48000 Hz last 21333 µs. max(1, …) keeps
    // a zero sample rate from dividing by zero.
    held.endUs = held.startUs + av_rescale(frame->nb_samples, AV_TIME_BASE, std::max(1, frame->sample_rate));
    // _endUs only grows, so taking or clearing frames never moves endUs() back.
    _endUs = std::max(_endUs, held.endUs);
    _frames.push_back(std::move(held));
    return 0;
}

FramePtr HeldSound::take(int64_t untilUs, bool cut, AVRational& timeBase) {
    while (!_frames.empty() && _frames.front().startUs < untilUs) {
        Frame front = std::move(_frames.front());
        _frames.pop_front();
        timeBase = front.timeBase;
        if (front.endUs <= untilUs)
            return std::move(front.frame);
        // Without cut, a frame that crosses untilUs goes back to the front untouched and nothing
        // is returned until a later untilUs covers it.
        if (!cut) {
            _frames.push_front(std::move(front));
            return nullptr;
        }
        // The part before untilUs is rounded to the nearest sample: 10,000 µs at 48000 Hz keeps
        // 480 samples. A part that rounds to none drops the frame, and the loop moves on to the
        // next one.
        const int64_t samples =
            av_rescale_rnd(untilUs - front.startUs, front.frame->sample_rate, AV_TIME_BASE, AV_ROUND_NEAR_INF);
        if (samples <= 0)
            continue;
        // The samples after the cut stay in the buffer, unread: the encoder reads nb_samples.
        front.frame->nb_samples = static_cast<int>(std::min<int64_t>(samples, front.frame->nb_samples));
        // The duration follows the shortened sample count, in the frame's own time base.
        front.frame->pkt_duration =
            av_rescale_q(front.frame->nb_samples, AVRational{1, front.frame->sample_rate}, front.timeBase);
        return std::move(front.frame);
    }
    return nullptr;
}

HeldSound::Room HeldSound::room(const Encoder& encoder, int64_t bytesOut, int64_t endUs, int64_t readUntilUs) const {
    const AVCodecContext* context = encoder.context();
    // One full encoder frame is added for the padding the drain writes; a negative frame size
    // counts as none.
    int64_t samples = encoder.samplesInFlight() + std::max(0, encoder.frameSize());
    for (const Frame& held : _frames) {
        // Frames are held in reading order, so the first that starts at endUs or later ends the
        // count.
        if (held.startUs >= endUs)
            break;
        samples += held.frame->nb_samples;
    }
    // Sound not read yet spans from the held end to readUntilUs, counted at the encoder's rate.
    if (readUntilUs > _endUs)
        samples += av_rescale(readUntilUs - _endUs, context->sample_rate, AV_TIME_BASE);
    Room room;
    room.bytes =
        static_cast<int64_t>(static_cast<double>(samples) * bytesPerSample(context, bytesOut, encoder.samplesOut()));
    // A packet for every encoder frame (at least every 1024 samples), and the drain's.
    room.packets = samples / std::max(1024, encoder.frameSize()) + 2;
    return room;
}

double HeldSound::bytesPerSample(const AVCodecContext* encoder, int64_t bytesOut, int64_t samplesOut) {
    const int channels = std::max(1, encoder->ch_layout.nb_channels);
    // Fixed-size codecs give their exact size: 16 bits in stereo is 4 bytes a sample.
    if (const int bits = av_get_bits_per_sample(encoder->codec_id); bits > 0)
        return bits / 8.0 * channels;
    if (samplesOut > 0)
        return static_cast<double>(bytesOut) / static_cast<double>(samplesOut) * 1.5;
    if (encoder->bit_rate > 0 && encoder->sample_rate > 0)
        return static_cast<double>(encoder->bit_rate) / 8.0 / encoder->sample_rate * 1.5;
    return 2.0 * channels;
}

} // namespace mediacore
