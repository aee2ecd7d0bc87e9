/*
 * Builds and blends raw planar frames directly: composable() screens a pixel format, then black(),
 * centred() and transition() walk each plane at its own size from planeSize() and in bytes from
 * sampleBytes(), so subsampled chroma and 16-bit samples share the same loops. Every picture
 * returned is a new frame from allocate(), and the inputs are only read. crossfade() is separate:
 * it mixes planar float sound with a weight that moves per sample.
 */
#include "FrameCompositor.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mediacore {

namespace {
struct Plane {
    int width;
    int height;
};

// Planes 1 and 2 are chroma only in YUV-style formats; planar RGB and the alpha plane stay full
// size. Chroma sizes round up: width 1921 with log2_chroma_w 1 gives 961.
Plane planeSize(const AVPixFmtDescriptor* d, int plane, int width, int height) {
    bool chroma = (plane == 1 || plane == 2) && !(d->flags & AV_PIX_FMT_FLAG_RGB);
    if (!chroma)
        return {width, height};
    return {AV_CEIL_RSHIFT(width, d->log2_chroma_w), AV_CEIL_RSHIFT(height, d->log2_chroma_h)};
}

// Bytes a sample takes: 1, or 2 for 9 to 16 bits (composable() takes no other).
int sampleBytes(const AVPixFmtDescriptor* d) {
    // In a planar format a component's step is the distance between its samples, so for accepted
    // formats it is the sample size.
    return d->comp[0].step;
}

int planeCount(AVPixelFormat format) {
    return av_pix_fmt_count_planes(format);
}

// Alignment 0 lets libavutil choose the padding, so linesize may exceed the row's bytes and every
// loop here steps by linesize.
FramePtr allocate(int width, int height, AVPixelFormat format) {
    FramePtr frame = makeFrame();
    if (!frame)
        return nullptr;
    frame->width = width;
    frame->height = height;
    frame->format = format;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    return frame;
}

// Only these J formats mark full range by format alone; any other format is filled with
// limited-range black.
bool fullRange(AVPixelFormat format) {
    return format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P ||
           format == AV_PIX_FMT_YUVJ440P || format == AV_PIX_FMT_YUVJ411P;
}
} // namespace

bool FrameCompositor::composable(AVPixelFormat format) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    if (!d || (d->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL)))
        return false;
    // Packed formats with several components interleave them in one plane, which the per-plane
    // loops cannot address; single-component packed formats such as gray pass.
    if (!(d->flags & AV_PIX_FMT_FLAG_PLANAR) && d->nb_components > 1)
        return false;
    // Samples of one byte, or of two in the machine's own order (10-bit pictures kept at their depth).
    const bool bigEndian = (d->flags & AV_PIX_FMT_FLAG_BE) != 0;
    // AV_PIX_FMT_YUV420P16 is defined as the host-order variant, so this is true when the format's
    // byte order matches the host's.
    const bool nativeOrder = bigEndian == (AV_PIX_FMT_YUV420P16 == AV_PIX_FMT_YUV420P16BE);
    for (int c = 0; c < d->nb_components; ++c) {
        const int bytes = d->comp[c].depth <= 8 ? 1 : 2;
        if (d->comp[c].depth > 16 || d->comp[c].step != bytes || d->comp[c].step != d->comp[0].step ||
            (bytes == 2 && !nativeOrder))
            return false;
    }
    return true;
}

FramePtr FrameCompositor::black(int width, int height, AVPixelFormat format) {
    FramePtr frame = allocate(width, height, format);
    if (!frame)
        return nullptr;
    ptrdiff_t lines[4] = {frame->linesize[0], frame->linesize[1], frame->linesize[2], frame->linesize[3]};
    AVColorRange range = fullRange(format) ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    av_image_fill_black(frame->data, lines, format, range, width, height);
    frame->sample_aspect_ratio = AVRational{1, 1};
    return frame;
}

FramePtr FrameCompositor::centred(const AVFrame* picture, int width, int height) {
    const AVPixelFormat format = static_cast<AVPixelFormat>(picture->format);
    FramePtr canvas = black(width, height, format);
    if (!canvas)
        return nullptr;
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    const int bytes = sampleBytes(d);
    // Offsets even, so that subsampled chroma lines up with its luma.
    int left = std::max(0, (width - picture->width) / 2) & ~1;
    int top = std::max(0, (height - picture->height) / 2) & ~1;
    for (int p = 0; p < planeCount(format); ++p) {
        Plane in = planeSize(d, p, picture->width, picture->height);
        Plane out = planeSize(d, p, width, height);
        // Offsets are scaled like sizes, so in 4:2:0 a left of 238 luma columns is 119 chroma
        // columns.
        Plane at = planeSize(d, p, left, top);
        // Copies only what fits: a picture larger than the canvas gets offset 0 and loses its
        // right and bottom parts.
        int w = std::min(in.width, out.width - at.width);
        int h = std::min(in.height, out.height - at.height);
        if (w <= 0 || h <= 0)
            continue;
        av_image_copy_plane(canvas->data[p] + static_cast<ptrdiff_t>(at.height) * canvas->linesize[p] +
                                static_cast<ptrdiff_t>(at.width) * bytes,
                            canvas->linesize[p], picture->data[p], picture->linesize[p], w * bytes, h);
    }
    return canvas;
}

FramePtr FrameCompositor::transition(const AVFrame* from, const AVFrame* to, int kind, double progress) {
    const AVPixelFormat format = static_cast<AVPixelFormat>(from->format);
    // Size, format and aspect come from `from`; `to` is read with its own line sizes but needs at
    // least as many rows and columns.
    const int width = from->width, height = from->height;
    FramePtr out = allocate(width, height, format);
    if (!out)
        return nullptr;
    out->sample_aspect_ratio = from->sample_aspect_ratio;
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    const int bytes = sampleBytes(d);
    progress = std::clamp(progress, 0.0, 1.0);
    for (int p = 0; p < planeCount(format); ++p) {
        Plane size = planeSize(d, p, width, height);
        const int rowBytes = size.width * bytes;
        uint8_t* dst = out->data[p];
        const int dstLine = out->linesize[p];
        const uint8_t* a = from->data[p];
        const uint8_t* b = to->data[p];
        const int aLine = from->linesize[p], bLine = to->linesize[p];
        if (kind == 1) {
            // How far the new picture has come in, in this plane's columns.
            int shift = static_cast<int>(std::lround(progress * size.width)) * bytes;
            for (int y = 0; y < size.height; ++y) {
                uint8_t* row = dst + static_cast<ptrdiff_t>(y) * dstLine;
                // Example, 1920 luma columns, progress 0.25: shift 480, so each row is from's
                // columns 480 to 1919 then to's columns 0 to 479.
                std::memcpy(row, a + static_cast<ptrdiff_t>(y) * aLine + shift, rowBytes - shift);
                std::memcpy(row + rowBytes - shift, b + static_cast<ptrdiff_t>(y) * bLine, shift);
            }
        } else if (kind == 2) {
            // The top rows are from's rows from `shift` on; the last `shift` rows are to's first
            // rows.
            int shift = static_cast<int>(std::lround(progress * size.height));
            av_image_copy_plane(dst, dstLine, a + static_cast<ptrdiff_t>(shift) * aLine, aLine, rowBytes,
                                size.height - shift);
            av_image_copy_plane(dst + static_cast<ptrdiff_t>(size.height - shift) * dstLine, dstLine, b, bLine,
                                rowBytes, shift);
        } else if (bytes == 2) {
            // At most 65535 * 256 + 128, the sum fits in int, so 16-bit samples use the same 1/256
            // weights.
            const int wb = static_cast<int>(std::lround(progress * 256));
            const int wa = 256 - wb;
            for (int y = 0; y < size.height; ++y) {
                auto* o = reinterpret_cast<uint16_t*>(dst + static_cast<ptrdiff_t>(y) * dstLine);
                const auto* ra = reinterpret_cast<const uint16_t*>(a + static_cast<ptrdiff_t>(y) * aLine);
                const auto* rb = reinterpret_cast<const uint16_t*>(b + static_cast<ptrdiff_t>(y) * bLine);
                for (int x = 0; x < size.width; ++x)
                    o[x] = static_cast<uint16_t>((ra[x] * wa + rb[x] * wb + 128) >> 8);
            }
        } else {
            // Weights in 1/256: exact at both ends, rounded in between.
            const int wb = static_cast<int>(std::lround(progress * 256));
            // Progress 0.5 gives 128 and 128: samples 200 and 100 become (25600 + 12800 + 128) >>
            // 8 = 150.
            const int wa = 256 - wb;
            for (int y = 0; y < size.height; ++y) {
                uint8_t* o = dst + static_cast<ptrdiff_t>(y) * dstLine;
                const uint8_t* ra = a + static_cast<ptrdiff_t>(y) * aLine;
                const uint8_t* rb = b + static_cast<ptrdiff_t>(y) * bLine;
                for (int x = 0; x < size.width; ++x)
                    o[x] = static_cast<uint8_t>((ra[x] * wa + rb[x] * wb + 128) >> 8);
            }
        }
    }
    return out;
}

void FrameCompositor::crossfade(float* const* out, const float* const* from, const float* const* to, int channels,
                                int count, double progress, double step) {
    // Each channel restarts at `progress`, so channels share a weight per sample; progress 0.9
    // with step 0.05 gives 0.9, 0.95, 1, 1.
    for (int c = 0; c < channels; ++c) {
        double p = progress;
        for (int i = 0; i < count; ++i, p += step) {
            float weight = static_cast<float>(std::clamp(p, 0.0, 1.0));
            out[c][i] = from[c][i] * (1.0f - weight) + to[c][i] * weight;
        }
    }
}

} // namespace mediacore
