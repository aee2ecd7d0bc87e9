// H.264 in an MPEG program stream at a low rate: FFmpeg's program stream writer times only the first picture that
// starts in each pack, so most pictures smaller than a pack carry no time at all. Every copy of such a file gives
// those pictures their times from their order and holds each picture of its range once, timed, decoding cleanly.
#include "mediacore/JoinTestSupport.h"

#include "support/NumberedClips.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace jointest;

namespace {

// How many of the file's video packets carry no time, as the ffprobe program reads them.
int untimedPictures(const std::string& path) {
    const std::string packets = captureOutput("ffprobe -v error -select_streams v:0 -show_entries packet=pts "
                                              "-of csv=p=0 " +
                                              MediaFixtures::quote(path));
    int untimed = 0;
    for (size_t at = packets.find("N/A"); at != std::string::npos; at = packets.find("N/A", at + 1))
        ++untimed;
    return untimed;
}

std::vector<int> twice(const std::vector<int>& numbers) {
    std::vector<int> both = numbers;
    both.insert(both.end(), numbers.begin(), numbers.end());
    return both;
}

} // namespace

TEST(UntimedH264Pictures, TheShapeLeavesMostPicturesUntimed) {
    for (const char* sound : {"mp2", "ac3"}) {
        const std::string clip = NumberedClips::lowRateH264ProgramStream(sound);
        ASSERT_FALSE(clip.empty());
        EXPECT_GT(untimedPictures(clip), 50) << sound;
        EXPECT_EQ(PictureNumbers::read(clip), PictureNumbers::range(0, 99)) << sound;
    }
}

// Before: the whole copy and the copy cut failed "write packet failed: Invalid argument", and the copy join of the
// whole file twice (the joiner's Keep Original of whole clips) held its few timed pictures alone and did not decode
// cleanly.
TEST(UntimedH264Pictures, CopiesHoldEveryPictureTimed) {
    struct Case {
        const char* name;
        const char* sound;
        std::function<bool(const std::string& clip, const std::string& output)> run;
        // The pictures it holds; for a copy cut, its range's (see below).
        std::vector<int> pictures;
        // A copy cut starts on the key picture at or before its range and ends with what is decoded before its stop:
        // it holds its range's pictures in one run, the pictures from that key picture before them.
        bool exact = true;
    };
    const auto wholeCopy = [](const std::string& clip, const std::string& out) {
        return enginetest::convert(clip, out, enginetest::copyBoth) > 0;
    };
    const std::pair<double, double> cut = {1.1, 2.4};
    const auto copyCut = [&cut](const std::string& clip, const std::string& out) {
        return enginetest::convert(clip, out, [&cut](CONVERT_HANDLE h) {
                   enginetest::copyBoth(h);
                   apiMediaConvertSetCutTime(h, std::llround(cut.first * 1e6), std::llround(cut.second * 1e6));
               }) > 0;
    };
    const auto copyJoinTwice = [](const std::string& clip, const std::string& out) {
        return copyJoin(clip, {{0, 0}, {0, 0}}, out);
    };
    const Case cases[] = {
        {"whole-copy-mp2.mpg", "mp2", wholeCopy, PictureNumbers::range(0, 99)},
        {"whole-copy-ac3.mpg", "ac3", wholeCopy, PictureNumbers::range(0, 99)},
        {"copy-cut-ac3.mpg", "ac3", copyCut,
         NumberedClips::picturesOfRanges(NumberedClips::lowRateH264ProgramStream("ac3"), {cut}), false},
        {"copy-join-twice.mpg", "mp2", copyJoinTwice, twice(PictureNumbers::range(0, 99))},
        {"copy-join-twice-ac3.mpg", "ac3", copyJoinTwice, twice(PictureNumbers::range(0, 99))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string clip = NumberedClips::lowRateH264ProgramStream(c.sound);
        ASSERT_FALSE(clip.empty());
        const std::string output = MediaFixtures::freshDir("untimed-h264") + "/" + c.name;
        if (!c.run(clip, output)) {
            ADD_FAILURE() << "the job failed";
            continue;
        }
        const FfprobeResult out = ffprobe(output);
        ASSERT_TRUE(out.ok);
        ASSERT_NE(out.firstVideo(), nullptr);
        EXPECT_EQ(out.firstVideo()->codecName, "h264");
        const std::vector<int> numbers = PictureNumbers::read(output);
        if (c.exact) {
            EXPECT_EQ(numbers, c.pictures) << PictureNumbers::describe(numbers);
        } else {
            const auto first = std::find(numbers.begin(), numbers.end(), c.pictures.front());
            ASSERT_NE(first, numbers.end()) << PictureNumbers::describe(numbers);
            EXPECT_TRUE(std::search(numbers.begin(), numbers.end(), c.pictures.begin(), c.pictures.end()) == first)
                << PictureNumbers::describe(numbers);
            EXPECT_EQ(std::vector<int>(numbers.begin(), first),
                      PictureNumbers::range(c.pictures.front() - int(first - numbers.begin()), c.pictures.front() - 1))
                << PictureNumbers::describe(numbers);
        }
        // Each picture shown a picture's length after the one before it, as the ffmpeg program reads the file.
        const std::vector<double> times = PictureNumbers::times(output);
        EXPECT_EQ(times.size(), numbers.size());
        for (size_t i = 1; i < std::min(times.size(), numbers.size()); ++i)
            if (numbers[i] == numbers[i - 1] + 1)
                EXPECT_NEAR(times[i] - times[i - 1], 0.04, 0.002) << "after picture " << numbers[i - 1];
            else
                EXPECT_GT(times[i] - times[i - 1], 0.02) << "after picture " << numbers[i - 1];
        EXPECT_TRUE(ffmpegDecodesCleanly(output));
    }
}
