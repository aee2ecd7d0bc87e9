// An Ogg file of two recordings one after the other (a streaming recorder's, or two files joined end to end): each
// link's times start again from 0 and the reader states the last link's length alone. Every job reads every link.
#include "mediacore/JoinTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"

extern "C" {
#include <libavutil/error.h>
}

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using enginetest::convert;
using namespace jointest;

namespace {
constexpr double kFirst = 4.0;  // s of mono 440 Hz
constexpr double kSecond = 3.0; // s of stereo 880 Hz

// The two recordings' bytes one after the other.
std::string chainedOpus() {
    const std::string first = MediaFixtures::make(
        "chain_first.opus", "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=4 -ac 1 -c:a libopus");
    const std::string second = MediaFixtures::make(
        "chain_second.opus", "-f lavfi -i sine=frequency=880:sample_rate=48000:duration=3 -ac 2 -c:a libopus");
    if (first.empty() || second.empty())
        return "";
    const std::string path = MediaFixtures::freshDir("chained-ogg") + "/chained.opus";
    std::ofstream out(path, std::ios::binary);
    for (const std::string& part : {first, second}) {
        std::ifstream in(part, std::ios::binary);
        out << in.rdbuf();
    }
    return out ? path : "";
}

// Seconds of sound the ffmpeg program decodes from the file (it reads every link).
double decodedSeconds(const std::string& path) {
    return double(ffmpegMonoSound(path, 1000).size()) / 2 / 1000;
}
} // namespace

// Before: the probe said 3.0 s, a Keep Original copy held 3.0 s of the 7 s and succeeded, the batch cutter's Remove of
// 0.77-2.33 s left 1.44 s instead of 5.44 s, and a copy join of two such files said 6.97 s and held 6.02 s.
TEST(ChainedOgg, EveryJobReadsEveryLink) {
    const std::string chained = chainedOpus();
    ASSERT_FALSE(chained.empty());
    const double whole = kFirst + kSecond;
    ASSERT_NEAR(decodedSeconds(chained), whole, 0.05) << "the ffmpeg program reads both links";
    {
        enginetest::Job probe;
        ASSERT_GT(apiMediaConvertSetInputMedia(probe.h, chained.c_str()), 0);
        EXPECT_NEAR(apiMediaConvertGetDuration(probe.h) / 1e6, whole, 0.05);
    }
    const std::string folder = MediaFixtures::freshDir("chained-ogg-out");
    struct Case {
        const char* output;
        std::vector<std::pair<double, double>> ranges; // a copy join of these; empty: a whole conversion
        int copies;                                    // of the file, joined
        double seconds;
    };
    const Case cases[] = {
        {"copy.opus", {}, 1, whole},
        {"copy.mka", {}, 1, whole},
        {"removed.opus", {{0, 0.77}, {2.33, whole}}, 1, whole - 1.56},
        {"late.opus", {{5.0, 6.5}}, 1, 1.5},
        {"twice.opus", {{0, 0}}, 2, 2 * whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const std::string output = folder + "/" + c.output;
        bool written = false;
        if (c.ranges.empty()) {
            written = convert(chained, output) > 0;
        } else {
            Join join;
            for (int copy = 0; copy < c.copies; ++copy)
                for (const auto& [from, to] : c.ranges)
                    ASSERT_NE(join.add(chained, from, to), nullptr);
            written = apiMediaJoinSetAudioCodec(join.h, "copy") > 0 && apiMediaJoinSetVideoCodec(join.h, "copy") > 0 &&
                      apiMediaJoinSetOutputPath(join.h, output.c_str()) > 0 && apiMediaJoinStart(join.h) >= 0;
        }
        ASSERT_TRUE(written);
        const FfprobeResult out = ffprobe(output);
        ASSERT_TRUE(out.ok);
        ASSERT_NE(out.firstAudio(), nullptr);
        EXPECT_EQ(out.firstAudio()->codecName, "opus");
        // Within a few packets of 20 ms: each link leads in with its encoder's delay and ends padded.
        EXPECT_NEAR(out.duration, c.seconds, 0.1);
        EXPECT_NEAR(decodedSeconds(output), c.seconds, 0.1);
        // The tone sounds to the end, not silence filled in.
        EXPECT_GT(ffmpegMeanVolume(output, c.seconds - 1, 1), -30);
        EXPECT_TRUE(ffmpegDecodesCleanly(output));
    }
}

// FFmpeg's reader follows a later link only where the file holds one stream of one codec throughout: a chain of two
// Theora + Vorbis recordings, or of Vorbis then Opus, is refused whole rather than cut short at its first link
// (the alert reads the code as a form of file this program cannot read).
TEST(ChainedOgg, ALinkThatCannotBeReadFailsTheJob) {
    const std::string pictures = "-f lavfi -i testsrc2=size=160x120:rate=25:duration=2 ";
    const std::string theora1 = MediaFixtures::make(
        "chain_theora1.ogv", pictures + "-f lavfi -i sine=frequency=440:duration=2 -c:v libtheora -c:a libvorbis");
    const std::string theora2 = MediaFixtures::make(
        "chain_theora2.ogv", pictures + "-f lavfi -i sine=frequency=880:duration=2 -c:v libtheora -c:a libvorbis");
    const std::string vorbis =
        MediaFixtures::make("chain_vorbis.ogg", "-f lavfi -i sine=frequency=440:duration=2 -c:a libvorbis");
    const std::string opus = MediaFixtures::make(
        "chain_second.opus", "-f lavfi -i sine=frequency=880:sample_rate=48000:duration=3 -ac 2 -c:a libopus");
    struct Case {
        std::vector<std::string> links;
        const char* name;
    };
    const Case cases[] = {{{theora1, theora2}, "chained.ogv"}, {{vorbis, opus}, "chained.ogg"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = MediaFixtures::freshDir("chained-ogg-refused");
        const std::string chained = folder + "/" + c.name;
        {
            std::ofstream out(chained, std::ios::binary);
            for (const std::string& link : c.links) {
                ASSERT_FALSE(link.empty());
                std::ifstream in(link, std::ios::binary);
                out << in.rdbuf();
            }
        }
        // Refused as it is opened, so no window offers a job that would write the first link alone.
        enginetest::Job job;
        EXPECT_EQ(apiMediaConvertSetInputMedia(job.h, chained.c_str()), AVERROR_PATCHWELCOME);
        Join join;
        EXPECT_EQ(join.add(chained), nullptr);
    }
}
