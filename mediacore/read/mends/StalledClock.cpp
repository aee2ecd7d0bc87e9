#include "StalledClock.h"

#include "read/StreamRecords.h"

#include <algorithm>

extern "C" {
#include <libavutil/intreadwrite.h>
}

namespace mediacore {

void StalledClock::reset(unsigned streams) {
    _tracks.assign(streams, Track{});
    _any = false;
}

void StalledClock::watch(const AVPacket& packet) {
    if (packet.stream_index < 0 || packet.stream_index >= static_cast<int>(_tracks.size()))
        return;
    const int64_t time = packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts;
    Track& track = _tracks[packet.stream_index];
    if (time == AV_NOPTS_VALUE || track.packets >= kWatchedPackets)
        return;
    if (track.packets > 0 && time <= track.latest)
        ++track.stuck;
    const int64_t shown = packet.pts != AV_NOPTS_VALUE ? packet.pts : time;
    if (track.packets == 0)
        track.opening = shown;
    else
        track.later = std::max(track.later, shown);
    track.latest = std::max(track.latest, time);
    ++track.packets;
}

void StalledClock::untimed(int stream) {
    if (stream >= 0 && stream < static_cast<int>(_tracks.size()))
        _tracks[stream].untimed = true;
}

bool StalledClock::decide(const AVFormatContext& context) {
    for (unsigned i = 0; i < _tracks.size() && i < context.nb_streams; ++i) {
        Track& track = _tracks[i];
        const AVMediaType type = context.streams[i]->codecpar->codec_type;
        // Decoding times rise from packet to packet, reordered pictures included: a stream of which nearly none
        // passes the one before has no clock. The Ogg reader times the packets of a page back from its granule, so
        // those of a stream whose pages all state 0 rise within each page and fall back at the next: where a page
        // holds more than a tenth of the packets watched, the pages' granules tell instead (see untimed()).
        track.stalled =
            (type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) &&
            (track.untimed || (track.packets >= kFewestPackets && track.stuck * 10 >= (track.packets - 1) * 9));
        _any = _any || track.stalled;
        // An Ogg skeleton states where each stream starts, and where the pages' own granules are damaged the reader
        // gives that time to the stream's first picture alone: a first picture said to be shown after every one
        // that follows it takes its place in order among them (a skeleton's start of 0.48 s had the first picture
        // shown 12 pictures late and every picture found 0.48 s late: a cut of 1-3 s held pictures 13-62).
        track.loneOpening = track.stalled && type == AVMEDIA_TYPE_VIDEO && track.opening != AV_NOPTS_VALUE &&
                            track.packets >= 2 && track.opening > track.later;
    }
    return _any;
}

bool StalledClock::decideFromIndex(const AVFormatContext& context) {
    reset(context.nb_streams);
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        AVStream* stream = context.streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        const int count = avformat_index_get_entries_count(stream);
        if ((type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) || count < kFewestPackets)
            continue;
        // A fragmented file's samples stand still within each fragment, whose own start time steps on: nearly
        // none passes the one before.
        int stuck = 0;
        for (int n = 1; n < count; ++n)
            stuck +=
                avformat_index_get_entry(stream, n)->timestamp <= avformat_index_get_entry(stream, n - 1)->timestamp;
        const bool still = stuck * 10 >= (count - 1) * 9 || uncountedSamples(*stream) || overlongSteps(*stream);
        _tracks[i].stalled = still;
        _any = _any || still;
    }
    return _any;
}

bool StalledClock::uncountedSamples(const AVStream& stream) {
    const AVCodecParameters& par = *stream.codecpar;
    const int count = avformat_index_get_entries_count(&stream);
    const bool pcm = par.codec_id >= AV_CODEC_ID_PCM_S16LE && par.codec_id < AV_CODEC_ID_ADPCM_IMA_QT;
    // A reader may leave the block of one sample of each channel unstated.
    const int block =
        par.block_align > 0 ? par.block_align : av_get_bits_per_sample(par.codec_id) * par.ch_layout.nb_channels / 8;
    if (!pcm || block <= 0 || par.sample_rate <= 0 || count < kFewestPackets ||
        av_cmp_q(stream.time_base, AVRational{1, par.sample_rate}) != 0)
        return false;
    int64_t samples = 0;
    for (int n = 0; n < count; ++n)
        samples += avformat_index_get_entry(const_cast<AVStream*>(&stream), n)->size / block;
    const AVIndexEntry* first = avformat_index_get_entry(const_cast<AVStream*>(&stream), 0);
    const AVIndexEntry* last = avformat_index_get_entry(const_cast<AVStream*>(&stream), count - 1);
    const int64_t span = last->timestamp + last->size / block - first->timestamp;
    return std::max(span, samples) > 2 * std::min(span, samples) && std::abs(span - samples) > par.sample_rate / 2;
}

bool StalledClock::overlongSteps(const AVStream& stream) {
    AVStream* s = const_cast<AVStream*>(&stream);
    const int count = avformat_index_get_entries_count(s);
    if (count < kFewestPackets || stream.duration <= 0 || stream.time_base.num <= 0)
        return false;
    const int64_t span = avformat_index_get_entry(s, count - 1)->timestamp - avformat_index_get_entry(s, 0)->timestamp;
    const int64_t spanUs = av_rescale_q(span, stream.time_base, AV_TIME_BASE_Q);
    const int64_t statedUs = av_rescale_q(stream.duration, stream.time_base, AV_TIME_BASE_Q);
    return spanUs > kOverlongStepsFactor * statedUs && spanUs > statedUs + kOverlongStepsUs;
}

void StalledClock::settleRates(AVFormatContext& context) const {
    for (unsigned i = 0; i < _tracks.size() && i < context.nb_streams; ++i) {
        AVStream& stream = *context.streams[i];
        if (!_tracks[i].stalled || stream.codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        const AVRational rate = pictureRate(stream);
        if (rate.num > 0)
            stream.r_frame_rate = stream.avg_frame_rate = rate;
    }
}

bool StalledClock::stalled(int stream) const {
    return stream >= 0 && stream < static_cast<int>(_tracks.size()) && _tracks[stream].stalled;
}

void StalledClock::restart() {
    for (Track& track : _tracks)
        track.count = 0;
}

AVRational StalledClock::pictureRate(const AVStream& stream) {
    // The pictures a track's header counts over the length it states: the rate the reader measured came from the
    // stalled timestamps themselves.
    if (stream.nb_frames > 0 && stream.duration > 0 && stream.time_base.num > 0) {
        AVRational rate{0, 1};
        av_reduce(&rate.num, &rate.den, stream.nb_frames * stream.time_base.den, stream.duration * stream.time_base.num,
                  60000);
        if (rate.num > 0 && rate.den > 0 && av_q2d(rate) <= StreamRecords::kMostFramesASecond)
            return rate;
    }
    // The least rate measured from the stalled timestamps themselves is no rate; an average the reader took from
    // elsewhere (the codec's own timing) is.
    const AVRational average = stream.avg_frame_rate;
    if (average.num > 0 && average.den > 0 && av_q2d(average) <= StreamRecords::kMostFramesASecond)
        return average;
    return StreamRecords::frameRate(&stream);
}

int StalledClock::packetSamples(const AVStream& stream, const AVPacket& packet, int64_t samplesBefore) {
    const AVCodecParameters& par = *stream.codecpar;
    // PCM and codecs of one frame length say it from the packet's size; ALAC states its frames' length in its
    // setup (the 'alac' box kept whole: size, name, version, then the length), the last frame alone shorter.
    int samples = av_get_audio_frame_duration2(const_cast<AVCodecParameters*>(&par), packet.size);
    if (samples <= 0 && par.codec_id == AV_CODEC_ID_ALAC && par.extradata_size >= 16)
        samples = static_cast<int>(AV_RB32(par.extradata + 12));
    if (samples <= 0 || samples > par.sample_rate)
        return 0;
    // The track's stated length (its media header's, whole where only its steps are damaged) ends its last frame.
    if (stream.duration > 0) {
        const int64_t left =
            av_rescale_q(stream.duration, stream.time_base, AVRational{1, par.sample_rate}) - samplesBefore;
        if (left > 0 && left < samples)
            samples = static_cast<int>(left);
    }
    return samples;
}

void StalledClock::stamp(const AVStream& stream, AVPacket& packet, int samplesPerPacket) {
    if (!stalled(packet.stream_index))
        return;
    Track& track = _tracks[packet.stream_index];
    const int64_t time = packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts;
    // Sound may start before 0 (an encoder's priming, dropped when decoded); the first picture is shown, from 0 on
    // (an Ogg page of granule 0 times its pictures back from 0).
    if (track.first == AV_NOPTS_VALUE)
        track.first =
            time == AV_NOPTS_VALUE || (time < 0 && stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO) ? 0 : time;
    // A picture shown after it is decoded (reordered) keeps that distance.
    const int64_t shownAfter =
        packet.pts != AV_NOPTS_VALUE && packet.dts != AV_NOPTS_VALUE && !(track.loneOpening && track.count == 0)
            ? packet.pts - packet.dts
            : 0;
    const AVRational base = stream.time_base;
    const AVCodecParameters& par = *stream.codecpar;
    const AVRational rate = par.codec_type == AVMEDIA_TYPE_VIDEO ? pictureRate(stream) : AVRational{0, 1};
    // A stalled track's packet durations are no better than its times (an MP4 reader gives its last packet the
    // whole track's length): the packet's own samples count where they can be told.
    if (par.codec_type == AVMEDIA_TYPE_AUDIO && samplesPerPacket <= 0)
        samplesPerPacket = packetSamples(stream, packet, track.count);
    int64_t at = AV_NOPTS_VALUE;
    if (rate.num > 0) {
        // Counted in pictures, so that a rate whose frame is no whole number of ticks does not drift.
        at = track.first + av_rescale_q(track.count, av_inv_q(rate), base);
        packet.duration = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(rate), base));
        ++track.count;
    } else if (par.codec_type == AVMEDIA_TYPE_AUDIO && samplesPerPacket > 0 && par.sample_rate > 0) {
        const AVRational sample{1, par.sample_rate};
        at = track.first + av_rescale_q(track.count, sample, base);
        track.count += samplesPerPacket;
        packet.duration = av_rescale_q(track.count, sample, base) - (at - track.first);
    } else if (packet.duration > 0) {
        at = track.first + track.count;
        track.count += packet.duration;
    }
    if (at == AV_NOPTS_VALUE)
        return;
    packet.dts = at;
    packet.pts = at + shownAfter;
    // An MP4 reader marks a packet before the track's start (by the times it read) as one to decode and drop: only
    // what ends before 0 (an encoder's priming) is.
    if (packet.pts + packet.duration <= 0)
        packet.flags |= AV_PKT_FLAG_DISCARD;
    else
        packet.flags &= ~AV_PKT_FLAG_DISCARD;
}

} // namespace mediacore
