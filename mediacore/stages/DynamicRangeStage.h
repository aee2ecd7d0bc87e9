#pragma once

#include "ColourKind.h"
#include "FilterGraphPlan.h"
#include "VideoFrameFormat.h"

#include <vector>

namespace mediacore {

// Pictures shown or written in another kind of colours than their source's (ColourKind). An HDR picture (PQ or HLG)
// where the output is standard (an 8-bit codec, the preview, still frames) is tone-mapped to BT.709: turned into
// linear light (1.0 = 100 cd/m2), its BT.2020 primaries into BT.709, its highlights rolled off (Möbius: linear up
// to about 30 % of 100 cd/m2, so a 100 cd/m2 grey stays a light grey and brighter light stays brighter up to the
// picture's peak, which the tone mapper reads off the frames' mastering and light-level data), and stored in
// BT.709 at 8 bits. A standard picture where the output is HDR (a join whose output keeps another clip's HDR) is
// placed into BT.2020 with its white at 203 cd/m2, the level HDR productions give standard white. PQ and HLG are
// turned into each other through their light. Pictures of the output's own kind pass untouched: the stage costs
// nothing where the source is not HDR and the output is not either.
//
// It comes first, before any edit, so the edits (colour, effects, watermarks) are drawn in the output's colours, as
// the preview shows them. It ends on a pixel format of its own: the sink's first where that is one the conversion
// writes at the output's depth, else the source's chroma layout at 8 bits (standard) or 10 bits (HDR).
class DynamicRangeStage {
public:
    // Whether pictures of `source` sent to a consumer of `target`'s colours are converted.
    static bool converts(const VideoFrameFormat& source, ColourKind target);
    // `targets`: the formats the sink takes, best first; empty: any.
    static void append(FilterGraphPlan& plan, const VideoFrameFormat& source, ColourKind target,
                       const std::vector<AVPixelFormat>& targets);
    // The pixel format the conversion ends on.
    static AVPixelFormat outputFormat(const VideoFrameFormat& source, ColourKind target,
                                      const std::vector<AVPixelFormat>& targets);
};

} // namespace mediacore
