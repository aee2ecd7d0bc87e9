/*
 * Cuts a packet of lossless sound down to part of its samples. cut() decodes the packet on its
 * own, copies the kept samples into a new frame, encodes them with a fresh encoder into exactly
 * one packet, and puts that packet's data in place of the old. The decoder opens on first use and
 * is reused for later packets, while each encode builds a new encoder. samplesIn() reuses the same
 * decoding to count a packet's samples, and encodes() tells which codecs can be handled this way.
 */
#include "LosslessEdgeCoder.h"

#include "base/EngineLog.h"

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace mediacore {

namespace {
// The two codes that end a receive loop normally: the encoder is drained, or it has nothing more
// to give.
bool wanted(int rc) {
    return rc == AVERROR(EAGAIN) || rc == AVERROR_EOF;
}
} // namespace

// Only these four codecs, and only when the library has both their encoder and their decoder.
bool LosslessEdgeCoder::encodes(AVCodecID codec) {
    switch (codec) {
    case AV_CODEC_ID_FLAC:
    case AV_CODEC_ID_ALAC:
    case AV_CODEC_ID_WAVPACK:
    case AV_CODEC_ID_TTA:
        return avcodec_find_encoder(codec) != nullptr && avcodec_find_decoder(codec) != nullptr;
    default:
        return false;
    }
}

LosslessEdgeCoder::LosslessEdgeCoder(const AVCodecParameters* parameters) : _parameters(avcodec_parameters_alloc()) {
    // A failed copy leaves _parameters null; every later openDecoder() then fails with ENOMEM.
    if (_parameters && avcodec_parameters_copy(_parameters.get(), parameters) < 0)
        _parameters.reset();
}

int LosslessEdgeCoder::openDecoder() {
    if (_decoder)
        return 0;
    if (!_parameters)
        return AVERROR(ENOMEM);
    const AVCodec* codec = avcodec_find_decoder(_parameters->codec_id);
    if (!codec)
        return AVERROR_DECODER_NOT_FOUND;
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context)
        return AVERROR(ENOMEM);
    int rc = avcodec_parameters_to_context(context.get(), _parameters.get());
    if (rc < 0)
        return rc;
    // One thread, so that the frame comes back from the packet just sent; decode() takes a missing
    // frame as broken data.
    context->thread_count = 1;
    if ((rc = avcodec_open2(context.get(), codec, nullptr)) < 0)
        return rc;
    _decoder = std::move(context);
    return 0;
}

int LosslessEdgeCoder::decode(const AVPacket* packet, AVFrame* frame) {
    // Each packet stands alone: the decoder starts afresh for it.
    avcodec_flush_buffers(_decoder.get());
    int rc = avcodec_send_packet(_decoder.get(), packet);
    if (rc < 0)
        return rc;
    rc = avcodec_receive_frame(_decoder.get(), frame);
    // A packet that gives no frame counts as invalid data.
    return rc == AVERROR(EAGAIN) ? AVERROR_INVALIDDATA : rc;
}

int LosslessEdgeCoder::encode(const AVFrame& decoded, int skip, int keep, AVPacket* encoded) {
    const AVCodec* codec = avcodec_find_encoder(_parameters->codec_id);
    if (!codec)
        return AVERROR_ENCODER_NOT_FOUND;
    // The encoder's own frame length where the samples fit in it (ALAC takes no other); else a frame of exactly
    // the samples, for the encoders that take one.
    int frameSize = 0;
    CodecContextPtr context;
    // The first attempt lets the encoder choose its frame size. If that size cannot hold keep
    // samples, the second attempt asks for exactly keep, and a second refusal fails with EINVAL.
    // For example, keep 5000 with a chosen 4096 retries with 5000.
    for (int attempt = 0; attempt < 2; ++attempt) {
        context.reset(avcodec_alloc_context3(codec));
        if (!context)
            return AVERROR(ENOMEM);
        context->sample_fmt = static_cast<AVSampleFormat>(decoded.format);
        context->sample_rate = decoded.sample_rate;
        if (int rc = av_channel_layout_copy(&context->ch_layout, &decoded.ch_layout); rc < 0)
            return rc;
        // The decoder's bit depth, when it reports one, otherwise the stream's, so that samples
        // stored in a wider format keep their real depth.
        context->bits_per_raw_sample =
            _decoder->bits_per_raw_sample > 0 ? _decoder->bits_per_raw_sample : _parameters->bits_per_raw_sample;
        // One tick per sample.
        context->time_base = AVRational{1, decoded.sample_rate};
        context->frame_size = frameSize;
        context->thread_count = 1;
        if (int rc = avcodec_open2(context.get(), codec, nullptr); rc < 0)
            return rc;
        if (context->frame_size == 0 || context->frame_size >= keep)
            break;
        if (attempt == 1)
            return AVERROR(EINVAL);
        frameSize = keep;
    }
    FramePtr part = makeFrame();
    if (!part)
        return AVERROR(ENOMEM);
    part->format = decoded.format;
    part->sample_rate = decoded.sample_rate;
    part->nb_samples = keep;
    part->pts = 0;
    int rc = av_channel_layout_copy(&part->ch_layout, &decoded.ch_layout);
    if (rc >= 0)
        rc = av_frame_get_buffer(part.get(), 0);
    if (rc < 0)
        return rc;
    // The samples from skip to skip + keep: skip 1000 and keep 3000 take samples 1000 to 3999 of
    // every channel.
    av_samples_copy(part->extended_data, decoded.extended_data, 0, skip, keep, decoded.ch_layout.nb_channels,
                    static_cast<AVSampleFormat>(decoded.format));
    // The null frame drains the encoder, so every packet comes out in the loop below.
    if ((rc = avcodec_send_frame(context.get(), part.get())) < 0 ||
        (rc = avcodec_send_frame(context.get(), nullptr)) < 0)
        return rc;
    // One packet holds the samples; a second would mean the encoder split them, which one packet cannot stand for.
    // FLAC's encoder closes with an empty packet that only restates the stream's set-up.
    int packets = 0;
    PacketPtr packet = makePacket();
    while ((rc = avcodec_receive_packet(context.get(), packet.get())) >= 0) {
        // Only the first non-empty packet is kept; later ones are only counted.
        if (packet->size > 0 && ++packets == 1)
            av_packet_move_ref(encoded, packet.get());
        av_packet_unref(packet.get());
    }
    if (!wanted(rc))
        return rc;
    return packets == 1 ? 0 : AVERROR(EINVAL);
}

int LosslessEdgeCoder::samplesIn(const AVPacket* packet) {
    FramePtr decoded = makeFrame();
    if (!decoded || openDecoder() < 0 || decode(packet, decoded.get()) < 0)
        return 0;
    return decoded->nb_samples;
}

int LosslessEdgeCoder::cut(AVPacket* packet, int skip, int keep) {
    int rc = openDecoder();
    FramePtr decoded = makeFrame();
    PacketPtr encoded = makePacket();
    if (rc >= 0 && (!decoded || !encoded))
        rc = AVERROR(ENOMEM);
    if (rc >= 0)
        rc = decode(packet, decoded.get());
    // The kept span must lie within the decoded samples, and it must not be empty.
    if (rc >= 0 && (skip < 0 || keep <= 0 || skip + keep > decoded->nb_samples))
        rc = AVERROR_INVALIDDATA;
    if (rc >= 0)
        rc = encode(*decoded, skip, keep, encoded.get());
    if (rc < 0)
        return EngineLog::failure("cut a lossless sound packet (copying it whole)", rc,
                                  avcodec_get_name(_parameters ? _parameters->codec_id : AV_CODEC_ID_NONE));
    // Only the data: the encoder's closing side data restates the stream's set-up for these samples alone, which
    // a writer would take for the whole stream's.
    av_buffer_unref(&packet->buf);
    // Ownership of the buffer moves to the packet, and encoded is left with none to free. The
    // packet keeps its timestamps and flags.
    packet->buf = encoded->buf;
    encoded->buf = nullptr;
    packet->data = encoded->data;
    packet->size = encoded->size;
    return 0;
}

} // namespace mediacore
