/*
 * Chooses the pixel format that keeps a source's transparency through an encode. It returns
 * AV_PIX_FMT_NONE unless the source has alpha, the encoder lists formats, and a VP8 or VP9 encode
 * goes into Matroska or WebM. Otherwise FFmpeg picks, from the encoder's alpha formats, the one
 * nearest the source.
 */
#include "AlphaPixelFormat.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <string>
#include <vector>

namespace mediacore {

bool AlphaPixelFormat::hasAlpha(AVPixelFormat format) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    return descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA);
}

AVPixelFormat AlphaPixelFormat::choose(const AVCodec* encoder, AVPixelFormat source, const AVOutputFormat* container) {
    if (!encoder || !encoder->pix_fmts || !hasAlpha(source))
        return AV_PIX_FMT_NONE;
    // libvpx hands the alpha plane beside each picture, which only Matroska's writer (WebM's too) stores.
    if (encoder->id == AV_CODEC_ID_VP8 || encoder->id == AV_CODEC_ID_VP9) {
        const std::string name = container ? container->name : "";
        if (name != "matroska" && name != "webm")
            return AV_PIX_FMT_NONE;
    }
    std::vector<AVPixelFormat> withAlpha;
    for (const AVPixelFormat* p = encoder->pix_fmts; *p != AV_PIX_FMT_NONE; ++p)
        if (hasAlpha(*p))
            withAlpha.push_back(*p);
    if (withAlpha.empty())
        return AV_PIX_FMT_NONE;
    // avcodec_find_best_pix_fmt_of_list reads the list up to an AV_PIX_FMT_NONE, so the list must
    // end with one.
    withAlpha.push_back(AV_PIX_FMT_NONE);
    return avcodec_find_best_pix_fmt_of_list(withAlpha.data(), source, 1, nullptr);
}

} // namespace mediacore
