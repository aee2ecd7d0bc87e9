#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace mediacore {

// The pixel format an encode writes a source's alpha plane in. Where the source's pictures carry alpha and the
// encoder takes a format with it (ProRes 4444, VP8/VP9 into Matroska or WebM, FFV1, PNG, QuickTime Animation...),
// the picture keeps its transparency: the encoder's alpha format nearest the source's. AV_PIX_FMT_NONE where the
// source has none, or the encoder or container cannot keep it; the picture is then written as it shows opaque.
class AlphaPixelFormat {
public:
    static bool hasAlpha(AVPixelFormat format);
    static AVPixelFormat choose(const AVCodec* encoder, AVPixelFormat source, const AVOutputFormat* container);
};

} // namespace mediacore
