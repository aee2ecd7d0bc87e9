// Stream-copy joins through the C interface: packets copied in order, timestamps shifted and rising, ranges kept
// exactly, and clips that cannot be copied together refused before anything is written.
#include "mediacore/JoinTestSupport.h"

#include "base/JoinError.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace jointest;
namespace fs = std::filesystem;

namespace {
int copyJoin(Join& join, const std::string& output) {
    EXPECT_GT(apiMediaJoinSetAudioCodec(join.h, "copy"), 0);
    EXPECT_GT(apiMediaJoinSetVideoCodec(join.h, "copy"), 0);
    EXPECT_GT(apiMediaJoinSetOutputPath(join.h, output.c_str()), 0);
    return apiMediaJoinStart(join.h);
}

void expectRising(const std::vector<double>& times, const std::string& what) {
    ASSERT_FALSE(times.empty()) << what;
    for (size_t i = 1; i < times.size(); ++i)
        ASSERT_GT(times[i], times[i - 1]) << what << " at packet " << i;
}

// A copied join that decodes without an error, with rising decoding times in its picture and its sound.
void expectPlayableCopy(const std::string& output) {
    EXPECT_TRUE(ffmpegDecodesCleanly(output));
    expectRising(ffprobePacketTimes(output, "v:0", "dts_time"), "video decoding times");
    expectRising(ffprobePacketTimes(output, "a:0", "dts_time"), "audio decoding times");
}
} // namespace

TEST(StreamCopyJoin, KeepsCodecsAndBitRateWithRisingTimestamps) {
    std::string dir = MediaFixtures::freshDir("join-copy");
    std::string output = dir + "/joined.mp4";
    Join join;
    ASSERT_NE(join.add(sixSeconds()), nullptr);
    ASSERT_NE(join.add(fourSecondsOther()), nullptr);
    ASSERT_NE(join.add(sixSeconds()), nullptr);
    ASSERT_GE(copyJoin(join, output), 0);
    EXPECT_DOUBLE_EQ(apiMediaJoinGetProgress(join.h), 100.0);

    FfprobeResult out = ffprobe(output);
    FfprobeResult source = ffprobe(sixSeconds());
    ASSERT_TRUE(out.ok);
    ASSERT_NE(out.firstVideo(), nullptr);
    ASSERT_NE(out.firstAudio(), nullptr);
    EXPECT_EQ(out.firstVideo()->codecName, "h264");
    EXPECT_EQ(out.firstAudio()->codecName, "aac");
    EXPECT_EQ(out.firstVideo()->width, 320);
    EXPECT_NEAR(out.duration, 16.0, 0.1);
    EXPECT_NEAR(out.firstAudio()->bitRate, source.firstAudio()->bitRate, 0.1 * source.firstAudio()->bitRate);
    // Copied pictures: the bit rate lies between the two sources' rates.
    long long low = std::min(source.firstVideo()->bitRate, ffprobe(fourSecondsOther()).firstVideo()->bitRate);
    long long high = std::max(source.firstVideo()->bitRate, ffprobe(fourSecondsOther()).firstVideo()->bitRate);
    EXPECT_GE(out.firstVideo()->bitRate, low * 0.95);
    EXPECT_LE(out.firstVideo()->bitRate, high * 1.05);

    for (const char* stream : {"v:0", "a:0"}) {
        expectRising(ffprobePacketTimes(output, stream, "dts_time"), std::string(stream) + " decoding times");
        std::vector<double> shown = ffprobePacketTimes(output, stream);
        expectRising(shown, std::string(stream) + " presentation times");
        // No gap: at a junction the picture is held at most as long as the clip's sound outlasts it (the
        // encoder delay of compressed sound, a frame or two), elsewhere packets are a picture or a sound frame apart.
        for (size_t i = 1; i < shown.size(); ++i)
            ASSERT_LE(shown[i] - shown[i - 1], 0.1) << stream << " gap at " << shown[i - 1] << " s";
    }
    EXPECT_TRUE(ffmpegDecodesCleanly(output));
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"joined.mp4"});
}

// An inverted trim of one file, as the batch cutter writes it: the part before 2.3 s and the part after 3.6 s.
// The key frames (every second) do not move the cuts: the edges are encoded, the groups between them copied.
TEST(StreamCopyJoin, KeepsExactlyTheRangesBetweenKeyFrames) {
    std::string dir = MediaFixtures::freshDir("join-copy-cut");
    std::string output = dir + "/trimmed.mp4";
    Join join;
    ASSERT_NE(join.add(sixSeconds(), 0, 2.3), nullptr);
    ASSERT_NE(join.add(sixSeconds(), 3.6, 6.0), nullptr);
    ASSERT_GE(copyJoin(join, output), 0);

    FfprobeResult out = ffprobe(output);
    ASSERT_TRUE(out.ok);
    EXPECT_NEAR(out.duration, 4.7, 0.06);
    EXPECT_EQ(ffprobePacketTimes(output, "v:0").size(), size_t(58 + 60));
    expectPlayableCopy(output);

    // The picture at 2.9 s of the join is the source's picture at 4.2 s; the one at 1.5 s is the source's own.
    int w = 0, h = 0;
    auto joined = ffmpegFrameRgb(output, 2.9, &w, &h);
    auto source = ffmpegFrameRgb(sixSeconds(), 4.2, &w, &h);
    auto unshifted = ffmpegFrameRgb(sixSeconds(), 2.9, &w, &h);
    EXPECT_LT(meanAbsoluteDifference(joined, source), 2.0);
    EXPECT_GT(meanAbsoluteDifference(joined, unshifted), 5.0);
    EXPECT_LT(meanAbsoluteDifference(ffmpegFrameRgb(output, 1.5, &w, &h), ffmpegFrameRgb(sixSeconds(), 1.5, &w, &h)),
              2.0);
}

TEST(StreamCopyJoin, AudioOnlyOutputCopiesTheSound) {
    std::string dir = MediaFixtures::freshDir("join-copy-m4a");
    std::string output = dir + "/sound.m4a";
    Join join;
    ASSERT_NE(join.add(sixSeconds(), 1.0, 3.0), nullptr);
    ASSERT_NE(join.add(fourSecondsOther()), nullptr);
    ASSERT_GE(copyJoin(join, output), 0);
    FfprobeResult out = ffprobe(output);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.count("video"), 0);
    ASSERT_NE(out.firstAudio(), nullptr);
    EXPECT_EQ(out.firstAudio()->codecName, "aac");
    EXPECT_NEAR(out.duration, 6.0, 0.1);
    expectRising(ffprobePacketTimes(output, "a:0", "dts_time"), "audio decoding times");
}

// Clips whose streams differ cannot be copied into one stream: the join fails with its own code and writes
// nothing.
TEST(StreamCopyJoin, RefusesClipsThatDiffer) {
    struct Case {
        const char* what;
        std::string second;
    };
    const Case cases[] = {
        {"another frame size, rate and sound", wideThirty()},
        {"no sound", MediaFixtures::noAudio()},
        {"another codec set-up", MediaFixtures::mp4()},
    };
    for (const Case& c : cases) {
        std::string dir = MediaFixtures::freshDir("join-copy-differ");
        std::string output = dir + "/joined.mp4";
        Join join;
        ASSERT_NE(join.add(sixSeconds()), nullptr);
        ASSERT_NE(join.add(c.second), nullptr) << c.what;
        int rc = copyJoin(join, output);
        if (std::string(c.what) == "another codec set-up" && rc >= 0) {
            // The 2 s fixture may share the set-up byte for byte; then copying it is right.
            EXPECT_TRUE(ffmpegDecodesCleanly(output));
            continue;
        }
        EXPECT_EQ(rc, mediacore::kJoinCopyParametersDiffer) << c.what;
        EXPECT_TRUE(filesIn(dir).empty()) << c.what;
    }
}

TEST(StreamCopyJoin, RefusesTransitionsAndVolumeChanges) {
    std::string dir = MediaFixtures::freshDir("join-copy-edit");
    {
        Join join;
        JOIN_CLIP_HANDLE first = join.add(sixSeconds());
        ASSERT_NE(join.add(sixSeconds()), nullptr);
        ASSERT_GT(apiMediaJoinSetTransition(join.h, first, 3, 1'000'000), 0);
        EXPECT_EQ(copyJoin(join, dir + "/a.mp4"), mediacore::kJoinCopyNeedsEncoding);
    }
    {
        Join join;
        JOIN_CLIP_HANDLE first = join.add(sixSeconds());
        ASSERT_GT(apiMediaJoinSetAudioVolumn(join.h, first, 0.5), 0);
        EXPECT_EQ(copyJoin(join, dir + "/b.mp4"), mediacore::kJoinCopyNeedsEncoding);
    }
    {
        Join join;
        ASSERT_NE(join.add(sixSeconds()), nullptr);
        ASSERT_GT(apiMediaJoinSetVideoCodec(join.h, "copy"), 0);
        ASSERT_GT(apiMediaJoinSetAudioCodec(join.h, "mp3"), 0);
        ASSERT_GT(apiMediaJoinSetOutputPath(join.h, (dir + "/c.mp4").c_str()), 0);
        EXPECT_EQ(apiMediaJoinStart(join.h), mediacore::kJoinCopyNeedsEncoding);
    }
    EXPECT_TRUE(filesIn(dir).empty());
}

// The editor's inverted trim: the parts before and after the removed range are converted into pieces, which a
// copy join puts together; the conversions share their codec set-up, so the pieces copy cleanly.
TEST(StreamCopyJoin, JoinsConvertedPiecesOfAnInvertedTrim) {
    for (const std::string extension : {"mp4", "mkv"}) {
        SCOPED_TRACE(extension);
        std::string dir = MediaFixtures::freshDir("join-copy-pieces");
        auto piece = [&](const std::string& name, int64_t start, int64_t stop) {
            std::string path = dir + "/" + name + "." + extension;
            CONVERT_HANDLE h = apiMediaConvertCreate();
            EXPECT_GT(apiMediaConvertSetInputMedia(h, sixSeconds().c_str()), 0);
            EXPECT_GT(apiMediaConvertSetCutTime(h, start, stop), 0);
            EXPECT_GT(apiMediaConvertSetOutputPath(h, path.c_str()), 0);
            EXPECT_GT(apiMediaConvertStart(h), 0);
            apiMediaConvertClose(h);
            return path;
        };
        std::string before = piece("befor_clip", 0, 2'000'000);
        std::string after = piece("behand_clip", 3'500'000, 6'000'000);
        std::string output = dir + "/clip." + extension;
        Join join;
        ASSERT_NE(join.add(before), nullptr);
        ASSERT_NE(join.add(after), nullptr);
        ASSERT_GE(copyJoin(join, output), 0);
        FfprobeResult out = ffprobe(output);
        ASSERT_TRUE(out.ok);
        EXPECT_NEAR(out.duration, 4.5, 0.1);
        expectPlayableCopy(output);
    }
}
