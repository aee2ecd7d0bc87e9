// Pictures with an alpha plane encoded again into a codec that holds alpha keep their transparency; into one that
// does not, they are written as the preview shows them, laid on black.
#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"
#include "mediacore/JoinTestSupport.h"

#include "support/AlphaBands.h"
#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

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

// Before: an encode into a codec without alpha dropped the plane and bared the straight colours stored under it
// (the transparent band written as 222,158,62 and the half transparent one too), while the preview, which draws
// premultiplied pictures on black, showed the transparent band black and the half transparent one at half
// strength. Now the encode writes the picture the preview shows: the same colours within encoding error, in
// converts of every alpha source kind and in a join.
TEST(AlphaKept, CodecsWithoutAlphaWriteThePicturePreviewShows) {
    const std::string prores = AlphaBands::prores4444();
    const std::string ffv1 = AlphaBands::make("alpha_bands_ffv1.mkv", "-c:v ffv1 -pix_fmt yuva420p");
    const std::string png = AlphaBands::make("alpha_bands_png.mov", "-c:v png -pix_fmt rgba");
    const std::string animation = AlphaBands::make("alpha_bands_qtrle.mov", "-c:v qtrle -pix_fmt argb");
    const auto encode = [](const std::string& source, const char* codec) {
        return [source, codec](const std::string& out) {
            return convert(source, out,
                           [codec](CONVERT_HANDLE h) { EXPECT_GT(apiMediaConvertSetVcodec(h, codec), 0); }) > 0;
        };
    };
    struct Case {
        const char* name;
        std::string source;
        std::function<bool(const std::string& output)> run;
        int pictures;
    };
    const Case cases[] = {
        {"prores4444-h264.mp4", prores, encode(prores, "H264"), AlphaBands::kPictures},
        {"ffv1-h264.mp4", ffv1, encode(ffv1, "H264"), AlphaBands::kPictures},
        {"png-h264.mp4", png, encode(png, "H264"), AlphaBands::kPictures},
        {"animation-mpeg4.mp4", animation, encode(animation, "MPEG4"), AlphaBands::kPictures},
        {"join-h264.mp4", prores,
         [&](const std::string& out) {
             jointest::Join join;
             return join.add(prores) && join.add(prores) && apiMediaJoinSetVideoCodec(join.h, "H264") > 0 &&
                    apiMediaJoinSetOutputPath(join.h, out.c_str()) > 0 && apiMediaJoinStart(join.h) >= 0;
         },
         2 * AlphaBands::kPictures},
    };
    const double seconds = 0.52;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.source.empty());
        const std::vector<uint8_t> preview = AlphaBands::preview(c.source, seconds);
        ASSERT_FALSE(preview.empty());
        // The preview itself: the opaque colour at each band's strength (premultiplied, on black).
        const std::array<double, 3> opaque = AlphaBands::colour(preview.data(), 4, 2, 2);
        for (int band = 0; band < 2; ++band)
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(AlphaBands::colour(preview.data(), 4, 2, band)[channel],
                            opaque[channel] * AlphaBands::kAlpha[band] / 255, 3.0)
                    << "band " << band << ", channel " << channel;

        const std::string output = MediaFixtures::freshDir("alpha-flattened") + "/" + c.name;
        ASSERT_TRUE(c.run(output));
        EXPECT_EQ(pixelFormat(output).find('a'), std::string::npos) << pixelFormat(output);
        const FfprobeResult probed = ffprobe(output);
        ASSERT_NE(probed.firstVideo(), nullptr);
        EXPECT_EQ(probed.firstVideo()->frameCount, c.pictures);
        EXPECT_TRUE(ffmpegDecodesCleanly(output));
        AlphaBands::expectWrittenAsShown(output, seconds, preview);
    }
}
