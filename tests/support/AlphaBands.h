#pragma once

#include "libMediaCore.h"
#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// A clip of known transparency: three upright bands of one colour, transparent, half transparent and opaque from
// left to right; the colour of a band as a picture of it shows it, and the check that a file written from the clip
// shows what the preview showed.
namespace AlphaBands {

constexpr int kWidth = 96;
constexpr int kHeight = 48;
constexpr int kRate = 25;
constexpr int kSeconds = 1;
constexpr int kPictures = kRate * kSeconds;
constexpr std::array<int, 3> kAlpha = {0, 128, 255}; // of each band, left to right

// The bands as the ffmpeg program encodes them with `codecArgs` ("-c:v ffv1 -pix_fmt yuva420p"), into the fixture
// `name` (its extension the container).
inline std::string make(const std::string& name, const std::string& codecArgs) {
    const std::string alpha = "if(lt(X\\,W/3)\\," + std::to_string(kAlpha[0]) + "\\,if(lt(X\\,2*W/3)\\," +
                              std::to_string(kAlpha[1]) + "\\," + std::to_string(kAlpha[2]) + "))";
    return MediaFixtures::make(
        name, "-f lavfi -i color=c=0xE0A040:s=" + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                  ":r=" + std::to_string(kRate) + ":d=" + std::to_string(kSeconds) +
                  " -vf \"format=rgba,geq=r=r(X\\,Y):g=g(X\\,Y):b=b(X\\,Y):a=" + alpha + "\" " + codecArgs);
}

// The bands as ProRes 4444 with its alpha plane, in QuickTime.
inline std::string prores4444() {
    return make("alpha_bands_prores4444.mov", "-c:v prores_ks -profile:v 4444 -pix_fmt yuva444p10le");
}

// The mean red, green and blue of the 8x8 square in the middle of band `band` (0-2) of a picture of the bands'
// size, whose pixels are `step` bytes apart with red at byte `red` and blue at 2 - red (RGB24: 3, 0; BGRA: 4, 2).
inline std::array<double, 3> colour(const uint8_t* pixels, int step, int red, int band) {
    std::array<double, 3> sum{};
    const int x0 = (2 * band + 1) * kWidth / 6 - 4, y0 = kHeight / 2 - 4;
    for (int y = y0; y < y0 + 8; ++y)
        for (int x = x0; x < x0 + 8; ++x)
            for (int c = 0; c < 3; ++c)
                sum[c] += pixels[(y * kWidth + x) * step + (red == 0 ? c : 2 - c)] / 64.0;
    return sum;
}

// "r,g,b", rounded.
inline std::string describe(const std::array<double, 3>& rgb) {
    return std::to_string(std::lround(rgb[0])) + "," + std::to_string(std::lround(rgb[1])) + "," +
           std::to_string(std::lround(rgb[2]));
}

// The preview's picture of `path` at `seconds` (the engine's snapshot: B,G,R,A premultiplied, drawn on black as
// the player shows it), at the bands' size; empty on failure.
inline std::vector<uint8_t> preview(const std::string& path, double seconds) {
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    MEDIA_HANDLE media = MediaOpen(path.c_str());
    if (!media)
        return {};
    const int rc = MediaSnapshot(media, std::llround(seconds * 1e6), kWidth, kHeight, pixels.data(), 0);
    MediaClose(media);
    return rc > 0 ? pixels : std::vector<uint8_t>{};
}

// Checks that the picture the ffmpeg program decodes from `written` at `seconds` has, in each band, the colour of
// `shown` (a picture of B,G,R,A pixels at the bands' size) within encoding error.
inline void expectWrittenAsShown(const std::string& written, double seconds, const std::vector<uint8_t>& shown) {
    ASSERT_EQ(shown.size(), static_cast<size_t>(kWidth) * kHeight * 4);
    int width = 0, height = 0;
    const std::vector<unsigned char> decoded = ffmpegFrameRgb(written, seconds, &width, &height);
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    for (int band = 0; band < 3; ++band) {
        const std::array<double, 3> want = colour(shown.data(), 4, 2, band);
        const std::array<double, 3> got = colour(decoded.data(), 3, 0, band);
        SCOPED_TRACE("alpha " + std::to_string(kAlpha[band]) + ": shown " + describe(want) + ", written " +
                     describe(got));
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(got[channel], want[channel], 6.0) << "channel " << channel;
    }
}

} // namespace AlphaBands
