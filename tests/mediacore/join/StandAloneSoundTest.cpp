// A phone's .3gp: H.263 pictures and AMR-NB sound, for which no encoder is at hand. Each AMR frame (20 ms) stands
// alone, so wherever the pictures of a range are encoded, its sound is copied frame for frame: a copy join of ranges
// (the joiner keeping the original, the batch cutter's removal of a range) and a split by size. Where the sound itself
// has to change, the job is refused, saying which sound no encoder writes.
#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"
#include "mediacore/JoinTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>
#include <unistd.h>

extern "C" {
#include <libavutil/error.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using enginetest::convert;

namespace {
constexpr int kRate = 15;        // pictures a second
constexpr double kFrame = 0.02;  // an AMR frame's length, seconds
constexpr double kSeconds = 4.0; // the clip's length

// 5 s of AMR-NB in its storage format ("#!AMR\n", then frames of a header byte and 12 bytes of the 4.75 kbit/s
// mode), the bits drawn from a fixed sequence: a sound that changes from frame to frame, which no encoder made.
std::string amrNoise() {
    const std::string path = MediaFixtures::dir() + "/standalone_noise.amr";
    if (std::filesystem::exists(path))
        return path;
    const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary);
        out << "#!AMR\n";
        uint32_t state = 12345;
        for (int frame = 0; frame < 250; ++frame) {
            out.put(char(0x04)); // mode 0, quality bit set
            for (int i = 0; i < 12; ++i) {
                state = state * 1103515245u + 12345u;
                out.put(char(state >> 24));
            }
        }
    }
    std::filesystem::rename(temporary, path);
    return path;
}

// 4 s of numbered CIF pictures in H.263, a key picture a second, with the AMR-NB sound copied beside them.
std::string h263Amr() {
    return MediaFixtures::make("standalone_h263_amrnb.3gp",
                               PictureNumbers::videoSource(std::to_string(kRate), kSeconds, 352, 288) + " -i " +
                                   MediaFixtures::quote(amrNoise()) +
                                   " -map 0:v -map 1:a -c:v h263 -q:v 4 -g 15 -c:a copy -shortest");
}

std::string codecOf(const std::string& path, const char* stream) {
    return captureOutput(std::string("ffprobe -v error -select_streams ") + stream +
                         " -show_entries stream=codec_name -of csv=p=0 " + MediaFixtures::quote(path));
}

// Seconds of sound the ffmpeg program decodes.
double soundSeconds(const std::string& path) {
    return double(ffmpegMonoSound(path, 1000).size()) / 2 / 1000;
}

// The pictures of [from, to) seconds, the ranges one after the other.
std::vector<int> picturesOf(const std::vector<std::pair<double, double>>& ranges) {
    std::vector<int> numbers;
    for (const auto& [from, to] : ranges)
        for (int n = int(std::lround(from * kRate)); n < int(std::lround(to * kRate)); ++n)
            numbers.push_back(n);
    return numbers;
}

// Checks that `output` holds H.263 pictures `want` and the source's own AMR frames, as long as the pictures.
void expectCopiedSound(const std::string& source, const std::string& output, const std::vector<int>& want) {
    EXPECT_EQ(codecOf(output, "v:0"), "h263\n");
    EXPECT_EQ(codecOf(output, "a:0"), "amr_nb\n");
    const std::vector<int> numbers = PictureNumbers::read(output);
    EXPECT_EQ(numbers, want) << PictureNumbers::describe(numbers);
    const std::vector<std::string> theirs = ffprobePacketHashes(source, "a:0"),
                                   ours = ffprobePacketHashes(output, "a:0");
    ASSERT_FALSE(ours.empty());
    const std::set<std::string> sourceFrames(theirs.begin(), theirs.end());
    EXPECT_TRUE(std::all_of(ours.begin(), ours.end(), [&](const std::string& f) { return sourceFrames.count(f); }))
        << "the sound was not the source's own frames";
    EXPECT_NEAR(soundSeconds(output), double(want.size()) / kRate, 2 * kFrame + 1e-3);
    EXPECT_TRUE(ffmpegDecodesCleanly(output));
}
} // namespace

// Before: each was refused ("no audio encoder for 3gp"), while a cut of one range encoded the pictures and copied the
// sound.
TEST(StandAloneSound, CopyJoinsOfRangesCopyTheSoundBesideEncodedPictures) {
    const std::string source = h263Amr();
    ASSERT_FALSE(source.empty());
    ASSERT_EQ(codecOf(source, "a:0"), "amr_nb\n");
    struct Job {
        const char* name;
        std::vector<std::pair<double, double>> ranges;
    };
    const Job jobs[] = {
        {"two ranges", {{0.4, 1.2}, {2.0, 3.2}}},
        {"1-2 s removed", {{0, 1.0}, {2.0, kSeconds}}},
        {"one range", {{0.6, 2.4}}},
    };
    for (const Job& job : jobs) {
        SCOPED_TRACE(job.name);
        const std::string output = MediaFixtures::freshDir("standalone-join") + "/joined.3gp";
        ASSERT_TRUE(jointest::copyJoin(source, job.ranges, output));
        expectCopiedSound(source, output, picturesOf(job.ranges));
    }
}

// Before: the first piece was refused ("no audio encoder for 3gp"). Now each piece ends within its size, and the
// pieces hold every picture once, in order, each with the source's own sound.
TEST(StandAloneSound, SplitBySizeCopiesTheSound) {
    const std::string source = h263Amr();
    ASSERT_FALSE(source.empty());
    const int64_t limit = int64_t(std::filesystem::file_size(source) * 2 / 5);
    const std::string folder = MediaFixtures::freshDir("standalone-split");
    std::vector<int> all;
    int64_t startUs = 0;
    for (int piece = 1; piece <= 5 && startUs >= 0; ++piece) {
        SCOPED_TRACE("piece " + std::to_string(piece));
        const std::string output = folder + "/piece" + std::to_string(piece) + ".3gp";
        enginetest::Job job;
        ASSERT_GT(apiMediaConvertSetInputMedia(job.h, source.c_str()), 0);
        ASSERT_GT(apiMediaConvertSetLimitFileSize(job.h, limit), 0);
        if (startUs > 0) {
            ASSERT_GT(apiMediaConvertSetCutTime(job.h, startUs, int64_t(kSeconds * 1e6)), 0);
        }
        ASSERT_GT(apiMediaConvertSetOutputPath(job.h, output.c_str()), 0);
        ASSERT_GT(apiMediaConvertStart(job.h), 0);
        EXPECT_LE(int64_t(std::filesystem::file_size(output)), limit);
        const std::vector<int> numbers = PictureNumbers::read(output);
        ASSERT_FALSE(numbers.empty());
        expectCopiedSound(source, output, PictureNumbers::range(numbers.front(), numbers.back()));
        all.insert(all.end(), numbers.begin(), numbers.end());
        const int64_t end = apiMediaConvertGetLimitedEnd(job.h);
        ASSERT_TRUE(end == 0 || end > startUs);
        startUs = end > 0 ? end : -1;
    }
    EXPECT_EQ(startUs, -1) << "the pieces reached the end";
    EXPECT_EQ(all, PictureNumbers::range(0, int(kSeconds * kRate) - 1)) << PictureNumbers::describe(all);
}

// A sound that has to change (its volume) has to be encoded: the job is refused before anything is written, and the
// log names the sound no encoder here writes, in the user's words (before: "no audio encoder for 3gp").
TEST(StandAloneSound, SoundThatMustBeEncodedWithoutAnEncoderIsRefusedInWords) {
    const std::string source = h263Amr();
    ASSERT_FALSE(source.empty());
    for (const bool join : {false, true}) {
        SCOPED_TRACE(join ? "join" : "convert");
        const std::string folder = MediaFixtures::freshDir("standalone-encode");
        const std::string output = folder + "/louder.3gp";
        testing::internal::CaptureStderr();
        int rc = 0;
        if (join) {
            jointest::Join joined;
            JOIN_CLIP_HANDLE clip = joined.add(source, 0.4, 2.0);
            EXPECT_GT(apiMediaJoinSetAudioVolumn(joined.h, clip, 2.0), 0);
            EXPECT_GT(apiMediaJoinSetOutputPath(joined.h, output.c_str()), 0);
            rc = apiMediaJoinStart(joined.h);
        } else {
            rc = convert(source, output,
                         [](CONVERT_HANDLE h) { EXPECT_GT(apiMediaConvertSetMaineAudioVolume(h, 2.0), 0); });
        }
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, AVERROR_ENCODER_NOT_FOUND);
        EXPECT_TRUE(enginetest::filesIn(folder).empty());
        EXPECT_NE(log.find("no encoder here writes AMR-NB sound for a .3gp file"), std::string::npos) << log;
        EXPECT_EQ(log.find("for 3gp"), std::string::npos) << log;
    }
}
