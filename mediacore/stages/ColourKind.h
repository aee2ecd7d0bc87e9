#pragma once

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace mediacore {

// What range of light a picture's code values stand for, told by its transfer characteristic: standard (BT.709 and
// its kin, or untagged), or high dynamic range by the perceptual quantiser (SMPTE ST 2084, HDR10) or by hybrid
// log-gamma (ARIB STD-B67).
enum class ColourKind { Standard, Pq, Hlg };

inline ColourKind colourKindOf(AVColorTransferCharacteristic transfer) {
    switch (transfer) {
    case AVCOL_TRC_SMPTE2084:
        return ColourKind::Pq;
    case AVCOL_TRC_ARIB_STD_B67:
        return ColourKind::Hlg;
    default:
        return ColourKind::Standard;
    }
}

inline AVColorTransferCharacteristic transferOf(ColourKind kind) {
    switch (kind) {
    case ColourKind::Pq:
        return AVCOL_TRC_SMPTE2084;
    case ColourKind::Hlg:
        return AVCOL_TRC_ARIB_STD_B67;
    default:
        return AVCOL_TRC_BT709;
    }
}

} // namespace mediacore
