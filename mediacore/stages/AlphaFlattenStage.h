#pragma once

#include "FilterGraphPlan.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <vector>

namespace mediacore {

// Transparent pictures written where the output holds no alpha. The player shows a picture with its colours
// multiplied by its alpha (premultiplied), drawn on black; an output without an alpha plane gets that same picture:
// colours multiplied by alpha, i.e. laid on black, before the format filter drops the plane. Dropping it alone would
// bare the colours stored under transparent pixels. It comes last, after any scaling, where the player multiplies
// too. An output that holds alpha keeps straight colours and the plane.
class AlphaFlattenStage {
public:
    // Whether pictures of `source` sent to a sink taking `targets` (best first; empty: any) are flattened.
    static bool flattens(AVPixelFormat source, const std::vector<AVPixelFormat>& targets);
    static void append(FilterGraphPlan& plan, AVPixelFormat source, const std::vector<AVPixelFormat>& targets);
};

} // namespace mediacore
