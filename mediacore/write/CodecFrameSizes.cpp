/*
 * Decides whether a video codec takes a frame size and pixel aspect, and from that which codec an
 * output container gets. usualCodecFor tries the container's default video codec, then H.264, then
 * MPEG-4 Part 2. holds asks the same question for an output path, and lets through paths that name
 * no video container.
 */
#include "CodecFrameSizes.h"

#include "CodecCatalog.h"

extern "C" {
#include <libavcodec/dv_profile.h>
}

#include <algorithm>
#include <iterator>

namespace mediacore {

namespace {
struct Size {
    int width;
    int height;
};

bool listed(const Size* begin, const Size* end, int width, int height) {
    return std::any_of(begin, end, [&](const Size& s) { return s.width == width && s.height == height; });
}
} // namespace

bool CodecFrameSizes::takes(AVCodecID id, int width, int height) {
    if (width <= 0 || height <= 0)
        return false;
    switch (id) {
    case AV_CODEC_ID_DVVIDEO: {
        // A DV profile is known by its size and chroma layout: any layout the encoder writes will do.
        const AVCodec* encoder = avcodec_find_encoder(id);
        if (!encoder || !encoder->pix_fmts)
            return false;
        // A size passes when it matches a DV profile for any of the encoder's pixel formats.
        for (const AVPixelFormat* format = encoder->pix_fmts; *format != AV_PIX_FMT_NONE; ++format)
            if (av_dv_codec_profile(width, height, *format))
                return true;
        return false;
    }
    case AV_CODEC_ID_H263: {
        static const Size sizes[] = {{128, 96}, {176, 144}, {352, 288}, {704, 576}, {1408, 1152}};
        return listed(std::begin(sizes), std::end(sizes), width, height);
    }
    case AV_CODEC_ID_H261: {
        static const Size sizes[] = {{176, 144}, {352, 288}};
        return listed(std::begin(sizes), std::end(sizes), width, height);
    }
    default:
        // Codecs not listed here take any positive size.
        return true;
    }
}

bool CodecFrameSizes::statesPixelAspect(AVCodecID id, int width, int height, AVRational aspect) {
    if (id != AV_CODEC_ID_MPEG2VIDEO || aspect.num <= 0 || aspect.den <= 0 || width <= 0 || height <= 0)
        return true;
    if (av_cmp_q(aspect, AVRational{1, 1}) == 0)
        return true;
    // MPEG-2 states only a display aspect, so a non-square pixel passes only if the frame then
    // shows at 4:3, 16:9 or 2.21:1. For example, 720x576 at 16:15 gives 16*720 / (15*576) =
    // 11520/8640 = 4/3.
    const AVRational shown = av_mul_q(aspect, AVRational{width, height});
    for (const AVRational stated : {AVRational{4, 3}, AVRational{16, 9}, AVRational{221, 100}})
        if (av_cmp_q(shown, stated) == 0)
            return true;
    return false;
}

AVCodecID CodecFrameSizes::usualCodecFor(const AVOutputFormat* container, int width, int height, AVRational aspect) {
    const AVCodecID usual = CodecCatalog::defaultCodec(container, AVMEDIA_TYPE_VIDEO);
    if (usual != AV_CODEC_ID_NONE && takes(usual, width, height) && statesPixelAspect(usual, width, height, aspect) &&
        CodecCatalog::encoderFor(usual))
        return usual;
    // When the default codec cannot take this size or aspect, or has no encoder, the first of
    // these that the container accepts and that has an encoder is used.
    for (const AVCodecID other : {AV_CODEC_ID_H264, AV_CODEC_ID_MPEG4}) {
        if (CodecCatalog::accepts(container, other) && CodecCatalog::encoderFor(other))
            return other;
    }
    return AV_CODEC_ID_NONE;
}

bool CodecFrameSizes::holds(const std::string& path, int width, int height) {
    const AVOutputFormat* container = CodecCatalog::containerFor(path);
    // Unknown containers, audio-only extensions and containers with no usual video codec are never
    // refused here.
    if (!container || CodecCatalog::isAudioOnly(path) ||
        CodecCatalog::defaultCodec(container, AVMEDIA_TYPE_VIDEO) == AV_CODEC_ID_NONE)
        return true;
    return usualCodecFor(container, width, height) != AV_CODEC_ID_NONE;
}

} // namespace mediacore
