// An encoded join of ranges that start or end inside a picture keeps each range's pictures and plays, under them,
// the source's sound over the time they span: no silence made up where a range's last picture runs on past its
// end, and none of the source's sound left out where the next range's first picture starts after its start.
#include "mediacore/JoinTestSupport.h"
#include "mediacore/SoundSamples.h"

#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

using namespace jointest;

namespace {

constexpr double kSeconds = 2;
constexpr double kPicture = 0.04; // 25 pictures a second

using Range = std::pair<double, double>; // seconds on the file's timeline

// Where the first picture starting at or after `seconds` starts.
double pictureStartFrom(double seconds) {
    return std::max(0.0, std::ceil(seconds / kPicture - 1e-6) * kPicture);
}

std::vector<int> picturesIn(const Range& range) {
    std::vector<int> numbers;
    for (int n = 0; n * kPicture < kSeconds - 1e-6; ++n)
        if (n * kPicture >= range.first - 1e-6 && n * kPicture < range.second - 1e-6)
            numbers.push_back(n);
    return numbers;
}

// Where `got` departs from the source's samples over `parts` laid end to end, each to a sample at either end
// (sample rounding at a seam), or "".
std::string departure(const std::vector<int32_t>& got, const std::vector<int32_t>& source,
                      const std::vector<Range>& parts, int rate) {
    std::ostringstream text;
    int64_t at = 0, wanted = 0;
    for (const Range& part : parts) {
        const int64_t from = soundtest::sampleAt(part.first, rate), to = soundtest::sampleAt(part.second, rate);
        wanted += to - from;
        bool found = false;
        for (int64_t shift = -1; shift <= 1 && !found; ++shift) {
            found = true;
            for (int64_t i = 1; i + 1 < to - from && found; ++i) {
                const int64_t g = at + i, s = from + shift + i;
                found = g < int64_t(got.size()) && s >= 0 && s < int64_t(source.size()) && got[g] == source[s];
            }
        }
        if (!found) {
            int64_t same = 1;
            while (at + same < int64_t(got.size()) && from + same < int64_t(source.size()) &&
                   got[at + same] == source[from + same])
                ++same;
            text << "samples " << at << "-" << at + (to - from) << " are not the source's " << from << "-" << to << " ("
                 << part.first << "-" << part.second << " s): they depart " << same << " samples in; ";
        }
        at += to - from;
    }
    if (std::llabs(int64_t(got.size()) - wanted) > int64_t(2 * parts.size()))
        text << got.size() << " samples; wanted " << wanted;
    return text.str();
}

} // namespace

// Before: Cinepak + 8-bit PCM at 25 fps, 0-0.416 s and 1.416-2.0 s, held 529 samples of silence at 0.416 s and left
// out the source's last 529 samples; the same in FFV1 + FLAC .mkv, whose sound was moreover cut up to 16 samples off
// the edges (each FLAC frame's time is rounded to Matroska's milliseconds). Joined on a frame grid (the source's
// codecs), each picture holds a frame, so the second range's sound starts where its first picture does (1.44 s).
// Encoded into H.264, whose pictures keep their own times, the first picture fills the range from its start, and the
// sound starts there.
TEST(RangeSeamSound, EachRangePlaysTheSourcesSoundOverTheTimeItsPicturesSpan) {
    const std::string cinepak =
        MediaFixtures::make("seam_cinepak_u8.avi", PictureNumbers::videoSource("25", kSeconds) + " " +
                                                       soundtest::risingTone(22050, kSeconds) +
                                                       " -c:v cinepak -g 12 -c:a pcm_u8 -shortest");
    const std::string ffv1 =
        MediaFixtures::make("seam_ffv1_flac.mkv", PictureNumbers::videoSource("25", kSeconds, 161, 91) + " " +
                                                      soundtest::risingTone(44100, kSeconds) +
                                                      " -c:v ffv1 -pix_fmt yuv444p -g 25 -c:a flac -shortest");
    struct Case {
        const char* what;
        std::string clip;
        const char* output;
        const char* videoCodec; // nullptr: the source's
        int rate;
        bool ownTimes; // the output's pictures keep their own times
    };
    const Case cases[] = {
        {"Cinepak + PCM .avi", cinepak, "joined.avi", nullptr, 22050, false},
        {"FFV1 + FLAC .mkv at an odd size", ffv1, "joined.mkv", nullptr, 44100, false},
        {"FFV1 + FLAC .mkv into H.264 + FLAC", ffv1, "joined.mkv", "H264", 44100, true},
    };
    const std::vector<Range> ranges = {{0, 0.416}, {1.416, kSeconds}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.clip.empty());
        const std::string output = MediaFixtures::freshDir("range-seam-sound") + "/" + c.output;
        {
            Join join;
            for (const Range& r : ranges)
                ASSERT_NE(join.add(c.clip, r.first, r.second), nullptr);
            if (c.videoCodec) {
                ASSERT_GT(apiMediaJoinSetVideoCodec(join.h, c.videoCodec), 0);
            }
            ASSERT_GT(apiMediaJoinSetOutputPath(join.h, output.c_str()), 0);
            ASSERT_GT(apiMediaJoinStart(join.h), 0);
        }
        std::vector<int> pictures;
        std::vector<double> times;
        std::vector<Range> sound;
        double offset = 0;
        for (const Range& r : ranges) {
            // The last picture runs on to its end; the first shows from the start (own times) or starts the sound.
            const Range part(c.ownTimes ? r.first : pictureStartFrom(r.first),
                             r.second >= kSeconds ? kSeconds : pictureStartFrom(r.second));
            sound.push_back(part);
            // Each picture over its own sound, the first from the part's start.
            const std::vector<int> in = picturesIn(r);
            for (int n : in) {
                pictures.push_back(n);
                times.push_back(offset + (n == in.front() ? 0 : n * kPicture - part.first));
            }
            offset += part.second - part.first;
        }
        const std::vector<int> got = PictureNumbers::read(output);
        EXPECT_EQ(got, pictures) << PictureNumbers::describe(got);
        const std::vector<double> gotTimes = PictureNumbers::times(output);
        ASSERT_EQ(gotTimes.size(), times.size());
        // From the first picture: a container may move every stream by a sound encoder's priming.
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(gotTimes[i] - gotTimes[0], times[i], 0.001) << "picture " << pictures[i];
        const FfprobeResult probe = ffprobe(output);
        ASSERT_NE(probe.firstAudio(), nullptr);
        ASSERT_EQ(probe.firstAudio()->sampleRate, c.rate);
        const std::string where = departure(soundtest::samplesOf(output), soundtest::samplesOf(c.clip), sound, c.rate);
        EXPECT_TRUE(where.empty()) << where;
    }
}
