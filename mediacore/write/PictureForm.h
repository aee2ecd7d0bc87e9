#pragma once

extern "C" {
#include <libavcodec/codec_par.h>
#include <libavutil/mastering_display_metadata.h>
#include <libavutil/pixfmt.h>
}

#include <optional>

namespace mediacore {

// How stored pixels are to be read beyond their size and format: their colour description and, for interlaced
// pictures, which field comes first. What pictures encoded in a source's place carry over from it.
struct PictureForm {
    AVColorRange colorRange = AVCOL_RANGE_UNSPECIFIED;
    AVColorPrimaries colorPrimaries = AVCOL_PRI_UNSPECIFIED;
    AVColorTransferCharacteristic colorTransfer = AVCOL_TRC_UNSPECIFIED;
    AVColorSpace colorSpace = AVCOL_SPC_UNSPECIFIED;
    AVChromaLocation chromaLocation = AVCHROMA_LOC_UNSPECIFIED;
    // Unknown or progressive: the pictures are encoded as whole frames.
    AVFieldOrder fieldOrder = AV_FIELD_UNKNOWN;
    // The source's codec tag (HEVC's hvc1), for a container that takes it for the codec.
    unsigned codecTag = 0;
    // HDR pictures written HDR: the mastering display and the light level they were made for, stated beside the
    // pictures (HEVC's messages) and for the stream (the container's).
    std::optional<AVMasteringDisplayMetadata> mastering;
    std::optional<AVContentLightMetadata> lightLevel;

    bool interlaced() const { return fieldOrder != AV_FIELD_UNKNOWN && fieldOrder != AV_FIELD_PROGRESSIVE; }

    // The colour description and tag of `par`, with its field order when `withFields`.
    static PictureForm of(const AVCodecParameters* par, bool withFields) {
        PictureForm form;
        form.colorRange = par->color_range;
        form.colorPrimaries = par->color_primaries;
        form.colorTransfer = par->color_trc;
        form.colorSpace = par->color_space;
        form.chromaLocation = par->chroma_location;
        form.codecTag = par->codec_tag;
        if (withFields)
            form.fieldOrder = par->field_order;
        return form;
    }
};

} // namespace mediacore
