#include "AlphaFlattenStage.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>

namespace mediacore {

namespace {
bool carriesAlpha(AVPixelFormat format) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    return descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA);
}
} // namespace

bool AlphaFlattenStage::flattens(AVPixelFormat source, const std::vector<AVPixelFormat>& targets) {
    return carriesAlpha(source) && !targets.empty() && std::none_of(targets.begin(), targets.end(), carriesAlpha);
}

void AlphaFlattenStage::append(FilterGraphPlan& plan, AVPixelFormat source, const std::vector<AVPixelFormat>& targets) {
    // In place: the alpha plane multiplies the picture's own colour planes (about black: luma's foot in limited
    // range, chroma's middle), whatever format it arrives in.
    if (flattens(source, targets))
        plan.append("premultiply", {{"inplace", "1"}});
}

} // namespace mediacore
