/*
 * Opens an image through FileAccess, picks its best video stream and decodes the first frame.
 * probe() reports that frame's size. load() converts the frame with swscale to RGBA at the size
 * asked for, then scales its alpha by the opacity. The two small deleters let unique_ptr free the
 * scaler and the options dictionary on every return path.
 */
#include "ImageLoader.h"

#include "Decoder.h"
#include "base/EngineLog.h"
#include "base/FileAccess.h"

extern "C" {
#include <libavutil/dict.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace mediacore {

namespace {
struct ScalerDeleter {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

struct DictionaryDeleter {
    void operator()(AVDictionary* dictionary) const { av_dict_free(&dictionary); }
};
} // namespace

int ImageLoader::decodeFirst(const std::string& path, FramePtr& decoded) {
    EngineLog::initialise();
    std::error_code ec;
    // The error_code overload keeps a missing path or a directory from throwing. Either case fails
    // with ENOENT.
    if (!std::filesystem::is_regular_file(path, ec))
        return EngineLog::failure("open image", AVERROR(ENOENT), path);
    AVDictionary* options = nullptr;
    AVFormatContext* raw = nullptr;
    int rc = FileAccess::openInput(&raw, path, FileAccess::Kind::Image, &options);
    // Whatever openInput leaves in the dictionary is freed, whether the open worked or not.
    std::unique_ptr<AVDictionary, DictionaryDeleter> unused(options);
    if (rc < 0)
        return EngineLog::failure("open image", rc, path);
    InputContextPtr input(raw);
    if ((rc = avformat_find_stream_info(raw, nullptr)) < 0)
        return EngineLog::failure("read image", rc, path);
    // The result is negative when the file has no video stream at all.
    int stream = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0)
        return EngineLog::failure("open image", AVERROR_INVALIDDATA, "no picture in " + path);
    Decoder decoder;
    if ((rc = decoder.open(raw->streams[stream], 1)) < 0)
        return rc;
    PacketPtr packet = makePacket();
    FramePtr frame = makeFrame();
    bool ended = false;
    // The loop pulls before it reads, so a frame the decoder already holds comes out first. If the
    // pull is still EAGAIN after the end, the image yielded nothing, and that is reported as
    // INVALIDDATA.
    while (true) {
        rc = decoder.pull(frame.get());
        if (rc >= 0)
            break;
        if (rc != AVERROR(EAGAIN) || ended)
            return EngineLog::failure("decode image", rc == AVERROR(EAGAIN) ? AVERROR_INVALIDDATA : rc, path);
        rc = av_read_frame(raw, packet.get());
        // Any read failure, EOF or error, is treated as the end. The null push flushes the
        // decoder, and the next pull either gives the held frame or fails.
        if (rc < 0) {
            ended = true;
            decoder.push(nullptr);
            continue;
        }
        // Packets of other streams are dropped. The push results are not checked; a bad packet
        // shows up later as a failed pull.
        if (packet->stream_index == stream)
            decoder.push(packet.get());
        av_packet_unref(packet.get());
    }
    // A frame that decoded without a positive size is rejected.
    if (frame->width <= 0 || frame->height <= 0)
        return EngineLog::failure("decode image", AVERROR_INVALIDDATA, path);
    decoded = std::move(frame);
    return 0;
}

int ImageLoader::probe(const std::string& path, int* width, int* height) {
    FramePtr frame;
    int rc = decodeFirst(path, frame);
    if (rc < 0)
        return rc;
    if (width)
        *width = frame->width;
    if (height)
        *height = frame->height;
    return 0;
}

int ImageLoader::load(const std::string& path, int width, int height, double opacity, FramePtr& picture) {
    if (width <= 0 || height <= 0)
        return EngineLog::failure("load image", AVERROR(EINVAL), std::to_string(width) + "x" + std::to_string(height));
    FramePtr decoded;
    int rc = decodeFirst(path, decoded);
    if (rc < 0)
        return rc;
    // Converts from the decoded size and pixel format straight to RGBA at the target size. It
    // returns null for sizes or formats swscale refuses.
    std::unique_ptr<SwsContext, ScalerDeleter> scaler(
        sws_getContext(decoded->width, decoded->height, static_cast<AVPixelFormat>(decoded->format), width, height,
                       AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler)
        return EngineLog::failure("scale image", AVERROR(EINVAL), path);
    FramePtr out = makeFrame();
    out->width = width;
    out->height = height;
    out->format = AV_PIX_FMT_RGBA;
    if ((rc = av_frame_get_buffer(out.get(), 0)) < 0)
        return EngineLog::failure("allocate image", rc, path);
    sws_scale(scaler.get(), decoded->data, decoded->linesize, 0, decoded->height, out->data, out->linesize);
    // Opacity is clamped first: 1.5 becomes 1, and alpha is left untouched; -0.2 becomes 0, making
    // every pixel transparent.
    const double factor = std::clamp(opacity, 0.0, 1.0);
    if (factor < 1.0) {
        for (int y = 0; y < height; ++y) {
            // A row may be padded beyond width*4 bytes, so rows are stepped by linesize. The
            // ptrdiff_t keeps y*linesize from overflowing int.
            uint8_t* row = out->data[0] + static_cast<ptrdiff_t>(y) * out->linesize[0];
            for (int x = 0; x < width; ++x)
                row[x * 4 + 3] = static_cast<uint8_t>(std::lround(row[x * 4 + 3] * factor));
        }
    }
    picture = std::move(out);
    return 0;
}

} // namespace mediacore
