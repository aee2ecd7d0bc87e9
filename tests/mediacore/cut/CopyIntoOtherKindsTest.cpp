// Streams copied as asked into another kind of file than their own: what the kind holds is written (DV in Matroska),
// and what it cannot hold is refused in the words the user chose it by (the codec's common name, the file's
// extension), never the library's internal names.
#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"
#include "mediacore/JoinTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using enginetest::convert;

namespace {
std::string numberedDv() {
    return MediaFixtures::make("other_kinds_numbered_dv_pal.dv",
                               PictureNumbers::videoSource("25", 2, 720, 576) +
                                   " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 -c:v dvvideo "
                                   "-pix_fmt yuv420p -c:a pcm_s16le -ac 2 -f dv -shortest");
}

std::string wavPack() {
    return MediaFixtures::make("other_kinds_tone.wv",
                               "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 -c:a wavpack");
}

// Copies `source` (the ranges, or the whole file) into `output`, by a conversion or a join.
bool copy(const std::string& source, const std::string& output, bool join,
          const std::vector<std::pair<double, double>>& ranges) {
    if (join)
        return jointest::copyJoin(source, ranges.empty() ? std::vector<std::pair<double, double>>{{0, 0}} : ranges,
                                  output);
    return convert(source, output, [&](CONVERT_HANDLE h) {
               enginetest::copyBoth(h);
               if (!ranges.empty())
                   apiMediaConvertSetCutTime(h, std::llround(ranges[0].first * 1e6),
                                             std::llround(ranges[0].second * 1e6));
           }) > 0;
}
} // namespace

// Before: "dvvideo cannot be stored in matroska" for the copy, "dvvideo in matroska" for the join, though Matroska
// holds DV (in its AVI form) and the ffmpeg program reads it back picture for picture.
TEST(CopyIntoOtherKinds, DvIsCopiedIntoMatroska) {
    const std::string source = numberedDv();
    ASSERT_FALSE(source.empty());
    struct Job {
        const char* name;
        bool join;
        std::vector<std::pair<double, double>> ranges;
    };
    const Job jobs[] = {{"copy", false, {}}, {"range", false, {{0.4, 1.2}}}, {"joined", true, {{0, 0.4}, {1.2, 2.0}}}};
    for (const Job& job : jobs) {
        SCOPED_TRACE(job.name);
        const std::string output = MediaFixtures::freshDir("dv-in-matroska") + "/" + job.name + ".mkv";
        ASSERT_TRUE(copy(source, output, job.join, job.ranges));
        const FfprobeResult out = ffprobe(output);
        ASSERT_TRUE(out.ok);
        EXPECT_EQ(out.formatName, "matroska,webm");
        ASSERT_NE(out.firstVideo(), nullptr);
        EXPECT_EQ(out.firstVideo()->codecName, "dvvideo");
        EXPECT_EQ(out.firstVideo()->sampleAspectRatio, ffprobe(source).firstVideo()->sampleAspectRatio);
        std::vector<int> want;
        for (const auto& [from, to] : job.ranges.empty() ? std::vector<std::pair<double, double>>{{0, 2}} : job.ranges)
            for (int n = int(std::lround(from * 25)); n < int(std::lround(to * 25)); ++n)
                want.push_back(n);
        const std::vector<int> numbers = PictureNumbers::read(output);
        EXPECT_EQ(numbers, want) << PictureNumbers::describe(numbers);
        ASSERT_NE(out.firstAudio(), nullptr);
        EXPECT_NEAR(double(ffmpegMonoSound(output, 1000).size()) / 2 / 1000, double(want.size()) / 25, 0.045);
        EXPECT_TRUE(ffmpegDecodesCleanly(output));
    }
}

// Before: "wavpack cannot be stored in ipod" for the copy and "wavpack in ipod" for the join: the encoder's and the
// muxer's names, neither of them the user's.
TEST(CopyIntoOtherKinds, WhatAKindCannotHoldIsNamedInTheUsersWords) {
    const std::string source = wavPack();
    ASSERT_FALSE(source.empty());
    for (const bool join : {false, true}) {
        SCOPED_TRACE(join ? "copy join" : "copy");
        const std::string folder = MediaFixtures::freshDir("wavpack-in-m4a");
        testing::internal::CaptureStderr();
        const bool written = copy(source, folder + "/tone.m4a", join, {});
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(written);
        EXPECT_TRUE(enginetest::filesIn(folder).empty());
        EXPECT_NE(log.find("WavPack cannot be stored in a .m4a file"), std::string::npos) << log;
        EXPECT_EQ(log.find("ipod"), std::string::npos) << log;
        EXPECT_EQ(log.find("wavpack"), std::string::npos) << log;
    }
}
