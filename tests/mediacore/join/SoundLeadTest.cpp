// Clips whose sound starts before the pictures and ends before them, as camcorders, screen recorders and broadcast
// captures write them: every cut and join keeps the sound the source holds over its ranges, and the pictures keep
// their place after the sound, as the source plays.
#include "mediacore/JoinTestSupport.h"

#include "support/SoundLeadClip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

using namespace jointest;

namespace {
using Range = std::pair<double, double>; // seconds on the file's timeline

struct Sound {
    double first = 0;   // the first packet's start (s), 0 when there is none
    double audible = 0; // how long the tone sounds (s)
};

Sound soundOf(const std::string& path) {
    const std::vector<double> packets = heardPacketTimes(path);
    Sound sound;
    if (packets.empty())
        return sound;
    sound.first = *std::min_element(packets.begin(), packets.end());
    sound.audible = SoundLeadClip::audibleSeconds(path);
    return sound;
}
} // namespace

TEST(SoundLead, CutsAndJoinsKeepTheSoundBeforeAndTheVideoAfterIt) {
    const std::string clip = SoundLeadClip::make();
    ASSERT_FALSE(clip.empty());
    const std::vector<int> numbers = PictureNumbers::read(clip);
    const std::vector<double> times = PictureNumbers::times(clip);
    ASSERT_EQ(numbers, PictureNumbers::range(0, 99));
    ASSERT_EQ(times.size(), numbers.size());
    ASSERT_NEAR(times.front(), 0.6, 0.03);
    const double length = ffprobe(clip).duration;
    const double packet = SoundLeadClip::kPacket;

    enum class Path { KeepCopied, KeepEncoded, RemoveCopied, RemoveEncoded };
    struct Case {
        const char* what;
        Path path;
        Range range; // kept, or removed
    };
    const Case cases[] = {
        {"kept by copy from before the first picture", Path::KeepCopied, {0.2, 1.2}},
        {"kept encoded from before the first picture", Path::KeepEncoded, {0.2, 1.2}},
        {"removed by copy, the rest past the sound's end", Path::RemoveCopied, {1.8, 3.41}},
        {"removed by copy, the rest reaching into the sound", Path::RemoveCopied, {1.2, 2.93}},
        {"removed encoded, the rest past the sound's end", Path::RemoveEncoded, {1.8, 3.41}},
        {"removed encoded, the rest reaching into the sound", Path::RemoveEncoded, {1.2, 2.93}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string output = MediaFixtures::freshDir("sound-lead") + "/out.mp4";
        std::vector<Range> kept;
        if (c.path == Path::KeepCopied || c.path == Path::KeepEncoded) {
            kept = {c.range};
            ASSERT_GT(enginetest::convert(clip, output,
                                          [&](CONVERT_HANDLE h) {
                                              apiMediaConvertSetCutTime(h, int64_t(c.range.first * 1e6),
                                                                        int64_t(c.range.second * 1e6));
                                              if (c.path == Path::KeepEncoded)
                                                  apiMediaConvertSetVcodec(h, "H264");
                                          }),
                      0);
        } else {
            kept = {{0, c.range.first}, {c.range.second, length}};
            Join join;
            for (const Range& part : kept)
                ASSERT_NE(join.add(clip, part.first, part.second), nullptr);
            const char* codec = c.path == Path::RemoveCopied ? "copy" : "H264";
            ASSERT_GT(apiMediaJoinSetVideoCodec(join.h, codec), 0);
            ASSERT_GT(apiMediaJoinSetAudioCodec(join.h, c.path == Path::RemoveCopied ? "copy" : "AAC"), 0);
            ASSERT_GT(apiMediaJoinSetOutputPath(join.h, output.c_str()), 0);
            ASSERT_GE(apiMediaJoinStart(join.h), 0);
        }

        std::vector<int> expected;
        for (size_t n = 0; n < times.size(); ++n)
            for (const Range& part : kept)
                if (times[n] >= part.first - 1e-6 && times[n] < part.second - 1e-6)
                    expected.push_back(numbers[n]);
        EXPECT_EQ(PictureNumbers::read(output), expected) << PictureNumbers::describe(PictureNumbers::read(output));

        // The sound the source holds over the ranges, within a packet at each of their ends.
        double held = 0;
        for (const Range& part : kept)
            held += SoundLeadClip::soundIn(part.first, part.second);
        const Sound sound = soundOf(output);
        EXPECT_NEAR(sound.audible, held, 2 * packet * kept.size());
        // The first range starts with sound: the output starts with it and its first picture follows as late.
        EXPECT_NEAR(sound.first, 0, packet);
        const std::vector<double> shown = PictureNumbers::times(output);
        ASSERT_FALSE(shown.empty());
        EXPECT_NEAR(shown.front() - sound.first, times.front() - kept.front().first, 1.0 / 25 + 0.001);
        // The file lasts as long as the ranges.
        double total = 0;
        for (const Range& part : kept)
            total += part.second - part.first;
        EXPECT_NEAR(ffprobe(output).duration, total, 0.1);
    }
}

// The other way round, pictures 0-4 s and sound 1-4 s: a copy join of ranges whose first part ends before the
// sound starts takes its set-up of the sound from the part after, where the sound is.
TEST(SoundLead, ACopyJoinWhoseFirstRangeEndsBeforeTheSoundKeepsTheSoundAfterIt) {
    const std::string clip = MediaFixtures::make(
        "sound_late_1s.mp4", PictureNumbers::videoSource("25", 4) +
                                 " -itsoffset 1 -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3"
                                 " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac");
    ASSERT_FALSE(clip.empty());
    const std::vector<double> times = PictureNumbers::times(clip);
    ASSERT_EQ(times.size(), 100u);
    const std::string output = MediaFixtures::freshDir("sound-late") + "/out.mp4";
    Join join;
    ASSERT_NE(join.add(clip, 0, 0.5), nullptr);
    ASSERT_NE(join.add(clip, 2.0, ffprobe(clip).duration), nullptr);
    ASSERT_GT(apiMediaJoinSetVideoCodec(join.h, "copy"), 0);
    ASSERT_GT(apiMediaJoinSetAudioCodec(join.h, "copy"), 0);
    ASSERT_GT(apiMediaJoinSetOutputPath(join.h, output.c_str()), 0);
    ASSERT_GE(apiMediaJoinStart(join.h), 0);

    std::vector<int> expected = PictureNumbers::range(0, 12);
    const std::vector<int> after = PictureNumbers::range(50, 99);
    expected.insert(expected.end(), after.begin(), after.end());
    EXPECT_EQ(PictureNumbers::read(output), expected);
    // The sound of the part after, from where that part starts.
    const Sound sound = soundOf(output);
    EXPECT_NEAR(sound.audible, 2.0, 2 * SoundLeadClip::kPacket);
    EXPECT_NEAR(sound.first, 0.5, 2 * SoundLeadClip::kPacket);
    EXPECT_EQ(ffprobe(output).count("video"), 1);
}
