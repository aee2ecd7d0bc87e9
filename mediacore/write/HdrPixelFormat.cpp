/*
 * Picks a pixel format of 10 bits or more for an encode, or AV_PIX_FMT_NONE. choose() keeps a
 * chosen format that is already deep. Otherwise it keeps only the encoder's deep formats that have
 * three components, no alpha and no RGB, and takes the source's format from among them or else the
 * nearest one by FFmpeg's loss ranking.
 */
#include "HdrPixelFormat.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <vector>

namespace mediacore {

namespace {
bool holdsHdr(AVCodecID codec) {
    static const AVCodecID codecs[] = {AV_CODEC_ID_HEVC,   AV_CODEC_ID_VP9,  AV_CODEC_ID_AV1,
                                       AV_CODEC_ID_PRORES, AV_CODEC_ID_FFV1, AV_CODEC_ID_DNXHD};
    return std::find(std::begin(codecs), std::end(codecs), codec) != std::end(codecs);
}
} // namespace

bool HdrPixelFormat::deep(AVPixelFormat format) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    // Float formats give false even at 16 or 32 bits, and so does a format without a descriptor.
    return descriptor && descriptor->comp[0].depth >= 10 && !(descriptor->flags & AV_PIX_FMT_FLAG_FLOAT);
}

AVPixelFormat HdrPixelFormat::choose(const AVCodec* encoder, AVPixelFormat source, AVPixelFormat chosen) {
    if (!encoder)
        return AV_PIX_FMT_NONE;
    // A deep chosen format is returned before the codec is checked, so it is kept even for a codec
    // outside the list.
    if (deep(chosen))
        return chosen;
    // An encoder that lists no pixel formats gives no deep choice.
    if (!holdsHdr(encoder->id) || !encoder->pix_fmts)
        return AV_PIX_FMT_NONE;
    // The encoder's deep formats without alpha and in the colour model of the source (YUV), nearest the source's.
    std::vector<AVPixelFormat> deepFormats;
    for (const AVPixelFormat* p = encoder->pix_fmts; *p != AV_PIX_FMT_NONE; ++p) {
        const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(*p);
        if (deep(*p) && !(descriptor->flags & (AV_PIX_FMT_FLAG_ALPHA | AV_PIX_FMT_FLAG_RGB)) &&
            descriptor->nb_components == 3)
            deepFormats.push_back(*p);
    }
    if (deepFormats.empty())
        return AV_PIX_FMT_NONE;
    if (std::find(deepFormats.begin(), deepFormats.end(), source) != deepFormats.end())
        return source;
    // avcodec_find_best_pix_fmt_of_list reads the list up to AV_PIX_FMT_NONE, so the terminator
    // must be appended.
    deepFormats.push_back(AV_PIX_FMT_NONE);
    return avcodec_find_best_pix_fmt_of_list(deepFormats.data(), source, 0, nullptr);
}

} // namespace mediacore
