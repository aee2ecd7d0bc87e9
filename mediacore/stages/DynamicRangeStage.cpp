#include "DynamicRangeStage.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <string>

namespace mediacore {

namespace {
// Light levels in cd/m2: what linear 1.0 stands for when a picture is tone-mapped; where standard white is placed
// in an HDR picture; the light both HDR kinds share when turned into each other (HLG's usual display peak).
constexpr const char* kToneMapWhite = "100";
constexpr const char* kStandardWhiteInHdr = "203";
constexpr const char* kHdrPeak = "1000";

std::string nameOr(const char* name, const char* fallback) {
    return name ? name : fallback;
}

// The source's colour tags as the conversion reads them; what a picture leaves untagged is read as its kind's
// usual (BT.2020 for HDR; BT.709 primaries and the BT.601 matrix, as the preview converts untagged pictures, for
// standard), a standard transfer as BT.709's (601's and 2020's are the same curve).
FilterGraphPlan::Options inputOptions(const VideoFrameFormat& source) {
    const ColourKind kind = colourKindOf(source.colorTransfer);
    const bool hdr = kind != ColourKind::Standard;
    const AVColorPrimaries primaries = source.colorPrimaries != AVCOL_PRI_UNSPECIFIED &&
                                               source.colorPrimaries != AVCOL_PRI_RESERVED &&
                                               source.colorPrimaries != AVCOL_PRI_RESERVED0
                                           ? source.colorPrimaries
                                           : (hdr ? AVCOL_PRI_BT2020 : AVCOL_PRI_BT709);
    AVColorSpace matrix = source.colorSpace;
    if (matrix == AVCOL_SPC_UNSPECIFIED || matrix == AVCOL_SPC_RESERVED || matrix == AVCOL_SPC_RGB)
        matrix = hdr ? AVCOL_SPC_BT2020_NCL : AVCOL_SPC_SMPTE170M;
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(source.pixelFormat);
    const bool fullFormat = descriptor && std::string(descriptor->name).rfind("yuvj", 0) == 0;
    const AVColorRange range = source.colorRange != AVCOL_RANGE_UNSPECIFIED
                                   ? source.colorRange
                                   : (fullFormat ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG);
    return {{"tin", hdr ? nameOr(av_color_transfer_name(source.colorTransfer), "bt709") : "bt709"},
            {"pin", nameOr(av_color_primaries_name(primaries), "bt709")},
            {"min", nameOr(av_color_space_name(matrix), "bt709")},
            {"rin", nameOr(av_color_range_name(range), "tv")}};
}

// Formats the conversion writes itself: planar, three components each in a plane of its own, integer samples.
bool writable(AVPixelFormat format) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    return d && d->nb_components == 3 && (d->flags & AV_PIX_FMT_FLAG_PLANAR) &&
           !(d->flags & (AV_PIX_FMT_FLAG_FLOAT | AV_PIX_FMT_FLAG_BE | AV_PIX_FMT_FLAG_PAL)) &&
           d->comp[0].plane != d->comp[1].plane && d->comp[1].plane != d->comp[2].plane;
}

int depthOf(AVPixelFormat format) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    return d ? d->comp[0].depth : 0;
}

bool jpegFormat(AVPixelFormat format) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    return d && std::string(d->name).rfind("yuvj", 0) == 0;
}

bool fullRangeFormat(AVPixelFormat format) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    return d && ((d->flags & AV_PIX_FMT_FLAG_RGB) || jpegFormat(format));
}
} // namespace

bool DynamicRangeStage::converts(const VideoFrameFormat& source, ColourKind target) {
    return colourKindOf(source.colorTransfer) != target;
}

AVPixelFormat DynamicRangeStage::outputFormat(const VideoFrameFormat& source, ColourKind target,
                                              const std::vector<AVPixelFormat>& targets) {
    const bool hdr = target != ColourKind::Standard;
    if (!targets.empty() && writable(targets[0]) && (hdr ? depthOf(targets[0]) >= 10 : depthOf(targets[0]) == 8))
        return targets[0];
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(source.pixelFormat);
    const int chromaWidth = d ? d->log2_chroma_w : 1, chromaHeight = d ? d->log2_chroma_h : 1;
    if (chromaWidth == 0 && chromaHeight == 0)
        return hdr ? AV_PIX_FMT_YUV444P10 : AV_PIX_FMT_YUV444P;
    if (chromaWidth == 1 && chromaHeight == 0)
        return hdr ? AV_PIX_FMT_YUV422P10 : AV_PIX_FMT_YUV422P;
    return hdr ? AV_PIX_FMT_YUV420P10 : AV_PIX_FMT_YUV420P;
}

void DynamicRangeStage::append(FilterGraphPlan& plan, const VideoFrameFormat& source, ColourKind target,
                               const std::vector<AVPixelFormat>& targets) {
    if (!converts(source, target))
        return;
    const AVPixelFormat output = outputFormat(source, target, targets);
    const std::string outputName = nameOr(av_get_pix_fmt_name(output), "yuv420p");
    FilterGraphPlan::Options in = inputOptions(source);
    if (target == ColourKind::Standard) {
        in.push_back({"t", "linear"});
        in.push_back({"npl", kToneMapWhite});
        plan.append("zscale", std::move(in));
        plan.append("format", {{"pix_fmts", "gbrpf32le"}});
        plan.append("zscale", {{"p", "bt709"}});
        plan.append("tonemap", {{"tonemap", "mobius"}});
        // JPEG's full-range pictures are read with BT.601's matrix, whatever else a file states.
        const bool full = fullRangeFormat(output);
        plan.append("zscale",
                    {{"t", "bt709"}, {"m", jpegFormat(output) ? "bt470bg" : "bt709"}, {"r", full ? "pc" : "tv"}});
        plan.append("format", {{"pix_fmts", outputName}});
        // A standard picture states no mastering display or light level.
        plan.append("sidedata", {{"mode", "delete"}, {"type", "MASTERING_DISPLAY_METADATA"}});
        plan.append("sidedata", {{"mode", "delete"}, {"type", "CONTENT_LIGHT_LEVEL"}});
        return;
    }
    const bool fromStandard = colourKindOf(source.colorTransfer) == ColourKind::Standard;
    in.push_back({"t", nameOr(av_color_transfer_name(transferOf(target)), "smpte2084")});
    in.push_back({"p", "bt2020"});
    in.push_back({"m", "bt2020nc"});
    in.push_back({"r", "tv"});
    in.push_back({"npl", fromStandard ? kStandardWhiteInHdr : kHdrPeak});
    plan.append("zscale", std::move(in));
    plan.append("format", {{"pix_fmts", outputName}});
}

} // namespace mediacore
