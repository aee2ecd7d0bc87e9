#pragma once

#include "base/FfmpegOwners.h"

namespace mediacore {

// A copied lossless sound packet (FLAC, ALAC, WavPack, TTA) cut at a sample: the packet is decoded, the samples
// kept are encoded again with the stream's own codec, sample format and depth into one packet, which decodes to
// exactly those samples with the stream's set-up. Lossless codecs code each packet on its own, so the packets
// around it are copied as they are.
class LosslessEdgeCoder {
public:
    // Whether FFmpeg encodes the codec again (the lossless codecs whose packets stand alone).
    static bool encodes(AVCodecID codec);

    // The stream's parameters, kept for the decoder opened on the first cut.
    explicit LosslessEdgeCoder(const AVCodecParameters* parameters);

    // The packet's data replaced by its samples [skip, skip + keep) encoded again; its times and length are the
    // caller's. A negative AVERROR (logged) when the packet cannot be so cut: the caller copies it whole.
    int cut(AVPacket* packet, int skip, int keep);
    // How many samples the packet decodes to; 0 when it does not decode.
    int samplesIn(const AVPacket* packet);

private:
    int openDecoder();
    int decode(const AVPacket* packet, AVFrame* frame);
    int encode(const AVFrame& decoded, int skip, int keep, AVPacket* encoded);

    CodecParametersPtr _parameters;
    CodecContextPtr _decoder;
};

} // namespace mediacore
