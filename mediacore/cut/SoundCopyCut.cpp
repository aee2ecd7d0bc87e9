#include "SoundCopyCut.h"

#include "write/CodecCatalog.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace mediacore {

namespace {
// The first sample at or after a time (µs on the stream's clock): in half microseconds, so that a time rounded from
// a sample to the nearest µs lies within one unit of it, as the pictures' edges are taken.
int64_t sampleAtOrAfter(int64_t timeUs, int sampleRate) {
    return av_rescale_rnd(2 * timeUs - 1, sampleRate, 2 * AV_TIME_BASE, AV_ROUND_UP);
}

// PCM whose packets are runs of whole sample frames of block_align bytes, interleaved: planar PCM holds each
// channel's run in turn, and DVD, Blu-ray and LXF PCM carry headers.
bool plainPcm(const AVCodecParameters* p) {
    if (p->codec_id < AV_CODEC_ID_PCM_S16LE || p->codec_id >= AV_CODEC_ID_ADPCM_IMA_QT)
        return false;
    switch (p->codec_id) {
    case AV_CODEC_ID_PCM_DVD:
    case AV_CODEC_ID_PCM_BLURAY:
    case AV_CODEC_ID_PCM_LXF:
    case AV_CODEC_ID_PCM_S16BE_PLANAR:
    case AV_CODEC_ID_PCM_S16LE_PLANAR:
    case AV_CODEC_ID_PCM_S24LE_PLANAR:
    case AV_CODEC_ID_PCM_S32LE_PLANAR:
    case AV_CODEC_ID_PCM_S8_PLANAR:
        return false;
    default:
        break;
    }
    const int align = SoundCopyCut::pcmFrameBytes(p);
    // QuickTime's reader leaves the block alignment unset.
    return align > 0 && (p->block_align == align || p->block_align == 0);
}

// The samples each fixed-size block of ADPCM holds, for the kinds whose packets are runs of whole blocks; 0 for
// other sound.
int blockSamples(const AVCodecParameters* p) {
    if ((p->codec_id != AV_CODEC_ID_ADPCM_IMA_WAV && p->codec_id != AV_CODEC_ID_ADPCM_MS) || p->block_align <= 0)
        return 0;
    return std::max(0, av_get_audio_frame_duration2(const_cast<AVCodecParameters*>(p), p->block_align));
}
} // namespace

int SoundCopyCut::pcmFrameBytes(const AVCodecParameters* p) {
    const int bits = av_get_bits_per_sample(p->codec_id);
    const int channels = p->ch_layout.nb_channels;
    return bits > 0 && bits % 8 == 0 && channels > 0 ? channels * bits / 8 : 0;
}

SoundCopyCut::Kind SoundCopyCut::kindOf(const AVCodecParameters* parameters) {
    if (plainPcm(parameters))
        return Kind::Pcm;
    if (blockSamples(parameters) > 0)
        return Kind::Blocks;
    if (LosslessEdgeCoder::encodes(parameters->codec_id))
        return Kind::Lossless;
    return Kind::Frames;
}

bool SoundCopyCut::cuts(const AVOutputFormat* container, const AVCodecParameters* parameters) {
    if (std::strcmp(container->name, "dv") == 0)
        return false;
    return kindOf(parameters) != Kind::Frames || CodecCatalog::hidesLeadingPackets(container) ||
           std::strcmp(container->name, "matroska") == 0 || std::strcmp(container->name, "webm") == 0;
}

SoundCopyCut::SoundCopyCut(const AVStream* stream, int64_t originUs, int64_t startUs, int64_t stopUs)
    : _kind(kindOf(stream->codecpar)), _timeBase(stream->time_base), _sampleRate(stream->codecpar->sample_rate),
      _blockAlign(_kind == Kind::Blocks ? stream->codecpar->block_align : pcmFrameBytes(stream->codecpar)),
      _blockSamples(_kind == Kind::Blocks ? blockSamples(stream->codecpar) : 0), _originUs(originUs) {
    if (_sampleRate <= 0 || _timeBase.num <= 0 || _timeBase.den <= 0) {
        _sampleRate = 0;
        return;
    }
    if (startUs > 0)
        _from = sampleAtOrAfter(startUs + originUs, _sampleRate);
    if (stopUs != INT64_MAX)
        _to = sampleAtOrAfter(stopUs + originUs, _sampleRate);
    if (_kind == Kind::Lossless)
        _lossless = std::make_shared<LosslessEdgeCoder>(stream->codecpar);
    _flac = FlacFramePosition(stream->codecpar);
    if (stream->start_time != AV_NOPTS_VALUE)
        _streamStart = av_rescale_q(stream->start_time, _timeBase, AVRational{1, _sampleRate});
}

void SoundCopyCut::stopAt(int64_t stopUs) {
    if (active())
        _to = stopUs == INT64_MAX ? INT64_MAX : sampleAtOrAfter(stopUs + _originUs, _sampleRate);
}

int64_t SoundCopyCut::ticksOf(int64_t sample) const {
    return av_rescale_q(sample, AVRational{1, _sampleRate}, _timeBase);
}

void SoundCopyCut::place(const AVPacket& packet, int64_t& first, int64_t& count) const {
    const int64_t time = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    first = av_rescale_q(time, _timeBase, AVRational{1, _sampleRate});
    // A clock coarser than the samples rounds each packet's time: within a tick of where the packet before ended,
    // the packet starts there.
    const int64_t tick = std::max<int64_t>(1, av_rescale_q_rnd(1, _timeBase, AVRational{1, _sampleRate}, AV_ROUND_UP));
    if (_next != AV_NOPTS_VALUE && std::abs(first - _next) <= tick)
        first = _next;
    // Its header places a FLAC frame to the sample where it agrees with the clock (a file whose frames were numbered
    // elsewhere, a piece of another, does not).
    if (tick > 1 && _flac.known())
        if (const int64_t at = _flac.firstSample(packet); at >= 0 && std::abs(at + _streamStart - first) <= tick)
            first = at + _streamStart;
    if (_kind == Kind::Pcm)
        count = packet.size / _blockAlign;
    else if (_kind == Kind::Blocks && packet.size % _blockAlign == 0)
        count = int64_t(packet.size / _blockAlign) * _blockSamples;
    else
        count = packet.duration > 0 ? av_rescale_q(packet.duration, _timeBase, AVRational{1, _sampleRate}) : 0;
    // Lossless packets on a coarse clock state their length rounded: until the range's stop is passed they are
    // counted by decoding them (which such codecs do fast), so the ends are cut a whole number of samples apart.
    if (_kind == Kind::Lossless && tick > 1 && _lossless && first < _to)
        if (const int decoded = _lossless->samplesIn(&packet); decoded > 0)
            count = decoded;
}

bool SoundCopyCut::cutPacket(AVPacket* packet, int64_t skip, int64_t keep) {
    if (_kind == Kind::Pcm) {
        packet->data += skip * _blockAlign;
        packet->size = static_cast<int>(keep * _blockAlign);
        return true;
    }
    if (_kind == Kind::Blocks) {
        packet->data += skip / _blockSamples * _blockAlign;
        packet->size = static_cast<int>(keep / _blockSamples * _blockAlign);
        return true;
    }
    return _lossless && _lossless->cut(packet, static_cast<int>(skip), static_cast<int>(keep)) >= 0;
}

int SoundCopyCut::take(AVPacket* packet, Verdict& verdict) {
    verdict = Verdict::Keep;
    if (!active() || (packet->pts == AV_NOPTS_VALUE && packet->dts == AV_NOPTS_VALUE))
        return 0;
    int64_t first = 0, count = 0;
    place(*packet, first, count);
    int64_t end = first + count;
    _next = count > 0 ? end : AV_NOPTS_VALUE;
    if (first >= _to) {
        verdict = Verdict::End;
        return 0;
    }
    bool whole = _kind == Kind::Frames || count == 0 || (_kind == Kind::Blocks && count % _blockSamples != 0);
    if (!whole) {
        // Cut between units: a sample frame of PCM, a block of ADPCM, each the range's where its middle falls in it.
        const int64_t unit = _kind == Kind::Blocks ? _blockSamples : 1, middle = unit / 2;
        if (end - unit + middle < _from) {
            verdict = Verdict::Drop;
            return 0;
        }
        if (first + middle >= _to) {
            verdict = Verdict::End;
            return 0;
        }
        // The units before the first whose middle is at or past the start, and up to the last whose middle is
        // before the stop.
        const auto unitsBefore = [&](int64_t sample) {
            return std::max<int64_t>(0, (sample - first - middle + unit - 1) / unit) * unit;
        };
        const int64_t skip = first < _from ? unitsBefore(_from) : 0;
        const int64_t stop = end > _to ? first + unitsBefore(_to) : end;
        if (stop - first <= skip) {
            // A range within one block's two halves holds none of it.
            verdict = Verdict::Drop;
            return 0;
        }
        if (skip > 0 || stop < end) {
            if (cutPacket(packet, skip, stop - first - skip)) {
                first += skip;
                end = stop;
                const bool timed = packet->dts != AV_NOPTS_VALUE;
                packet->pts = ticksOf(first);
                if (timed)
                    packet->dts = packet->pts;
                packet->duration = ticksOf(end) - packet->pts;
            } else {
                whole = true;
            }
        }
    }
    if (whole) {
        // A frame belongs to the range its middle falls in.
        const int64_t middle = first + count / 2;
        if (middle >= _to) {
            verdict = Verdict::End;
            return 0;
        }
        _longest = std::max(_longest, count);
        if (middle < _from) {
            // The next frame may be the range's first (its middle at or past the start, were it the longest yet):
            // this one primes the decoder for it. Two frames so named both lie before the start.
            verdict = _kind == Kind::Frames && end + _longest / 2 >= _from ? Verdict::Prime : Verdict::Drop;
            return 0;
        }
    }
    _keptEnd = end;
    return 0;
}

int64_t SoundCopyCut::keptEndUs() const {
    if (_keptEnd == AV_NOPTS_VALUE)
        return AV_NOPTS_VALUE;
    return av_rescale_rnd(_keptEnd, AV_TIME_BASE, _sampleRate, AV_ROUND_UP) - _originUs;
}

} // namespace mediacore
