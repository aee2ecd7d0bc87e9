// Pictures with an alpha plane encoded again into a codec that holds alpha keep their transparency.
#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"
#include "mediacore/JoinTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <string>

using enginetest::convert;

namespace {
std::string pixelFormat(const std::string& path) {
    std::string text = captureOutput("ffprobe -v error -select_streams v:0 -show_entries stream=pix_fmt -of csv=p=0 " +
                                     MediaFixtures::quote(path));
    return text.substr(0, text.find_first_of("\r\n"));
}

// The mean of the alpha plane (0-255) of the picture at 1 s, as the ffmpeg program decodes it; -1 with none.
double meanAlpha(const std::string& path) {
    int status = 0;
    const std::string bytes = captureOutput("ffmpeg -v error -ss 1 -i " + MediaFixtures::quote(path) +
                                                " -frames:v 1 -vf alphaextract,format=gray -f rawvideo -",
                                            &status);
    if (status != 0 || bytes.empty())
        return -1;
    return std::accumulate(bytes.begin(), bytes.end(), 0.0,
                           [](double sum, char c) { return sum + static_cast<unsigned char>(c); }) /
           double(bytes.size());
}
} // namespace

// Before: Keep Original with a crop and the encoded cut into .mkv wrote ProRes 4444 without alpha (yuv444p10le),
// and the Keep Original join with a fade opaque pictures.
TEST(AlphaKept, EncodesIntoCodecsThatHoldAlphaKeepIt) {
    const std::string source = enginetest::prores4444WithAlpha();
    ASSERT_FALSE(source.empty());
    ASSERT_NEAR(meanAlpha(source), 128, 3);
    const auto crop = [](CONVERT_HANDLE h) { EXPECT_GT(apiMediaConvertSetCropSize(h, RECT{0, 8, 0, 8}), 0); };
    struct Case {
        const char* name;
        std::function<bool(const std::string& output)> run;
    };
    const Case cases[] = {
        {"keep-original-crop.mov", [&](const std::string& out) { return convert(source, out, crop) > 0; }},
        {"cut.mkv",
         [&](const std::string& out) {
             return convert(source, out, [](CONVERT_HANDLE h) {
                        EXPECT_GT(apiMediaConvertSetCutTime(h, 400'000, 1'600'000), 0);
                    }) > 0;
         }},
        {"ffv1-crop.mkv",
         [&](const std::string& out) {
             return convert(source, out, [&](CONVERT_HANDLE h) {
                        crop(h);
                        EXPECT_GT(apiMediaConvertSetVcodec(h, "ffv1"), 0);
                    }) > 0;
         }},
        {"join-fade.mov",
         [&](const std::string& out) {
             jointest::Join join;
             JOIN_CLIP_HANDLE first = join.add(source);
             return first && join.add(source) && apiMediaJoinSetTransition(join.h, first, 3, 400'000) > 0 &&
                    apiMediaJoinSetOutputPath(join.h, out.c_str()) > 0 && apiMediaJoinStart(join.h) >= 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = MediaFixtures::freshDir("alpha-kept") + "/" + c.name;
        ASSERT_TRUE(c.run(output));
        EXPECT_NE(pixelFormat(output).find('a'), std::string::npos) << pixelFormat(output);
        EXPECT_NEAR(meanAlpha(output), 128, 3);
        EXPECT_FALSE(PictureNumbers::read(output).empty());
        EXPECT_TRUE(ffmpegDecodesCleanly(output));
    }
}

// A codec without alpha writes the pictures as before, opaque.
TEST(AlphaKept, CodecsWithoutAlphaWriteOpaquePictures) {
    const std::string source = enginetest::prores4444WithAlpha();
    ASSERT_FALSE(source.empty());
    const std::string output = MediaFixtures::freshDir("alpha-kept") + "/h264.mp4";
    ASSERT_GT(convert(source, output, [](CONVERT_HANDLE h) { EXPECT_GT(apiMediaConvertSetVcodec(h, "H264"), 0); }), 0);
    EXPECT_EQ(pixelFormat(output), "yuv420p");
    EXPECT_EQ(PictureNumbers::read(output), PictureNumbers::range(0, 49));
}
