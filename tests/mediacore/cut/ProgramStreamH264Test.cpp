// H.264 with MP2 sound in an MPEG program stream (.mpg), as camcorders and set-top recorders write it: FFmpeg's
// program stream writer takes H.264, so copies stay H.264 rather than being refused or written as MPEG-1 video, and
// Keep Original encodes it as H.264 where a range or an edit needs encoding, every picture timed in the file
// (ProgramStreamPictures).
#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"
#include "mediacore/JoinTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/NumberedClips.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using enginetest::convert;
using enginetest::copyBoth;

namespace {
// 50 numbered pictures (2 s at 25 fps), a key picture every 12, reordered pictures, MP2 sound. At a recorder's
// constant 3 Mbit/s every picture is larger than a pack, so each starts a packet of its own, timed.
std::string h264ProgramStream() {
    return MediaFixtures::make("ps_h264_cbr_mp2.mpg",
                               PictureNumbers::videoSource("25", 2) +
                                   " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2"
                                   " -c:v libx264 -preset ultrafast -g 12 -bf 2 -pix_fmt yuv420p -b:v 3M -minrate 3M"
                                   " -maxrate 3M -bufsize 1M -x264-params nal-hrd=cbr -c:a mp2 -f mpeg");
}

// The decoded pictures' times (s), in the order shown, as the ffprobe program reads them.
std::vector<double> pictureTimes(const std::string& path) {
    std::istringstream lines(captureOutput("ffprobe -v error -select_streams v:0 -show_entries "
                                           "frame=best_effort_timestamp_time -of csv=p=0 " +
                                           MediaFixtures::quote(path)));
    std::vector<double> times;
    // A key picture's line ends in a comma (its side data's empty section), followed by an empty line.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            times.push_back(line.rfind("N/A", 0) == 0 ? NAN : std::stod(line));
    return times;
}

std::vector<int> joined(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
} // namespace

// Before: every copy was refused ("h264 cannot be stored in mpeg"), and Keep Original and the copy join wrote
// MPEG-1 video; then copies stayed H.264 while Keep Original of a range, the copy join of ranges and the Keep
// Original join of ranges still wrote MPEG-1 video. Now every one of them is H.264, each picture of the range once
// and timed in the file, however small the encoded pictures (at 150 kbit/s most are far smaller than a pack).
TEST(ProgramStreamH264, CopiesAndKeepOriginalStayH264) {
    const std::string source = h264ProgramStream();
    ASSERT_FALSE(source.empty());
    const FfprobeResult in = ffprobe(source);
    ASSERT_EQ(in.formatName, "mpeg");
    ASSERT_NE(in.firstVideo(), nullptr);
    ASSERT_EQ(in.firstVideo()->codecName, "h264");
    struct Case {
        const char* name;
        std::function<bool(const std::string& output)> run;
        std::vector<int> pictures;
        // Whether the output holds exactly `pictures`; a copy cut starts on the key picture before its range and
        // ends with the group its stop falls in, and holds `pictures` among others.
        bool exact = true;
    };
    const auto copyCut = [&](double from, double to) {
        return [&source, from, to](const std::string& out) {
            return convert(source, out, [&](CONVERT_HANDLE h) {
                       copyBoth(h);
                       EXPECT_GT(apiMediaConvertSetCutTime(h, std::llround(from * 1e6), std::llround(to * 1e6)), 0);
                   }) > 0;
        };
    };
    const auto keepOriginalRange = [&](double from, double to, int kbps) {
        return [&source, from, to, kbps](const std::string& out) {
            return convert(source, out, [&](CONVERT_HANDLE h) {
                       EXPECT_GT(apiMediaConvertSetCutTime(h, std::llround(from * 1e6), std::llround(to * 1e6)), 0);
                       if (kbps > 0) {
                           EXPECT_GT(apiMediaConvertSetVideoBitrate(h, kbps), 0);
                       }
                   }) > 0;
        };
    };
    const auto keepOriginalJoin = [&](const std::vector<std::pair<double, double>>& ranges) {
        return [&source, ranges](const std::string& out) {
            jointest::Join join;
            for (const auto& [from, to] : ranges)
                if (!join.add(source, from, to))
                    return false;
            return apiMediaJoinSetOutputPath(join.h, out.c_str()) > 0 && apiMediaJoinStart(join.h) >= 0;
        };
    };
    const Case cases[] = {
        {"keep-original.mpg", [&](const std::string& out) { return convert(source, out) > 0; },
         PictureNumbers::range(0, 49)},
        {"whole-copy.mpg", [&](const std::string& out) { return convert(source, out, copyBoth) > 0; },
         PictureNumbers::range(0, 49)},
        {"copy-cut.mpg", copyCut(0.48, 1.44), PictureNumbers::range(12, 35), false},
        {"copy-join-whole.mpg",
         [&](const std::string& out) {
             return jointest::copyJoin(source, {{0, 0}, {0, 0}}, out);
         },
         joined(PictureNumbers::range(0, 49), PictureNumbers::range(0, 49))},
        {"keep-original-range.mpg", keepOriginalRange(0.4, 1.6, 0), PictureNumbers::range(10, 39)},
        {"keep-original-range-150k.mpg", keepOriginalRange(0.4, 1.6, 150), PictureNumbers::range(10, 39)},
        {"copy-join-ranges.mpg",
         [&](const std::string& out) {
             return jointest::copyJoin(source, {{0, 0.48}, {0.96, 2.0}}, out);
         },
         joined(PictureNumbers::range(0, 11), PictureNumbers::range(24, 49))},
        {"keep-original-join-ranges.mpg", keepOriginalJoin({{0.2, 0.6}, {1.0, 1.8}}),
         joined(PictureNumbers::range(5, 14), PictureNumbers::range(25, 44))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = MediaFixtures::freshDir("ps-h264") + "/" + c.name;
        ASSERT_TRUE(c.run(output));
        const FfprobeResult out = ffprobe(output);
        ASSERT_TRUE(out.ok);
        EXPECT_EQ(out.formatName, "mpeg");
        ASSERT_NE(out.firstVideo(), nullptr);
        EXPECT_EQ(out.firstVideo()->codecName, "h264");
        ASSERT_NE(out.firstAudio(), nullptr);
        EXPECT_EQ(out.firstAudio()->codecName, "mp2");
        const std::vector<int> numbers = PictureNumbers::read(output);
        if (c.exact) {
            EXPECT_EQ(numbers, c.pictures) << PictureNumbers::describe(numbers);
        } else {
            const auto first = std::find(numbers.begin(), numbers.end(), c.pictures.front());
            EXPECT_TRUE(std::search(numbers.begin(), numbers.end(), c.pictures.begin(), c.pictures.end()) == first &&
                        first != numbers.end())
                << PictureNumbers::describe(numbers);
        }
        // Every picture timed in the file, and shown a picture's length after the one before it (a seam or a hole
        // in the numbers may be longer, and an encoded range's first picture shows from the range's start, up to a
        // picture's length before its own).
        EXPECT_EQ(ffprobePacketTimes(output, "v:0").size(), numbers.size());
        const double step = 1.0 / 25;
        const std::vector<double> times = pictureTimes(output);
        ASSERT_EQ(times.size(), numbers.size());
        for (size_t i = 1; i < times.size(); ++i) {
            const bool firstOfRun = i == 1 || numbers[i - 2] + 1 != numbers[i - 1];
            if (numbers[i] != numbers[i - 1] + 1)
                EXPECT_GT(times[i] - times[i - 1], step / 2) << "after picture " << numbers[i - 1];
            else if (firstOfRun)
                EXPECT_TRUE(times[i] - times[i - 1] > step - step / 20 && times[i] - times[i - 1] < 2 * step)
                    << "after picture " << numbers[i - 1] << ": " << times[i] - times[i - 1];
            else
                EXPECT_NEAR(times[i] - times[i - 1], step, step / 20) << "after picture " << numbers[i - 1];
        }
        EXPECT_TRUE(ffmpegDecodesCleanly(output));
    }
}

// The MP4 form of H.264 (a parameter set record, units after their lengths) is not written into a program stream as
// it is: a copy is refused, with no file left behind.
TEST(ProgramStreamH264, Mp4FormH264IsNotCopiedIntoAProgramStream) {
    const std::string source = MediaFixtures::noAudio();
    ASSERT_FALSE(source.empty());
    const std::string dir = MediaFixtures::freshDir("ps-h264-mp4");
    EXPECT_LT(convert(source, dir + "/copy.mpg", copyBoth), 0);
    EXPECT_TRUE(enginetest::filesIn(dir).empty());
}

// Under a size limit, an H.264 picture smaller than a pack is counted as the pack it is padded to. Before: each was
// counted at its own size (25-800 bytes) and written as 2048, so a copy of the 4 s clip at 100 kbit/s limited to
// 60 kB wrote 207 kB, pictures 0-83 with 0.65 s of their sound; now it stays under the limit.
TEST(ProgramStreamH264, SizeLimitedOutputsCountThePaddedPictures) {
    const std::string source = NumberedClips::lowRateH264ProgramStream("mp2");
    ASSERT_FALSE(source.empty());
    const int64_t limit = 60'000;
    ASSERT_GT(static_cast<int64_t>(std::filesystem::file_size(source)), 2 * limit);
    struct Case {
        const char* name;
        void (*setup)(CONVERT_HANDLE);
    };
    const Case cases[] = {
        {"copy.mpg", copyBoth},
        {"keep-original.mpg", [](CONVERT_HANDLE) {}},
        {"encoded.mpg",
         [](CONVERT_HANDLE h) {
             EXPECT_GT(apiMediaConvertSetVcodec(h, "H264"), 0);
             EXPECT_GT(apiMediaConvertSetAcodec(h, "MP2"), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = MediaFixtures::freshDir("ps-h264-limited") + "/" + c.name;
        enginetest::Job job;
        ASSERT_GT(apiMediaConvertSetInputMedia(job.h, source.c_str()), 0);
        c.setup(job.h);
        ASSERT_GT(apiMediaConvertSetLimitFileSize(job.h, limit), 0);
        ASSERT_GT(apiMediaConvertSetOutputPath(job.h, output.c_str()), 0);
        ASSERT_GT(apiMediaConvertStart(job.h), 0);
        EXPECT_GT(apiMediaConvertGetLimitedEnd(job.h), 0);
        EXPECT_LE(static_cast<int64_t>(std::filesystem::file_size(output)), limit);
        const FfprobeResult probe = ffprobe(output);
        ASSERT_NE(probe.firstVideo(), nullptr);
        EXPECT_EQ(probe.firstVideo()->codecName, "h264");
        // The pictures from the first on; a picture that reordered ones before it refer to may close the file
        // without them.
        const std::vector<int> numbers = PictureNumbers::read(output);
        ASSERT_GE(numbers.size(), 10u) << PictureNumbers::describe(numbers);
        const std::vector<int> held(numbers.begin(), numbers.end() - 2);
        EXPECT_EQ(held, PictureNumbers::range(0, int(held.size()) - 1)) << PictureNumbers::describe(numbers);
        EXPECT_TRUE(ffmpegDecodesCleanly(output));
    }
}
