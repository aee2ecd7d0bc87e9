/*
 * Retimes FLAC packets to the sample when the stream's clock is coarser: the constructor picks the
 * clock, and place() rescales each packet and snaps it to its frame header's sample.
 */
#include "SoundSampleClock.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

#include <cstdlib>

namespace mediacore {

SoundSampleClock::SoundSampleClock(const AVStream* stream)
    : _streamTimeBase(stream->time_base), _timeBase(stream->time_base), _flac(stream->codecpar) {
    const int rate = stream->codecpar->sample_rate;
    // An unknown FLAC stream or a missing sample rate keeps the stream's own clock.
    if (!_flac.known() || rate <= 0)
        return;
    const AVRational sample{1, rate};
    // _tick counts samples per stream tick: at 1/1000 s and 44100 Hz that is 44.
    _tick = av_rescale_q(1, _streamTimeBase, sample);
    // A tick of one sample or less is already as fine as the samples.
    if (_tick <= 1)
        return;
    _finer = true;
    _timeBase = sample;
    if (stream->start_time != AV_NOPTS_VALUE)
        _streamStart = av_rescale_q(stream->start_time, _streamTimeBase, sample);
}

void SoundSampleClock::place(AVPacket* packet) const {
    if (!_finer)
        return;
    av_packet_rescale_ts(packet, _streamTimeBase, _timeBase);
    // Where the header agrees with the clock to a tick (a file whose frames were numbered elsewhere, a piece of
    // another, does not).
    const int64_t stated = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (stated == AV_NOPTS_VALUE)
        return;
    const int64_t at = _flac.firstSample(*packet);
    // If the header's sample is more than a tick from the stated time, the packet keeps its
    // rescaled time.
    if (at < 0 || std::llabs(at + _streamStart - stated) > _tick)
        return;
    // The same shift goes to pts and dts, so the gap between them stays.
    const int64_t shift = at + _streamStart - stated;
    if (packet->pts != AV_NOPTS_VALUE)
        packet->pts += shift;
    if (packet->dts != AV_NOPTS_VALUE)
        packet->dts += shift;
}

} // namespace mediacore
