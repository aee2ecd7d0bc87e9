// Ranges of a Theora + Vorbis .ogv keep their sound. An Ogg seek to a key frame lands on that picture's page, past
// the sound just before it, and a Vorbis decoder gives a packet's sound only with the next packet: a range starting
// on a key frame lost its first 2.4 packets of sound.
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

// 4 s of numbered pictures, a key frame every second, with the tone as Vorbis.
std::string theoraVorbis() {
    return MediaFixtures::make("numbered_theora_k25.ogv", PictureNumbers::videoSource("25", 4) +
                                                              NumberedClips::sound() +
                                                              "-c:v libtheora -q:v 6 -g 25 -c:a libvorbis");
}

constexpr int kRate = 8000;
constexpr int kStep = 20; // samples: 2.5 ms, a 440 Hz period

struct Tone {
    double first = -1; // where it first sounds (s on the file's timeline)
    double length = 0; // how long it sounds (s)
};

// The tone as the ffmpeg program plays the file's sound: placed by its timestamps from the file's start.
Tone toneOf(const std::string& path) {
    const std::string raw = ffmpegMonoSound(path, kRate, "aresample=async=1:first_pts=0");
    Tone tone;
    for (size_t at = 0; at + 2 * kStep <= raw.size(); at += 2 * kStep) {
        int peak = 0;
        for (size_t i = at; i < at + 2 * kStep; i += 2)
            peak = std::max(peak, std::abs(int(static_cast<int16_t>(static_cast<unsigned char>(raw[i]) |
                                                                    (static_cast<unsigned char>(raw[i + 1]) << 8)))));
        if (peak <= 1000)
            continue;
        if (tone.first < 0)
            tone.first = double(at / 2) / kRate;
        tone.length += double(kStep) / kRate;
    }
    return tone;
}

} // namespace

TEST(OggSound, RangesFromAKeyFrameKeepTheirSound) {
    const std::string clip = theoraVorbis();
    ASSERT_FALSE(clip.empty());
    const double packet = soundPacket(clip);
    ASSERT_GT(packet, 0);
    const std::vector<double> starts = NumberedClips::pictureStarts(clip);
    struct Case {
        const char* what;
        double from, to;
        const char* extension;
        bool join;
    };
    const Case cases[] = {
        {"a cut into .ogv", 1.0, 3.0, ".ogv", false},
        {"a cut into .mkv", 2.0, 3.5, ".mkv", false},
        {"a join of the range into .ogv", 1.0, 3.0, ".ogv", true},
        {"a join of the range into .mp4", 2.0, 4.0, ".mp4", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(c.from) + "-" + std::to_string(c.to) + " s");
        const std::string output = MediaFixtures::freshDir("ogg-sound") + "/range" + c.extension;
        if (c.join) {
            Join join;
            ASSERT_NE(join.add(clip, c.from, c.to), nullptr);
            ASSERT_GT(apiMediaJoinSetOutputPath(join.h, output.c_str()), 0);
            ASSERT_GE(apiMediaJoinStart(join.h), 0);
        } else {
            ASSERT_GT(enginetest::convert(clip, output,
                                          [&](CONVERT_HANDLE h) {
                                              apiMediaConvertSetCutTime(h, std::llround(c.from * 1e6),
                                                                        std::llround(c.to * 1e6));
                                          }),
                      0);
        }
        const std::vector<int> pictures = PictureNumbers::read(output);
        const std::vector<int> want = NumberedClips::picturesIn(starts, c.from, c.to);
        EXPECT_EQ(pictures, want) << PictureNumbers::describe(pictures) << " for " << PictureNumbers::describe(want);
        const std::vector<double> shown = NumberedClips::pictureStarts(output);
        ASSERT_FALSE(shown.empty());
        const Tone tone = toneOf(output);
        EXPECT_NEAR(tone.length, c.to - c.from, packet);
        EXPECT_NEAR(tone.first, shown.front(), packet);
    }
}
