// H.264 with MP2 sound in an MPEG program stream (.mpg), as camcorders and set-top recorders write it: FFmpeg's
// program stream writer takes H.264, so copies and Keep Original stay H.264 rather than being refused or written as
// MPEG-1 video.
#include "EngineTestSupport.h"
#include "JoinTestSupport.h"
#include "libMediaCore.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <functional>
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

std::vector<int> joined(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
} // namespace

// Before: every copy was refused ("h264 cannot be stored in mpeg"), and Keep Original and the copy join (which
// encodes ranges it cannot cut exactly by copying) wrote MPEG-1 video.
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
        // Whether the pictures are the source's packets. Pictures encoded again at this small size share the writer's
        // packets, and those that do not start one go untimed, which the ffmpeg program complains of.
        bool copied;
    };
    const Case cases[] = {
        {"keep-original.mpg", [&](const std::string& out) { return convert(source, out) > 0; },
         PictureNumbers::range(0, 49), true},
        {"keep-original-range.mpg",
         [&](const std::string& out) {
             return convert(source, out, [](CONVERT_HANDLE h) {
                        EXPECT_GT(apiMediaConvertSetCutTime(h, 400'000, 1'600'000), 0);
                    }) > 0;
         },
         PictureNumbers::range(10, 39), false},
        {"whole-copy.mpg", [&](const std::string& out) { return convert(source, out, copyBoth) > 0; },
         PictureNumbers::range(0, 49), true},
        {"copy-join.mpg",
         [&](const std::string& out) {
             return jointest::copyJoin(source, {{0, 0.48}, {0.96, 2.0}}, out);
         },
         joined(PictureNumbers::range(0, 11), PictureNumbers::range(24, 49)), false},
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
        EXPECT_EQ(numbers, c.pictures) << PictureNumbers::describe(numbers);
        if (c.copied) {
            EXPECT_TRUE(ffmpegDecodesCleanly(output));
        }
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
