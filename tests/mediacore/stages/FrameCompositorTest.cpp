/*
 * Checks FrameCompositor's static helpers on tiny frames: which pixel formats it can compose,
 * black frames in each range, centring a picture in a larger box, the three transitions at chosen
 * progress values, ten-bit samples and an audio crossfade. flat and flat10 paint over a black
 * frame from the compositor, and at and at10 read one sample through the row stride.
 */
#include "stages/FrameCompositor.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixdesc.h>
}

using mediacore::FrameCompositor;
using mediacore::FramePtr;

namespace {
// A gray picture of one value.
FramePtr flat(int width, int height, uint8_t value) {
    // Starting from the compositor's black frame supplies the allocation and linesize; every
    // sample of the first plane is then overwritten.
    FramePtr frame = FrameCompositor::black(width, height, AV_PIX_FMT_GRAY8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame->data[0][y * frame->linesize[0] + x] = value;
    return frame;
}

// Rows are stepped by linesize, not width, since a row may be padded.
int at(const FramePtr& frame, int x, int y, int plane = 0) {
    return frame->data[plane][y * frame->linesize[plane] + x];
}

// The same in ten bits, two bytes a sample.
FramePtr flat10(int width, int height, uint16_t value) {
    FramePtr frame = FrameCompositor::black(width, height, AV_PIX_FMT_GRAY10);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<uint16_t*>(frame->data[0] + y * frame->linesize[0])[x] = value;
    return frame;
}

int at10(const FramePtr& frame, int x, int y) {
    return reinterpret_cast<const uint16_t*>(frame->data[0] + y * frame->linesize[0])[x];
}
} // namespace

TEST(FrameCompositor, ComposesPlanarPicturesOnly) {
    // Planar formats pass, with or without alpha and in 8 or 10 bits; semi-planar, packed and
    // palette formats are refused.
    for (AVPixelFormat f : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUV444P, AV_PIX_FMT_GRAY8,
                            AV_PIX_FMT_GBRP, AV_PIX_FMT_YUVA420P, AV_PIX_FMT_YUV420P10, AV_PIX_FMT_YUV422P10})
        EXPECT_TRUE(FrameCompositor::composable(f)) << av_get_pix_fmt_name(f);
    for (AVPixelFormat f : {AV_PIX_FMT_NV12, AV_PIX_FMT_RGB24, AV_PIX_FMT_P010, AV_PIX_FMT_PAL8})
        EXPECT_FALSE(FrameCompositor::composable(f)) << av_get_pix_fmt_name(f);
}

TEST(FrameCompositor, BlackAndCentred) {
    FramePtr black = FrameCompositor::black(8, 4, AV_PIX_FMT_YUV420P);
    // Limited-range black has luma 16 and chroma 128; the full-range J format's black has luma 0.
    EXPECT_EQ(at(black, 0, 0), 16);
    EXPECT_EQ(at(black, 0, 0, 1), 128);
    EXPECT_EQ(at(FrameCompositor::black(8, 4, AV_PIX_FMT_YUVJ420P), 0, 0), 0);

    // A 4x2 white picture in an 8x6 box: bars of two columns left and right, two rows above and below.
    FramePtr centred = FrameCompositor::centred(flat(4, 2, 255).get(), 8, 6);
    const int bar = at(FrameCompositor::black(2, 2, AV_PIX_FMT_GRAY8), 0, 0); // limited-range black, 16
    ASSERT_EQ(centred->width, 8);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(at(centred, x, y), (x >= 2 && x < 6 && y >= 2 && y < 4) ? 255 : bar) << x << "," << y;
}

TEST(FrameCompositor, TransitionsAtTheirMiddle) {
    FramePtr from = flat(8, 4, 0), to = flat(8, 4, 200);
    // From the expectations below: kind 1 splits by columns, kind 2 by rows, kind 3 blends values.
    // At 0.5 the split falls at 8 × 0.5 = 4 columns or 4 × 0.5 = 2 rows, and a fade at 0.25 gives
    // 0 + 200 × 0.25 = 50.
    FramePtr left = FrameCompositor::transition(from.get(), to.get(), 1, 0.5);
    FramePtr up = FrameCompositor::transition(from.get(), to.get(), 2, 0.5);
    FramePtr fade = FrameCompositor::transition(from.get(), to.get(), 3, 0.25);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(at(left, x, y), x < 4 ? 0 : 200);
            EXPECT_EQ(at(up, x, y), y < 2 ? 0 : 200);
            EXPECT_EQ(at(fade, x, y), 50);
        }
    // The ends are the pictures themselves.
    EXPECT_EQ(at(FrameCompositor::transition(from.get(), to.get(), 1, 0.0), 7, 0), 0);
    EXPECT_EQ(at(FrameCompositor::transition(from.get(), to.get(), 1, 1.0), 0, 0), 200);
}

// Ten-bit pictures (a 10-bit HEVC join) are moved by whole samples and faded by their values, not their bytes.
TEST(FrameCompositor, TenBitPicturesKeepTheirSamples) {
    // The values go past 255, so work done on bytes instead of samples would show.
    const int low = 64, high = 940, white = 1000;
    FramePtr from = flat10(8, 4, low), to = flat10(8, 4, high);
    FramePtr left = FrameCompositor::transition(from.get(), to.get(), 1, 0.5);
    FramePtr up = FrameCompositor::transition(from.get(), to.get(), 2, 0.5);
    FramePtr fade = FrameCompositor::transition(from.get(), to.get(), 3, 0.25);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(at10(left, x, y), x < 4 ? low : high) << x << "," << y;
            EXPECT_EQ(at10(up, x, y), y < 2 ? low : high) << x << "," << y;
            // 64 + (940 - 64) / 4 = 283; a difference of one is allowed for rounding.
            EXPECT_NEAR(at10(fade, x, y), low + (high - low) / 4.0, 1) << x << "," << y;
        }
    FramePtr centred = FrameCompositor::centred(flat10(4, 2, white).get(), 8, 6);
    // The bar value is read from the compositor's own ten-bit black, not written out here.
    const int bar = at10(FrameCompositor::black(2, 2, AV_PIX_FMT_GRAY10), 0, 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(at10(centred, x, y), (x >= 2 && x < 6 && y >= 2 && y < 4) ? white : bar) << x << "," << y;
}

TEST(FrameCompositor, CrossfadeRisesLinearly) {
    float a[4] = {1, 1, 1, 1}, b[4] = {0, 0, 0, 0}, out[4];
    const float* from[] = {a};
    const float* to[] = {b};
    float* outs[] = {out};
    // With a at 1 and b at 0, each output is one minus the second picture's share. One plane of
    // four samples from 0.125 in steps of 0.25 gives shares 0.125, 0.375, 0.625 and 0.875, so
    // out[0] is 0.875 and out[3] is 0.125.
    FrameCompositor::crossfade(outs, from, to, 1, 4, 0.125, 0.25);
    EXPECT_FLOAT_EQ(out[0], 0.875f);
    EXPECT_FLOAT_EQ(out[3], 0.125f);
}
