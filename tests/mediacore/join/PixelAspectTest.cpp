// Non-square pixels through re-encoding jobs: an output of clips of one shape keeps their frame size and pixel
// aspect, with no black bands, and a pixel aspect is the one the file states (its container's where it states one).
// Checked with the ffprobe program and by measuring the edges of a picture the ffmpeg program decodes.
#include "mediacore/JoinTestSupport.h"
#include "support/NonSquareClips.h"

#include <gtest/gtest.h>

using namespace jointest;

namespace {
// The first video stream's sample_aspect_ratio as ffprobe reports it ("16:15"; a stream that states none is "1:1").
std::string pixelAspect(const std::string& path) {
    std::string text = captureOutput("ffprobe -v error -select_streams v:0 -show_entries stream=sample_aspect_ratio "
                                     "-of default=noprint_wrappers=1:nokey=1 " +
                                     MediaFixtures::quote(path));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text == "N/A" || text == "0:1" ? "1:1" : text;
}

// The darkest of the mean green levels of the four edges of the picture at `seconds`, `depth` rows or columns deep.
double darkestEdge(const std::string& path, double seconds, int depth) {
    int w = 0, h = 0;
    const std::vector<unsigned char> rgb = ffmpegFrameRgb(path, seconds, &w, &h);
    if (w <= depth || h <= depth)
        return 0;
    auto mean = [&](int x0, int y0, int x1, int y1) {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                sum += rgb[(static_cast<size_t>(y) * w + x) * 3 + 1];
        return sum / ((x1 - x0) * (y1 - y0));
    };
    return std::min({mean(0, 0, w, depth), mean(0, h - depth, w, h), mean(0, 0, depth, h), mean(w - depth, 0, w, h)});
}
} // namespace

TEST(PixelAspect, ClipsOfOneShapeKeepTheirFrameSizeAndPixelAspect) {
    struct Case {
        const char* what;
        std::string (*clip)();
        const char* output;
        bool keepOriginal; // both streams "copy", as the editor's Keep Original asks; H.263 is cut by encoding
        int width, height;
        const char* aspect;
    };
    const Case cases[] = {
        {"DV PAL, 16:15", NonSquareClips::dvPal, "joined.mp4", false, 720, 576, "16:15"},
        {"DV NTSC, 8:9 (bands at the sides with square pixels)", NonSquareClips::dvNtsc, "joined.mkv", false, 720, 480,
         "8:9"},
        {"H.263 CIF in 3GP, 1:1 as its container states", NonSquareClips::h263Cif, "joined.mp4", false, 352, 288,
         "1:1"},
        {"H.263 CIF in 3GP kept as it is", NonSquareClips::h263Cif, "joined.3gp", true, 352, 288, "1:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = c.clip();
        ASSERT_FALSE(source.empty());
        ASSERT_EQ(pixelAspect(source), c.aspect);
        const std::string dir = MediaFixtures::freshDir("pixel-aspect");
        const std::string output = dir + "/" + c.output;
        {
            Join join;
            ASSERT_NE(join.add(source), nullptr);
            ASSERT_NE(join.add(source, 0.5, 1.5), nullptr);
            if (c.keepOriginal) {
                ASSERT_GT(apiMediaJoinSetVideoCodec(join.h, "copy"), 0);
                ASSERT_GT(apiMediaJoinSetAudioCodec(join.h, "copy"), 0);
            }
            ASSERT_GT(apiMediaJoinSetOutputPath(join.h, output.c_str()), 0);
            ASSERT_GE(apiMediaJoinStart(join.h), 0);
        }
        FfprobeResult out = ffprobe(output);
        ASSERT_NE(out.firstVideo(), nullptr);
        EXPECT_EQ(out.firstVideo()->width, c.width);
        EXPECT_EQ(out.firstVideo()->height, c.height);
        EXPECT_EQ(pixelAspect(output), c.aspect);
        EXPECT_NEAR(out.duration, 3.0, 0.1);
        // Grey (about 140) to every edge, in both clips: no band of black (16) rows or columns.
        EXPECT_GT(darkestEdge(output, 1.0, 8), 100);
        EXPECT_GT(darkestEdge(output, 2.5, 8), 100);
    }
}

// A conversion that re-encodes writes the pixel aspect the source file states, not its bit stream's.
TEST(PixelAspect, AReEncodedConversionKeepsTheStatedPixelAspect) {
    const std::string dir = MediaFixtures::freshDir("pixel-aspect-convert");
    struct Case {
        std::string (*clip)();
        const char* output;
        const char* aspect;
    };
    for (const Case& c :
         {Case{NonSquareClips::h263Cif, "h263.mp4", "1:1"}, Case{NonSquareClips::dvPal, "dv.mp4", "16:15"}}) {
        const std::string source = c.clip();
        const std::string output = dir + "/" + c.output;
        ASSERT_GE(enginetest::convert(source, output), 0) << source;
        FfprobeResult out = ffprobe(output);
        ASSERT_NE(out.firstVideo(), nullptr);
        EXPECT_EQ(out.firstVideo()->width, ffprobe(source).firstVideo()->width) << source;
        EXPECT_EQ(pixelAspect(output), c.aspect) << source;
        EXPECT_GT(darkestEdge(output, 1.0, 8), 100) << source;
    }
}
