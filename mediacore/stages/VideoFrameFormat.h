#pragma once

extern "C" {
#include <libavcodec/codec_par.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
}

#include <cstdint>

namespace mediacore {

// What a chain of video filters is fed: the decoded frames' shape and clock.
struct VideoFrameFormat {
    int width = 0;
    int height = 0;
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
    AVRational timeBase{1, 25};    // of the frames' pts
    AVRational sampleAspect{1, 1}; // 0/1 is read as square
    AVRational frameRate{0, 1};    // average rate, 0/1 when unknown
    int rotation = 0;              // clockwise display rotation stored with the stream: 0, 90, 180 or 270
    bool mirrored = false;         // the stream's display matrix also mirrors left to right, after the rotation
    // How the pixels' values are read as colours (the frames' tags, else the stream's): a PQ or HLG transfer marks
    // an HDR picture (ColourKind).
    AVColorTransferCharacteristic colorTransfer = AVCOL_TRC_UNSPECIFIED;
    AVColorPrimaries colorPrimaries = AVCOL_PRI_UNSPECIFIED;
    AVColorSpace colorSpace = AVCOL_SPC_UNSPECIFIED;
    AVColorRange colorRange = AVCOL_RANGE_UNSPECIFIED;

    // The colour tags of `frame`, each one it leaves unspecified taken from `stream` (when given).
    void takeColours(const AVFrame& frame, const AVCodecParameters* stream = nullptr) {
        colorTransfer = frame.color_trc != AVCOL_TRC_UNSPECIFIED || !stream ? frame.color_trc : stream->color_trc;
        colorPrimaries =
            frame.color_primaries != AVCOL_PRI_UNSPECIFIED || !stream ? frame.color_primaries : stream->color_primaries;
        colorSpace = frame.colorspace != AVCOL_SPC_UNSPECIFIED || !stream ? frame.colorspace : stream->color_space;
        colorRange = frame.color_range != AVCOL_RANGE_UNSPECIFIED || !stream ? frame.color_range : stream->color_range;
    }
    // The stream's colour tags.
    void takeColours(const AVCodecParameters& stream) {
        colorTransfer = stream.color_trc;
        colorPrimaries = stream.color_primaries;
        colorSpace = stream.color_space;
        colorRange = stream.color_range;
    }
};

} // namespace mediacore
