#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <string>

namespace mediacore {

// Frame sizes of codecs that know a few only: DV (its profiles: 720x576, 720x480, 960x720, 1280x1080, ...), H.263
// (128x96, 176x144, 352x288, 704x576, 1408x1152) and H.261 (176x144, 352x288). Their encoders refuse to open at any
// other size, so a cropped or turned picture cannot keep such a codec: it takes the container's usual codec, else
// the first of H.264 and MPEG-4 part 2 the container holds. A container that holds none of these (.dv holds DV
// only) cannot hold the picture at all.
class CodecFrameSizes {
public:
    // Whether a codec's encoder takes pictures of this size (codecs without a list of sizes take any).
    static bool takes(AVCodecID id, int width, int height);
    // Whether a codec's pictures of this size can state pixels of `aspect`. MPEG-2 states square pixels, or the
    // whole picture's shape as 4:3, 16:9 or 2.21:1 only: a crop of 4:3 pixels 1440x1048 would be shown as one of
    // these, its pixels stretched (the decoders here heed a display size only of the picture's own shape). Other
    // codecs count as stating any aspect (MPEG-1's table of pixel shapes is left to its encoder, as before).
    static bool statesPixelAspect(AVCodecID id, int width, int height, AVRational aspect);
    // The codec a picture of this size takes in a container when the source's codec is not kept: the container's
    // usual video codec when it takes the size (and states `aspect`, when given), else H.264 or MPEG-4 part 2 where
    // the container holds it and an encoder is here; AV_CODEC_ID_NONE when the container holds no codec that takes
    // the size.
    static AVCodecID usualCodecFor(const AVOutputFormat* container, int width, int height,
                                   AVRational aspect = AVRational{0, 1});
    // Whether the container an output path's extension names can hold a picture of this size (unknown containers
    // and audio-only ones are left to the job to judge: true).
    static bool holds(const std::string& path, int width, int height);
};

} // namespace mediacore
