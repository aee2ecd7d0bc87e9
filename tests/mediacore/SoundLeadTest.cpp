// Clips whose sound starts before the pictures and ends before them, as camcorders, screen recorders and broadcast
// captures write them: every cut and join keeps the sound the source holds over its ranges, and the pictures keep
// their place after the sound, as the source plays.
#include "JoinTestSupport.h"

#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <utility>
#include <vector>

using namespace jointest;

namespace {
using Range = std::pair<double, double>; // seconds on the file's timeline

// Sound 0-3 s, numbered pictures 0.6-4.6 s (H.264 + AAC in MP4).
std::string soundLeadClip() {
    return MediaFixtures::make("sound_lead_0.6_sound_3s.mp4",
                               "-itsoffset 0.6 " + PictureNumbers::videoSource("25", 4) +
                                   " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 -fps_mode passthrough"
                                   " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac");
}

struct Sound {
    double first = 0;   // the first packet's start (s), 0 when there is none
    double end = 0;     // the last packet's end (s)
    double audible = 0; // how long the tone sounds (s): silence where the source has none is not counted
};

// The tone's length in the decoded sound: 10 ms blocks whose peak stands well above silence.
double audibleSeconds(const std::string& path) {
    const std::string raw = captureOutput("ffmpeg -v error -nostdin -i " + MediaFixtures::quote(path) +
                                          " -map 0:a:0 -ac 1 -ar 48000 -f s16le - 2>/dev/null");
    constexpr size_t kBlock = 480;
    int blocks = 0;
    for (size_t at = 0; at + 2 * kBlock <= raw.size(); at += 2 * kBlock) {
        int peak = 0;
        for (size_t i = at; i < at + 2 * kBlock; i += 2) {
            const int16_t sample = static_cast<int16_t>(static_cast<unsigned char>(raw[i]) |
                                                        (static_cast<unsigned char>(raw[i + 1]) << 8));
            peak = std::max(peak, std::abs(int(sample)));
        }
        if (peak > 1000)
            ++blocks;
    }
    return blocks * 0.01;
}

Sound soundOf(const std::string& path) {
    const std::string out = captureOutput("ffprobe -v error -select_streams a:0 -show_entries "
                                          "packet=pts_time,duration_time -of csv=p=0 " +
                                          MediaFixtures::quote(path) + " 2>/dev/null");
    Sound sound;
    bool any = false;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const size_t comma = line.find(',');
        if (comma == std::string::npos)
            continue;
        const double pts = std::atof(line.c_str());
        const double length = std::atof(line.c_str() + comma + 1);
        if (!any)
            sound.first = pts;
        any = true;
        sound.end = std::max(sound.end, pts + length);
    }
    if (any)
        sound.audible = audibleSeconds(path);
    return sound;
}

double overlap(const Range& a, double from, double to) {
    return std::max(0.0, std::min(a.second, to) - std::max(a.first, from));
}
} // namespace

TEST(SoundLead, CutsAndJoinsKeepTheSoundBeforeAndTheVideoAfterIt) {
    const std::string clip = soundLeadClip();
    ASSERT_FALSE(clip.empty());
    const std::vector<int> numbers = PictureNumbers::read(clip);
    const std::vector<double> times = PictureNumbers::times(clip);
    ASSERT_EQ(numbers, PictureNumbers::range(0, 99));
    ASSERT_EQ(times.size(), numbers.size());
    ASSERT_NEAR(times.front(), 0.6, 0.03);
    const Sound source = soundOf(clip);
    ASSERT_NEAR(source.end, 3.0, 0.03);
    const double length = ffprobe(clip).duration;
    const double packet = 1024.0 / 48000;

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
            held += overlap(part, 0, source.end);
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
