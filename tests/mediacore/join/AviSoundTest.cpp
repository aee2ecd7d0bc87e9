// Cuts and joins written into AVI, which gives each stream no start time of its own (every stream plays from its
// first packet), keep their sound where it plays against the pictures in the source: a cut that starts inside a
// sound packet, or whose video is delayed by its B-pictures, does not put the sound late.
#include "mediacore/JoinTestSupport.h"

#include "support/NumberedClips.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace jointest;

namespace {

std::string xvidAvi() {
    return MediaFixtures::make("numbered_xvid.avi", PictureNumbers::videoSource("25", 4) + NumberedClips::sound() +
                                                        "-c:v mpeg4 -vtag XVID -bf 2 -q:v 4 -g 50 -c:a libmp3lame");
}

std::string h264Aac() {
    return MediaFixtures::make("numbered_h264_aac_bf.mp4", PictureNumbers::videoSource("25", 4) +
                                                               NumberedClips::sound() +
                                                               "-c:v libx264 -preset ultrafast -bf 2 -g 25 -c:a aac");
}

constexpr double kStep = 0.0025; // a 440 Hz period, as the sound is read

// Where the tone first sounds in the file (s, on its timeline), placed by the sound's first packet time; -1 when
// it does not.
double firstTone(const std::string& path) {
    const std::vector<double> packets = ffprobePacketTimes(path, "a:0");
    if (packets.empty())
        return -1;
    const std::string raw = ffmpegMonoSound(path, 48000);
    const size_t block = size_t(std::lround(kStep * 48000));
    for (size_t at = 0; at + 2 * block <= raw.size(); at += 2 * block) {
        int peak = 0;
        for (size_t i = at; i < at + 2 * block; i += 2)
            peak = std::max(peak, std::abs(int(static_cast<int16_t>(static_cast<unsigned char>(raw[i]) |
                                                                    (static_cast<unsigned char>(raw[i + 1]) << 8)))));
        if (peak > 1000)
            return *std::min_element(packets.begin(), packets.end()) + double(at / 2) / 48000;
    }
    return -1;
}

using Range = std::pair<double, double>; // seconds on the file's timeline

} // namespace

TEST(AviSound, CutsAndJoinsIntoAviKeepTheSoundInPlaceAgainstThePictures) {
    struct Case {
        const char* what;
        std::string clip;
        std::vector<Range> ranges; // one: a cut; two: a join of them
        const char* output;
    };
    const Case cases[] = {
        {"an MPEG-4 + MP3 .avi cut from a picture's start", xvidAvi(), {{1.04, 3.0}}, "cut.avi"},
        {"an MPEG-4 + MP3 .avi cut inside a picture", xvidAvi(), {{0.856, 2.856}}, "cut.avi"},
        {"a range removed from an MPEG-4 + MP3 .avi", xvidAvi(), {{0, 1.04}, {2.06, 4.04}}, "removed.avi"},
        {"an H.264 + AAC .mp4 cut into .avi", h264Aac(), {{1.01, 3.0}}, "cut.avi"},
        {"a range removed from an H.264 + AAC .mp4 into .avi", h264Aac(), {{0, 1.01}, {2.0, 4.0}}, "removed.avi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.clip.empty());
        const std::string output = MediaFixtures::freshDir("avi-sound") + "/" + c.output;
        if (c.ranges.size() == 1) {
            ASSERT_GT(enginetest::convert(c.clip, output,
                                          [&](CONVERT_HANDLE h) {
                                              apiMediaConvertSetCutTime(h, std::llround(c.ranges[0].first * 1e6),
                                                                        std::llround(c.ranges[0].second * 1e6));
                                          }),
                      0);
        } else {
            Join join;
            for (const auto& [from, to] : c.ranges)
                ASSERT_NE(join.add(c.clip, from, to), nullptr);
            ASSERT_GT(apiMediaJoinSetVideoCodec(join.h, "copy"), 0);
            ASSERT_GT(apiMediaJoinSetAudioCodec(join.h, "copy"), 0);
            ASSERT_GT(apiMediaJoinSetOutputPath(join.h, output.c_str()), 0);
            ASSERT_GE(apiMediaJoinStart(join.h), 0);
        }
        // The source's tone sounds throughout: in the output it sounds from the first picture on, or from as far
        // before it as the range starts before the source's picture, one sound packet either way.
        const std::vector<double> sourceStarts = NumberedClips::pictureStarts(c.clip);
        const double start = c.ranges.front().first;
        const auto firstIn = std::lower_bound(sourceStarts.begin(), sourceStarts.end(), start - 1e-6);
        ASSERT_NE(firstIn, sourceStarts.end());
        const double before = std::max(0.0, *firstIn - start);
        const std::vector<double> times = PictureNumbers::times(output);
        ASSERT_FALSE(times.empty());
        const double tone = firstTone(output);
        ASSERT_GE(tone, 0) << "no tone";
        const double packet = std::max(soundPacket(output), soundPacket(c.clip));
        const double lead = tone - times.front();
        EXPECT_GE(lead, -before - packet - kStep) << "the sound starts " << lead << " s from the first picture";
        EXPECT_LE(lead, packet + kStep) << "the sound starts " << lead << " s from the first picture";
    }
}
