// A program stream need not time every picture: an MPEG-2 elementary stream muxed into .mpg by copy (as the ffmpeg
// program does it) carries times on its B-pictures only, and its reader guesses decoding times for the key and
// forward-predicted ones. Every job of such a file holds each picture of its range once, where a player shows it.
#include "mediacore/JoinTestSupport.h"

#include "support/NumberedClips.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace jointest;

namespace {

// 2 s of numbered pictures at 25 a second, key pictures every 12 with two B-pictures between references, and MP2
// sound; the video stream's key and P-pictures carry no presentation time.
std::string untimedMpg() {
    const std::string plain =
        MediaFixtures::make("untimed_plain.m2v", PictureNumbers::videoSource("25", 2) +
                                                     " -c:v mpeg2video -b:v 2M -g 12 -bf 2 -f mpeg2video");
    if (plain.empty())
        return "";
    return MediaFixtures::make("untimed_anchors.mpg", "-i " + MediaFixtures::quote(plain) +
                                                          " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2"
                                                          " -c:v copy -c:a mp2 -b:a 128k");
}

using Range = std::pair<double, double>; // seconds on the file's timeline; a stop of 0: to the file's end

// Where a file's pictures and sound start and end (s, on its own clock).
struct Edges {
    double picturesStart = 0, picturesEnd = 0, soundStart = 0, soundEnd = 0, soundPacket = 0;
};

Edges edges(const std::string& path) {
    const std::vector<double> pictures = PictureNumbers::times(path);
    const std::vector<double> sound = ffprobePacketTimes(path, "a:0");
    Edges e;
    e.soundPacket = soundPacket(path);
    if (pictures.empty() || sound.empty()) {
        ADD_FAILURE() << path << ": no picture or no sound";
        return e;
    }
    e.picturesStart = pictures.front();
    e.picturesEnd = pictures.back() + 0.04;
    e.soundStart = sound.front();
    e.soundEnd = sound.back() + e.soundPacket;
    return e;
}

// Seconds, as the engine's probe states the file's length (0 when it cannot open it).
double probedDuration(const std::string& clip) {
    MEDIA_HANDLE media = MediaOpen(clip.c_str());
    if (!media)
        return 0;
    const double seconds = MediaGetDuration(media) / 1e6;
    MediaClose(media);
    return seconds;
}

} // namespace

TEST(UntimedMpegPictures, TheShapeLeavesKeyAndPredictedPicturesUntimed) {
    const std::string clip = untimedMpg();
    ASSERT_FALSE(clip.empty());
    const std::string packets = captureOutput("ffprobe -v error -select_streams v:0 -show_entries packet=pts "
                                              "-of csv=p=0 " +
                                              MediaFixtures::quote(clip));
    EXPECT_NE(packets.find("N/A"), std::string::npos) << packets;
    EXPECT_EQ(PictureNumbers::read(clip), PictureNumbers::range(0, 49));
}

TEST(UntimedMpegPictures, CutsAndConvertsHoldEachPictureOfTheirRangeOnce) {
    const std::string clip = untimedMpg();
    ASSERT_FALSE(clip.empty());
    struct Case {
        const char* what;
        Range range; // {0, 0}: the whole file
        const char* output;
        const char* codec; // "copy": both streams copied; nullptr: the output's own
    };
    const Case cases[] = {
        {"the whole file encoded into .mp4", {0, 0}, "whole.mp4", nullptr},
        {"the whole file copied", {0, 0}, "whole.mpg", "copy"},
        {"a range encoded into .mp4", {0.5, 1.5}, "cut.mp4", nullptr},
        {"a range to the end encoded into .mp4", {1.03, 0}, "end.mp4", nullptr},
        {"a range to the end copied", {1.03, 0}, "end.mpg", "copy"},
    };
    // A range to the end stops where the engine's probe says the file ends, as the windows take it: after the last
    // picture (FFmpeg's estimate, from the last times it finds, leaves out the untimed ones).
    const double duration = probedDuration(clip);
    const std::vector<double> starts = NumberedClips::pictureStarts(clip);
    ASSERT_EQ(starts.size(), 50u);
    const Edges source = edges(clip);
    EXPECT_NEAR(duration, starts.back() + 0.04, 0.03);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string output = MediaFixtures::freshDir("untimed-mpeg") + "/" + c.output;
        const bool whole = c.range.first == 0 && c.range.second == 0;
        ASSERT_GT(enginetest::convert(clip, output,
                                      [&](CONVERT_HANDLE h) {
                                          if (!whole)
                                              apiMediaConvertSetCutTime(
                                                  h, std::llround(c.range.first * 1e6),
                                                  std::llround((c.range.second > 0 ? c.range.second : duration) * 1e6));
                                          if (c.codec) {
                                              apiMediaConvertSetVcodec(h, c.codec);
                                              apiMediaConvertSetAcodec(h, c.codec);
                                          }
                                      }),
                  0);
        const std::vector<int> got = PictureNumbers::read(output);
        const std::vector<int> want =
            whole ? PictureNumbers::range(0, 49) : NumberedClips::picturesOfRanges(clip, {c.range});
        if (c.codec && !whole) {
            // A copy starts at a key picture: it may hold the pictures from there, in order, before its range.
            const auto first = std::find(got.begin(), got.end(), want.front());
            ASSERT_NE(first, got.end()) << PictureNumbers::describe(got) << " for " << PictureNumbers::describe(want);
            EXPECT_EQ(std::vector<int>(first, got.end()), want)
                << PictureNumbers::describe(got) << " for " << PictureNumbers::describe(want);
            EXPECT_EQ(std::vector<int>(got.begin(), first),
                      PictureNumbers::range(want.front() - int(first - got.begin()), want.front() - 1))
                << PictureNumbers::describe(got);
        } else {
            EXPECT_EQ(got, want) << PictureNumbers::describe(got) << " for " << PictureNumbers::describe(want);
        }
        // The sound ends with the last picture, or no further from it than the source's does (and starts so with the
        // first, where the whole file is written). Read from the packets and the pictures: an .mpg written with
        // several small pictures to a packet times only some of them, which leaves FFmpeg's estimate of each
        // stream's length astray.
        const Edges out = edges(output);
        const double slack = source.soundPacket + 0.001;
        EXPECT_LE(std::fabs(out.soundEnd - out.picturesEnd), std::fabs(source.soundEnd - source.picturesEnd) + slack);
        if (whole) {
            EXPECT_LE(std::fabs(out.soundStart - out.picturesStart),
                      std::fabs(source.soundStart - source.picturesStart) + slack);
        }
    }
}

TEST(UntimedMpegPictures, ARemovedRangeLeavesEveryPictureAroundIt) {
    const std::string clip = untimedMpg();
    ASSERT_FALSE(clip.empty());
    const double duration = probedDuration(clip);
    const std::vector<Range> kept = {{0, 0.57}, {1.03, duration}};
    const std::string output = MediaFixtures::freshDir("untimed-mpeg-removed") + "/removed.mpg";
    ASSERT_TRUE(copyJoin(clip, kept, output));
    const std::vector<int> got = PictureNumbers::read(output);
    const std::vector<int> want = NumberedClips::picturesOfRanges(clip, kept);
    EXPECT_EQ(got, want) << PictureNumbers::describe(got) << " for " << PictureNumbers::describe(want);
}
