// A film's timecode (a QuickTime timecode track) goes with its copies into containers that hold one, starting at the
// first picture each copy holds.
#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"
#include "mediacore/JoinTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

using enginetest::convert;
using enginetest::copyBoth;

namespace {
// 3 s of numbered pictures at 29.97 a second with AAC, the timecode track starting at 01:00:00;00 (drop frame).
std::string withTimecode(const std::string& name, const std::string& video) {
    return MediaFixtures::make(name, PictureNumbers::videoSource("30000/1001", 3) +
                                         " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 " + video +
                                         " -c:a aac -timecode '01:00:00;00'");
}

// The timecode ffprobe reads off the file's timecode track ("" with none).
std::string timecodeTrack(const std::string& path) {
    std::istringstream lines(captureOutput("ffprobe -v error -show_entries stream=codec_tag_string:stream_tags=timecode"
                                           " -of csv=p=0 " +
                                           MediaFixtures::quote(path)));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("tmcd,", 0) == 0)
            return line.substr(5);
    return "";
}

} // namespace

// Before: every output lost the timecode track, whole copies too.
TEST(TimecodeCopy, CopiesKeepTheTimecodeFromTheirFirstPicture) {
    const std::string h264 = withTimecode("timecode_h264.mov", "-c:v libx264 -preset ultrafast -g 15 -pix_fmt yuv420p");
    const std::string mjpeg = withTimecode("timecode_mjpeg.mov", "-c:v mjpeg -q:v 3");
    ASSERT_FALSE(h264.empty());
    ASSERT_FALSE(mjpeg.empty());
    ASSERT_EQ(timecodeTrack(h264), "01:00:00;00");
    const auto range = [](int64_t fromUs, int64_t toUs, bool copy) {
        return [=](CONVERT_HANDLE h) {
            if (copy)
                copyBoth(h);
            EXPECT_GT(apiMediaConvertSetCutTime(h, fromUs, toUs), 0);
        };
    };
    struct Case {
        const char* name;
        std::function<bool(const std::string& output)> run;
        const char* timecode;
        int firstPicture;
    };
    const Case cases[] = {
        {"keep-original.mov", [&](const std::string& out) { return convert(h264, out) > 0; }, "01:00:00;00", 0},
        {"whole-copy.mov", [&](const std::string& out) { return convert(h264, out, copyBoth) > 0; }, "01:00:00;00", 0},
        {"whole-copy.mp4", [&](const std::string& out) { return convert(h264, out, copyBoth) > 0; }, "01:00:00;00", 0},
        // Picture 30 starts at 1.001 s: the first of the range, a second after the film's first picture.
        {"copy-cut.mov",
         [&](const std::string& out) { return convert(h264, out, range(1'000'000, 2'000'000, true)) > 0; },
         "01:00:01;00", 30},
        {"keep-original-range.mov",
         [&](const std::string& out) { return convert(mjpeg, out, range(2'000'000, 2'600'000, false)) > 0; },
         "01:00:02;00", 60},
        {"copy-join.mov",
         [&](const std::string& out) {
             return jointest::copyJoin(h264, {{0.5, 1.2}, {2.0, 2.8}}, out);
         },
         "01:00:00;15", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = MediaFixtures::freshDir("timecode-copy") + "/" + c.name;
        ASSERT_TRUE(c.run(output));
        EXPECT_EQ(timecodeTrack(output), c.timecode);
        const std::vector<int> numbers = PictureNumbers::read(output);
        ASSERT_FALSE(numbers.empty());
        EXPECT_EQ(numbers.front(), c.firstPicture) << PictureNumbers::describe(numbers);
        EXPECT_TRUE(ffmpegDecodesCleanly(output));
    }
}
