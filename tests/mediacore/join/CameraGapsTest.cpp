// An IP camera's MJPEG + mu-law .avi skips pictures: empty chunks stand for them while the sound runs on. A gap is
// time: the ranges the splitter and the easy cutter hand the engine keep their ends in it, and cuts and joins keep
// its length with its sound. A copy keeps each picture where its time says, the gap before it included; an encoded
// range is filled from its start, its first picture showing from there (as a cut of a capture that dropped frames
// is, AviPicturesTest), the later ones at their times.
#include "mediacore/JoinTestSupport.h"

#include "read/PictureRange.h"

#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using namespace jointest;

namespace {

constexpr double kPicture = 0.1;      // 10 pictures a second
constexpr double kSoundChunk = 0.128; // the source's sound chunks: 1024 samples at 8 kHz
constexpr double kSeconds = 12;
constexpr double kSample = 1.0 / 8000 + 1e-6; // the sound's sample, and a little for the reading's rounding

bool missing(int n) {
    return (n >= 30 && n <= 49) || (n >= 80 && n <= 84);
}

// 12 s at 10 fps whose pictures 30-49 and 80-84 are left out with their times kept: the AVI writer puts an empty
// chunk in the place of each, as a camera does. The sound (mu-law, 8 kHz mono) has no gap.
std::string cameraAvi() {
    return MediaFixtures::make(
        "camera_gaps_mjpeg_mulaw.avi",
        PictureNumbers::videoSource("10", kSeconds) +
            " -f lavfi -i sine=frequency=440:sample_rate=8000:duration=12"
            " -vf \"select='not(between(n\\,30\\,49)+between(n\\,80\\,84))'\" -fps_mode passthrough"
            " -c:v mjpeg -q:v 3 -c:a pcm_mulaw -ac 1");
}

// The pictures starting in [from, to) of the camera's file.
std::vector<int> picturesIn(double from, double to) {
    std::vector<int> numbers;
    for (int n = 0; n < int(kSeconds / kPicture); ++n)
        if (!missing(n) && n * kPicture >= from - 1e-9 && n * kPicture < to - 1e-9)
            numbers.push_back(n);
    return numbers;
}

// The length of the first sound stream as the ffmpeg program decodes it (s).
double soundSeconds(const std::string& path) {
    const std::string raw = ffmpegMonoSound(path, 8000);
    return double(raw.size()) / 2 / 8000;
}

int64_t us(double seconds) {
    return std::llround(seconds * 1e6);
}

using Range = std::pair<double, double>;

} // namespace

TEST(CameraGaps, TheSourceSkipsPicturesWithEmptyChunks) {
    const std::string clip = cameraAvi();
    ASSERT_FALSE(clip.empty());
    EXPECT_EQ(PictureNumbers::read(clip), picturesIn(0, kSeconds));
    const FfprobeResult probe = ffprobe(clip);
    ASSERT_TRUE(probe.ok && probe.firstVideo());
    EXPECT_EQ(probe.firstVideo()->frameCount, 120) << "a chunk for every picture's place";
    EXPECT_NEAR(probe.duration, kSeconds, 0.01);
    EXPECT_NEAR(soundSeconds(clip), kSeconds, 0.01);
}

// Splitting into 3 equal parts ("4 s"), by "5 secs", and the easy cutter's merged segments: an end inside a gap,
// after the picture before has ended, stays where it is (before, 4.0 became 5.0 and 8.0 became 8.5: the first piece
// took the gap's sound and the next ones showed their first picture at once). An end inside a picture still moves
// to the next picture's start.
TEST(CameraGaps, RangeEndsInsideAGapStayWhereTheyAre) {
    const std::string clip = cameraAvi();
    ASSERT_FALSE(clip.empty());
    struct Case {
        Range range;
        Range aligned;
    };
    const Case cases[] = {
        {{0, 4}, {0, 4}},           {{4, 8}, {4, 8}},          {{8, 12}, {8, 12}},          {{5, 10}, {5, 10}},
        {{4.0, 5.6}, {4.0, 5.6}},   {{8.2, 9.3}, {8.2, 9.3}},  {{3.05, 7.95}, {3.05, 8.0}}, {{1.05, 2.05}, {1.1, 2.1}},
        {{2.95, 6.05}, {3.0, 6.1}}, {{1.0, 2.95}, {1.0, 3.0}},
    };
    std::vector<mediacore::PictureRange::Range> ranges;
    for (const Case& c : cases)
        ranges.emplace_back(us(c.range.first), us(c.range.second));
    const auto aligned = mediacore::PictureRange::aligned(clip, ranges);
    ASSERT_EQ(aligned.size(), ranges.size());
    for (size_t i = 0; i < ranges.size(); ++i) {
        SCOPED_TRACE(std::to_string(cases[i].range.first) + "-" + std::to_string(cases[i].range.second));
        EXPECT_NEAR(double(aligned[i].first), double(us(cases[i].aligned.first)), 1000.0);
        EXPECT_NEAR(double(aligned[i].second), double(us(cases[i].aligned.second)), 1000.0);
    }
}

// Cuts with the codecs left as they are (the splitter's pieces, the easy cutter's separate files, the C interface's
// cut): the pictures of the range, the first after the gap's time, the file stating the range's length and holding
// its sound. Before: the piece 0-4 s stated 3.0 s, the cut 1.37-4.21 s stated 1.6 s, and 3.2-4.8 s (inside the gap)
// failed as unreadable. Encoded into H.264: the same pictures and sound, the first showing from the range's start.
TEST(CameraGaps, CutsKeepTheGapsTimeWithItsSound) {
    const std::string clip = cameraAvi();
    ASSERT_FALSE(clip.empty());
    struct Case {
        Range range;
        bool encoded;
    };
    const Case cases[] = {{{0, 4}, false},    {{4, 8}, false},   {{8, 12}, false},      {{0, 5}, false},
                          {{5, 10}, false},   {{10, 12}, false}, {{1.37, 4.21}, false}, {{3.2, 4.8}, false},
                          {{4.0, 5.6}, true}, {{3.2, 4.8}, true}};
    const std::string dir = MediaFixtures::freshDir("camera-gap-cuts");
    int made = 0;
    for (const Case& c : cases) {
        const Range& r = c.range;
        SCOPED_TRACE(std::to_string(r.first) + "-" + std::to_string(r.second) + (c.encoded ? " encoded" : " copied"));
        const std::string output = dir + "/cut-" + std::to_string(made++) + (c.encoded ? ".mp4" : ".avi");
        ASSERT_GT(enginetest::convert(clip, output,
                                      [&](CONVERT_HANDLE h) {
                                          ASSERT_GT(apiMediaConvertSetCutTime(h, us(r.first), us(r.second)), 0);
                                          if (c.encoded)
                                              apiMediaConvertSetVcodec(h, "H264");
                                      }),
                  0);
        std::vector<int> expected = picturesIn(r.first, r.second);
        // A range in which no picture starts shows the picture on screen at its start, the last before it.
        double firstAt = expected.empty() || c.encoded ? r.first : expected.front() * kPicture;
        if (expected.empty()) {
            int before = int(std::floor(r.first / kPicture));
            while (missing(before))
                --before;
            expected = {before};
        }
        EXPECT_EQ(PictureNumbers::read(output), expected) << PictureNumbers::describe(PictureNumbers::read(output));
        const std::vector<double> times = PictureNumbers::times(output);
        ASSERT_FALSE(times.empty());
        // AVI counts whole pictures: a copy's first waits the whole pictures of the gap before it.
        EXPECT_NEAR(times.front(), std::floor((firstAt - r.first) / kPicture + 1e-6) * kPicture, 0.001);
        const double length = r.second - r.first;
        if (c.encoded) {
            // The last picture shows to the range's end.
            const FfprobeResult probe = ffprobe(output);
            ASSERT_NE(probe.firstVideo(), nullptr);
            EXPECT_NEAR(probe.firstVideo()->duration, length, 0.01);
        } else {
            // Stated in whole pictures.
            EXPECT_NEAR(ffprobe(output).duration, length, kPicture + 0.001);
        }
        // Copied, the mu-law sound is cut at the sample; encoded, by the sound encoder's frames.
        EXPECT_NEAR(soundSeconds(output), length, c.encoded ? kSoundChunk : kSample);
    }
}

// Joins of ranges that start or lie inside a gap: the encoded merge of the easy cutter and the C interface's copy
// join. Before: the merge of 4.00-5.60 and 8.20-9.30 lasted 1.4 s with its pictures back to back (its ranges moved to
// 5.0 and 8.5); the copy join of 0.5-2.5 and 3.0-5.0 s held picture 50, from outside both ranges, and 2.2 s for 4.0 s.
// The merge, encoded, shows each range's first picture from the range's start; a copy keeps the gap before it. A copied
// range wholly inside the gap shows the picture on screen there, the last before the gap, for all of its length, with
// its sound: before, 3.2-4.8 s after 0.5-2.5 s held pictures 5-24 alone, picture 24 of the clip before staying on
// screen over the second part's 1.6 s. Encoded, such a range shows that picture for its length too: before, the join
// stated 2.1 s (the picture shown for one frame) and held 3.6 s of sound.
TEST(CameraGaps, JoinsKeepTheGapsTimeWithItsSound) {
    const std::string clip = cameraAvi();
    ASSERT_FALSE(clip.empty());
    struct Case {
        const char* what;
        bool copy;
        std::vector<Range> ranges;
    };
    const Case cases[] = {
        {"the easy cutter's merge", false, {{4.0, 5.6}, {8.2, 9.3}}},
        {"a copy join starting in the gaps", true, {{4.0, 5.6}, {8.2, 9.3}}},
        {"a copy join of a range inside the gap", true, {{0.5, 2.5}, {3.0, 5.0}}},
        {"a copy join of a range wholly inside the gap", true, {{0.5, 2.5}, {3.2, 4.8}}},
        {"an encoded join of a range wholly inside the gap", false, {{0.5, 2.5}, {3.2, 4.8}}},
    };
    const std::string dir = MediaFixtures::freshDir("camera-gap-joins");
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string output = dir + "/join-" + std::to_string(made++) + ".avi";
        std::vector<mediacore::PictureRange::Range> asked;
        for (const Range& r : c.ranges)
            asked.emplace_back(us(r.first), us(r.second));
        // As the easy cutter hands them on.
        const auto ranges = mediacore::PictureRange::aligned(clip, asked);
        ASSERT_EQ(ranges.size(), asked.size());
        {
            Join join;
            for (const auto& r : ranges)
                ASSERT_NE(apiMediaJoinAddMediaClip(join.h, clip.c_str(), r.first, r.second), nullptr);
            if (c.copy) {
                ASSERT_GT(apiMediaJoinSetVideoCodec(join.h, "copy"), 0);
                ASSERT_GT(apiMediaJoinSetAudioCodec(join.h, "copy"), 0);
            }
            ASSERT_GT(apiMediaJoinSetOutputPath(join.h, output.c_str()), 0);
            ASSERT_GE(apiMediaJoinStart(join.h), 0);
        }
        std::vector<int> expected;
        std::vector<double> expectedTimes;
        double offset = 0;
        for (const Range& r : c.ranges) {
            // A range in which no picture starts shows the one on screen there, the last before the gap, from its
            // start on.
            if (picturesIn(r.first, r.second).empty()) {
                expected.push_back(picturesIn(0, r.first).back());
                expectedTimes.push_back(offset);
            }
            for (int n : picturesIn(r.first, r.second)) {
                const bool fillsTheStart = !c.copy && n == picturesIn(r.first, r.second).front();
                expected.push_back(n);
                expectedTimes.push_back(offset + (fillsTheStart ? 0 : n * kPicture - r.first));
            }
            offset += r.second - r.first;
        }
        const std::vector<int> numbers = PictureNumbers::read(output);
        EXPECT_EQ(numbers, expected) << PictureNumbers::describe(numbers);
        const std::vector<double> times = PictureNumbers::times(output);
        ASSERT_EQ(times.size(), expectedTimes.size());
        // Copied sound is cut at the sample where each part starts and ends.
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], expectedTimes[i], 0.001) << "picture " << expected[i];
        EXPECT_NEAR(ffprobe(output).duration, offset, kPicture + 0.001);
        EXPECT_NEAR(soundSeconds(output), offset, kSample);
    }
}

// Pieces of a copy under a size limit, each started where the one before says it ended, as the splitter's size
// split chains them: together they hold every picture once and the sound once, and each holds the sound of the time
// it says it spans, a gap's included. Before: under a limit of 0.45 of the file the first piece said it ended at 3.0 s,
// where picture 29 ends, yet held 4.74 s of sound, which the next piece held again; under 0.32 a piece said it ended
// at 8.0 s, at the second gap, yet held pictures 85-86, which the next piece held again; every piece held up to
// 0.13 s of sound past its end.
TEST(CameraGaps, SizeLimitedCopiesChainWithoutLosingOrDoublingTime) {
    const std::string clip = cameraAvi();
    ASSERT_FALSE(clip.empty());
    // Limits whose pieces end inside a picture run, at the start of a gap and after it.
    for (const double share : {0.32, 0.34, 0.45}) {
        SCOPED_TRACE("a limit of " + std::to_string(share) + " of the file");
        const std::string dir = MediaFixtures::freshDir("camera-gap-limited");
        const int64_t limit = int64_t(double(std::filesystem::file_size(clip)) * share);
        std::vector<int> all;
        double sound = 0;
        int64_t startUs = 0;
        for (int piece = 0; startUs < us(kSeconds) && piece < 8; ++piece) {
            SCOPED_TRACE("piece " + std::to_string(piece) + " from " + std::to_string(startUs) + " µs");
            const std::string output = dir + "/piece-" + std::to_string(piece) + ".avi";
            enginetest::Job job;
            ASSERT_GT(apiMediaConvertSetInputMedia(job.h, clip.c_str()), 0);
            if (startUs > 0) {
                ASSERT_GT(apiMediaConvertSetCutTime(job.h, startUs, us(kSeconds)), 0);
            }
            enginetest::copyBoth(job.h);
            ASSERT_GT(apiMediaConvertSetLimitFileSize(job.h, limit), 0);
            ASSERT_GT(apiMediaConvertSetOutputPath(job.h, output.c_str()), 0);
            ASSERT_GT(apiMediaConvertStart(job.h), 0);
            const int64_t limitedEnd = apiMediaConvertGetLimitedEnd(job.h);
            const int64_t endUs = limitedEnd > 0 ? limitedEnd : us(kSeconds);
            ASSERT_GT(endUs, startUs);
            const std::vector<int> numbers = PictureNumbers::read(output);
            const double from = double(startUs) / 1e6, to = double(endUs) / 1e6;
            std::vector<int> expected = picturesIn(from, to);
            EXPECT_EQ(numbers, expected) << PictureNumbers::describe(numbers) << " for " << from << "-" << to << " s";
            all.insert(all.end(), numbers.begin(), numbers.end());
            const double held = soundSeconds(output);
            EXPECT_NEAR(held, to - from, kSample) << from << "-" << to << " s";
            sound += held;
            startUs = endUs;
        }
        EXPECT_EQ(startUs, us(kSeconds)) << "the pieces end before the file does";
        EXPECT_EQ(all, picturesIn(0, kSeconds)) << PictureNumbers::describe(all);
        EXPECT_NEAR(sound, kSeconds, 0.001);
    }
}
