// Uncompressed pictures (RGB or 4:2:2 in AVI, as capture cards and screen recorders write them) stand alone, each
// picture its own packet: with nothing set they are copied, whole, in a range and in a copy join, never encoded into
// a codec of another kind. Matroska takes them too: the 4:2:2 ones as Matroska's own uncompressed video, the RGB ones
// in their AVI form.
#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"
#include "mediacore/JoinTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using enginetest::convert;

namespace {
// 2 s of numbered pictures at 25 fps with a tone, in AVI, uncompressed in `pixelFormat`.
std::string rawAvi(const std::string& pixelFormat) {
    return MediaFixtures::make("raw_" + pixelFormat + ".avi",
                               PictureNumbers::videoSource("25", 2) +
                                   " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 -c:v rawvideo "
                                   "-pix_fmt " +
                                   pixelFormat + " -c:a pcm_s16le -shortest");
}

// The checksums of the pictures the ffmpeg program decodes from the first video stream, in order: the same pixels,
// rows in the same order, whatever form the container stores them in.
std::vector<std::string> pictureSums(const std::string& path) {
    std::istringstream lines(captureOutput("ffmpeg -nostdin -v error -i " + MediaFixtures::quote(path) +
                                           " -map 0:v:0 -f framemd5 - 2>/dev/null"));
    std::vector<std::string> sums;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#')
            sums.push_back(line.substr(line.rfind(',') + 1));
    return sums;
}

// The stored sizes of the first video stream's packets.
std::vector<int> packetSizes(const std::string& path) {
    std::istringstream lines(captureOutput(
        "ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 " + MediaFixtures::quote(path)));
    std::vector<int> sizes;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            sizes.push_back(std::stoi(line));
    return sizes;
}
} // namespace

// Before: each was encoded to MPEG-4 4:2:0 ("uncompressed pictures are not kept": 2 s of 192x96 RGB, 2.97 MB, were
// written as 210 kB, its first second as 110 kB), and RGB into Matroska failed writing the header ("Invalid
// argument").
TEST(UncompressedKept, PicturesAreCopiedWholeInRangesAndJoins) {
    struct Job {
        const char* name;
        std::vector<std::pair<double, double>> ranges; // empty: the whole file
        bool join;
        const char* extension; // another kind of file than the source's: the video and sound copied as asked
    };
    const Job jobs[] = {
        {"whole", {}, false, ".avi"},
        {"range", {{0.48, 1.48}}, false, ".avi"},
        {"joined", {{0, 0.4}, {1.2, 1.8}}, true, ".avi"},
        {"whole", {}, false, ".mkv"},
        {"joined", {{0.2, 0.6}, {1.0, 2.0}}, true, ".mkv"},
    };
    for (const char* pixelFormat : {"bgr24", "uyvy422", "pal8"}) {
        const std::string source = rawAvi(pixelFormat);
        ASSERT_FALSE(source.empty());
        const std::vector<std::string> theirs = pictureSums(source);
        ASSERT_EQ(theirs.size(), 50u);
        const int pictureBytes = packetSizes(source).at(0);
        for (const Job& job : jobs) {
            // Paletted pictures go into AVI only (see the next test).
            if (std::string(pixelFormat) == "pal8" && std::string(job.extension) != ".avi")
                continue;
            SCOPED_TRACE(std::string(pixelFormat) + ", " + job.name + job.extension);
            const std::string output = MediaFixtures::freshDir("raw-kept") + "/" + job.name + job.extension;
            bool written = false;
            if (job.join) {
                written = jointest::copyJoin(source, job.ranges, output);
            } else {
                written = convert(source, output, [&](CONVERT_HANDLE h) {
                              if (std::string(job.extension) != ".avi")
                                  enginetest::copyBoth(h);
                              if (!job.ranges.empty())
                                  apiMediaConvertSetCutTime(h, std::llround(job.ranges[0].first * 1e6),
                                                            std::llround(job.ranges[0].second * 1e6));
                          }) > 0;
            }
            EXPECT_TRUE(written);
            if (!written)
                continue;
            const FfprobeResult out = ffprobe(output);
            ASSERT_TRUE(out.ok);
            ASSERT_NE(out.firstVideo(), nullptr);
            EXPECT_EQ(out.firstVideo()->codecName, "rawvideo");
            EXPECT_EQ(captureOutput("ffprobe -v error -select_streams v:0 -show_entries stream=pix_fmt -of csv=p=0 " +
                                    MediaFixtures::quote(output)),
                      std::string(pixelFormat) + "\n");
            std::vector<int> want;
            std::vector<std::string> wantSums;
            for (const auto& [from, to] :
                 job.ranges.empty() ? std::vector<std::pair<double, double>>{{0, 2}} : job.ranges) {
                for (int n = int(std::lround(from * 25)); n < int(std::lround(to * 25)); ++n) {
                    want.push_back(n);
                    wantSums.push_back(theirs[size_t(n)]);
                }
            }
            const std::vector<int> numbers = PictureNumbers::read(output);
            EXPECT_EQ(numbers, want) << PictureNumbers::describe(numbers);
            // The very pixels, rows the right way up: nothing was encoded.
            EXPECT_EQ(pictureSums(output), wantSums);
            EXPECT_EQ(packetSizes(output), std::vector<int>(want.size(), pictureBytes));
            ASSERT_NE(out.firstAudio(), nullptr);
            EXPECT_NEAR(double(ffmpegMonoSound(output, 1000).size()) / 2 / 1000, double(want.size()) / 25, 0.03);
            EXPECT_TRUE(ffmpegDecodesCleanly(output));
        }
    }
}

// Matroska keeps no palette: a copy of paletted pictures into it is refused before anything is written, and the log
// says why (before: "write header failed: Invalid argument", with no cause).
TEST(UncompressedKept, PalettedPicturesAreRefusedByMatroskaWithTheirCause) {
    const std::string source = rawAvi("pal8");
    ASSERT_FALSE(source.empty());
    for (const bool join : {false, true}) {
        SCOPED_TRACE(join ? "copy join" : "copy");
        const std::string folder = MediaFixtures::freshDir("raw-palette");
        const std::string output = folder + "/copy.mkv";
        testing::internal::CaptureStderr();
        const bool written =
            join ? jointest::copyJoin(source, {{0.2, 1.0}}, output) : convert(source, output, enginetest::copyBoth) > 0;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(written);
        EXPECT_TRUE(enginetest::filesIn(folder).empty());
        EXPECT_NE(log.find("pal8 pictures cannot be stored in Matroska, which keeps no palette"), std::string::npos)
            << log;
        EXPECT_EQ(log.find("write header failed"), std::string::npos) << log;
    }
}
