#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace mediacore {

// The pixel format an encode writes an HDR picture (PQ or HLG) in, keeping it HDR: 10 bits or more, in a codec made
// to hold 10-bit HDR (HEVC Main 10, VP9 profile 2, AV1, ProRes, FFV1, DNxHR HQX), or in the source's own codec
// where its encode keeps the source's 10 bits (Keep Original). AV_PIX_FMT_NONE where the output holds no 10-bit
// HDR (H.264 as encoded when named, MPEG-4, VP8, MJPEG): the picture is then tone-mapped and written standard.
class HdrPixelFormat {
public:
    static bool deep(AVPixelFormat format); // 10 bits or more per sample
    // `chosen`: the format the encode would take otherwise (the source's own where it is kept).
    static AVPixelFormat choose(const AVCodec* encoder, AVPixelFormat source, AVPixelFormat chosen);
};

} // namespace mediacore
