// Sources whose timing is damaged or odd: one packet's timestamp far off the rest, all pictures a day ahead of their
// sound, a track time scale of 1, times starting at 10 h, a frame length of 1 ns. Outputs are checked with the
// ffprobe program.

#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"
#include "mediacore/FaultTestSupport.h"
#include "mediacore/JoinTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/NumberedClips.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using enginetest::convert;
using faulttest::countedFrames;

namespace {

// 3 s of 75 pictures and a tone in Matroska or MP4 (`extension`), one packet of `stream` ("v" or "a") moved
// `seconds` ahead. In MP4 only its presentation time moves: its decoding time stays in order.
std::string oneTimestampMoved(const char* stream, int seconds, const std::string& extension) {
    // Ticks of the stream's time base as each muxer sets it: 1/1000 in Matroska, 1/12800 for 25 pictures a second
    // in MP4.
    const std::string ahead = std::to_string(static_cast<int64_t>(seconds) * (extension == "mkv" ? 1000 : 12800));
    return MediaFixtures::make("timing_jump" + std::to_string(seconds) + "_" + stream + "." + extension,
                               std::string("-f lavfi -i testsrc2=size=320x240:rate=25:duration=3 "
                                           "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 "
                                           "-c:v libx264 -preset ultrafast -bf 0 -pix_fmt yuv420p -c:a ") +
                                   (extension == "mkv" ? "libopus" : "aac") + " -bsf:" + stream +
                                   " 'setts=pts=if(eq(N\\,30)\\,PTS+" + ahead + "\\,PTS)'");
}

// 2 s of 50 pictures (176x144) and a tone in `extension`, every picture's timestamp moved 1,000,000 s ahead of the
// sound.
std::string picturesFarAhead(const std::string& extension) {
    const bool mp4 = extension == "mp4";
    // Ticks of the stream's time base: 1/1000 in Matroska, 1/12800 for 25 pictures a second in MP4.
    const std::string ahead = mp4 ? "12800000000" : "1000000000";
    return MediaFixtures::make(
        "timing_pictures_ahead." + extension,
        std::string("-f lavfi -i testsrc2=size=176x144:rate=25:duration=2 "
                    "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 ") +
            (mp4 ? "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac " : "-c:v libvpx -c:a libvorbis ") +
            "-bsf:v setts=ts=TS+" + ahead);
}

// A clip of the same shape, undamaged: what the damaged ones are joined to.
std::string twoSeconds() {
    return MediaFixtures::make("timing_2s_176x144.mp4", "-f lavfi -i testsrc2=size=176x144:rate=25:duration=2 "
                                                        "-f lavfi -i sine=frequency=330:sample_rate=44100:duration=2 "
                                                        "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac");
}

// The sound frames the ffprobe program decodes from the first audio stream.
long long countedSoundFrames(const std::string& path) {
    const std::string out = captureOutput("ffprobe -v error -select_streams a:0 -count_frames -show_entries "
                                          "stream=nb_read_frames -of csv=p=0 " +
                                          MediaFixtures::quote(path));
    return std::atoll(out.c_str());
}

double soundSeconds(const std::string& path) {
    const FfprobeResult probe = ffprobe(path);
    return probe.firstAudio() ? probe.firstAudio()->duration : 0.0;
}

// `source` joined (encoded) to twoSeconds() into `joined`, stopped if it runs away; Start's result.
int joinedToTwoSeconds(const std::string& source, const std::string& joined, double stopSeconds = 0) {
    jointest::Join join;
    EXPECT_NE(join.add(source, 0, stopSeconds), nullptr) << source;
    EXPECT_NE(join.add(twoSeconds()), nullptr);
    EXPECT_GT(apiMediaJoinSetOutputPath(join.h, joined.c_str()), 0);
    return faulttest::joinGuarded(join.h);
}

// An HEVC .mp4 of 2 s (50 pictures and a tone) whose picture track's time scale (its media header's) says
// `ticksASecond`.
std::string hevcWithTimeScale(int ticksASecond, const std::string& dir) {
    const std::string clean = MediaFixtures::make(
        "timing_hevc_2s.mp4", "-f lavfi -i testsrc2=size=176x144:rate=25:duration=2 "
                              "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 "
                              "-c:v libx265 -preset ultrafast -x265-params log-level=error -pix_fmt yuv420p "
                              "-tag:v hvc1 -c:a aac");
    std::ifstream in(clean, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first media header is the picture track's: version 0, then flags (3), two 4-byte dates, the time scale.
    const size_t at = bytes.find("mdhd");
    if (at == std::string::npos || bytes[at + 4] != 0)
        return {};
    for (int i = 0; i < 4; ++i)
        bytes[at + 16 + i] = static_cast<char>((static_cast<uint32_t>(ticksASecond) >> (24 - 8 * i)) & 0xff);
    const std::string damaged = dir + "/time_scale_" + std::to_string(ticksASecond) + ".mp4";
    std::ofstream(damaged, std::ios::binary) << bytes;
    return damaged;
}

// 4 s of 100 numbered pictures and a tone in `extension` (its usual codecs), damaged by `damage` on its bytes;
// empty when the damage changed nothing.
std::string numberedAndDamaged(const std::string& extension, const std::string& codecs, int (*damage)(std::string&),
                               const std::string& dir) {
    const std::string clean = MediaFixtures::make("timing_numbered." + extension, PictureNumbers::videoSource("25", 4) +
                                                                                      NumberedClips::sound() + codecs);
    std::ifstream in(clean, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (damage(bytes) <= 0)
        return {};
    const std::string damaged = dir + "/stalled." + extension;
    std::ofstream(damaged, std::ios::binary) << bytes;
    return damaged;
}

} // namespace

// One block's timestamp far ahead in a 3 s Matroska file is a damaged packet, not a gap: the file is probed as
// 3 s, a conversion keeps all 75 pictures and 3 s, and a join with it keeps its 3 s. The header counts the block
// (it declares the jump's length); where the file holds enough bytes for that length, only its end tells. An MP4
// picture shown 100,000 s after it is decoded is damaged the same way.
TEST(DamagedTiming, OneTimestampFarAheadKeepsTheRestOfTheFile) {
    const std::string dir = MediaFixtures::freshDir("timing-jump");
    const struct {
        const char* stream;
        int seconds;
        const char* extension;
    } cases[] = {{"v", 16, "mkv"}, {"a", 16, "mkv"}, {"v", 2000, "mkv"}, {"v", 100000, "mp4"}};
    for (const auto& c : cases) {
        const std::string source = oneTimestampMoved(c.stream, c.seconds, c.extension);
        const std::string name = std::string(c.stream) + std::to_string(c.seconds) + "_" + c.extension;
        ASSERT_FALSE(source.empty());
        {
            enginetest::Job job;
            ASSERT_GT(apiMediaConvertSetInputMedia(job.h, source.c_str()), 0) << name;
            EXPECT_NEAR(static_cast<double>(apiMediaConvertGetDuration(job.h)), 3e6, 1.5e5) << name;
        }
        const std::string out = dir + "/converted_" + name + ".mp4";
        ASSERT_GT(convert(source, out), 0) << name;
        const FfprobeResult probe = ffprobe(out);
        ASSERT_TRUE(probe.ok) << name;
        EXPECT_NEAR(probe.duration, 3.0, 0.15) << name;
        EXPECT_NEAR(static_cast<double>(countedFrames(out)), 75.0, 1.0) << name;

        jointest::Join join;
        ASSERT_NE(join.add(source), nullptr);
        ASSERT_NE(join.add(jointest::wideThirty()), nullptr);
        const std::string joined = dir + "/joined_" + name + ".mp4";
        ASSERT_GT(apiMediaJoinSetOutputPath(join.h, joined.c_str()), 0);
        ASSERT_GE(apiMediaJoinStart(join.h), 0) << name;
        EXPECT_NEAR(ffprobe(joined).duration, 6.0, 0.25) << name;
    }
}

// A Matroska file whose times start at 10 h declares a duration of 10 h: its streams' bit rates come from what it
// holds (about 3 s), not from 10 h (some 60 bit/s).
TEST(DamagedTiming, LateStartingFileHasItsRealBitRate) {
    const std::string source = MediaFixtures::make(
        "timing_start_10h.mkv", "-f lavfi -i testsrc2=size=320x240:rate=25:duration=3 "
                                "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 "
                                "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a libopus -output_ts_offset 36000");
    enginetest::Job job;
    ASSERT_GT(apiMediaConvertSetInputMedia(job.h, source.c_str()), 0);
    int count = 1;
    VIDEO_STREAM_INFO video{};
    ASSERT_GT(apiMediaConvertGetVideoStreamInfo(job.h, &count, &video), 0);
    ASSERT_EQ(count, 1);
    // Nearly all of the file is its pictures: their rate is most of the file's bytes over 3 s.
    const double fileRate = static_cast<double>(std::filesystem::file_size(source)) * 8 / 3.0;
    EXPECT_GT(video.bitrate, fileRate * 0.5);
    EXPECT_LT(video.bitrate, fileRate * 1.1);
}

// A Matroska track whose frame length says 1 ns (30,000 pictures a second) is converted at the rate its timestamps
// show: 75 pictures stay 75, not 90,000.
TEST(DamagedTiming, AbsurdFrameLengthIsNotBelieved) {
    const std::string clean = MediaFixtures::make("timing_25fps.mkv", "-f lavfi -i testsrc2=size=320x240:rate=25:"
                                                                      "duration=3 -c:v libx264 -preset ultrafast "
                                                                      "-pix_fmt yuv420p");
    std::ifstream in(clean, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The track's DefaultDuration element (ID 0x23E383, 4-byte value, in ns) set to 1.
    const size_t at = bytes.find("\x23\xE3\x83\x84");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at + 4, 4, std::string("\0\0\0\1", 4));
    const std::string dir = MediaFixtures::freshDir("timing-1ns");
    const std::string source = dir + "/one_ns.mkv";
    std::ofstream(source, std::ios::binary) << bytes;
    ASSERT_NE(captureOutput("ffprobe -v error -select_streams v -show_entries stream=avg_frame_rate -of csv=p=0 " +
                            MediaFixtures::quote(source))
                  .find("30000"),
              std::string::npos);
    const std::string out = dir + "/out.mp4";
    ASSERT_GT(convert(source, out), 0);
    EXPECT_NEAR(static_cast<double>(countedFrames(out)), 75.0, 1.0);
    EXPECT_NEAR(ffprobe(out).duration, 3.0, 0.1);
}

// A transport stream whose timestamps are all random (each PES header's) holds 3 s: a conversion, and a join
// with a good clip, stay within a few seconds of that instead of running for hours of timeline.
TEST(DamagedTiming, RandomTransportStreamTimesStayBounded) {
    const std::string clean = MediaFixtures::make(
        "timing_clean.ts", "-f lavfi -i testsrc2=size=320x240:rate=25:duration=3 -f lavfi -i sine=duration=3 "
                           "-c:v mpeg2video -c:a mp2 -shortest");
    std::ifstream in(clean, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int rewritten = faulttest::randomisePesTimestamps(bytes, 20261211);
    ASSERT_GT(rewritten, 50);
    const std::string dir = MediaFixtures::freshDir("timing-random-ts");
    const std::string source = dir + "/random.ts";
    std::ofstream(source, std::ios::binary) << bytes;

    const std::string converted = dir + "/converted.mp4";
    enginetest::Job job;
    ASSERT_GT(apiMediaConvertSetInputMedia(job.h, source.c_str()), 0);
    ASSERT_GT(apiMediaConvertSetOutputPath(job.h, converted.c_str()), 0);
    // Before the mend this ran for minutes: the guard stops it and the check below fails.
    ASSERT_GT(faulttest::convertGuarded(job.h), 0);
    ASSERT_TRUE(ffprobe(converted).ok);
    EXPECT_LT(ffprobe(converted).duration, 9.0);
    jointest::Join join;
    ASSERT_NE(join.add(source), nullptr);
    ASSERT_NE(join.add(jointest::wideThirty()), nullptr);
    const std::string joined = dir + "/joined.mp4";
    ASSERT_GT(apiMediaJoinSetOutputPath(join.h, joined.c_str()), 0);
    ASSERT_GE(faulttest::joinGuarded(join.h), 0);
    ASSERT_TRUE(ffprobe(joined).ok);
    EXPECT_LT(ffprobe(joined).duration, 12.0);
}

// Every picture's timestamp 1,000,000 s ahead of the sound: the pictures follow the sound (the empty day between
// them is taken out), in every container. A copy keeps all the sound the ffmpeg program's copy keeps (a reader that
// went back to the start by seeking landed on the first picture and lost the sound before it), a conversion keeps
// its 2 s of sound, and a join with a 2 s clip ends instead of writing the day.
TEST(DamagedTiming, PicturesADayAheadOfTheirSoundKeepBoth) {
    const std::string dir = MediaFixtures::freshDir("timing-pictures-ahead");
    for (const std::string extension : {"webm", "mkv", "mp4"}) {
        const std::string source = picturesFarAhead(extension);
        ASSERT_FALSE(source.empty()) << extension;

        const std::string copied = dir + "/copied." + extension;
        ASSERT_GT(convert(source, copied,
                          [](CONVERT_HANDLE h) {
                              apiMediaConvertSetVcodec(h, "copy");
                              apiMediaConvertSetAcodec(h, "copy");
                          }),
                  0)
            << extension;
        const std::string theirs = dir + "/their_copy." + extension;
        ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -i " + MediaFixtures::quote(source) + " -c copy " +
                               MediaFixtures::quote(theirs))
                                  .c_str()),
                  0);
        const long long theirSound = countedSoundFrames(theirs);
        ASSERT_GT(theirSound, 80) << extension;
        EXPECT_GE(countedSoundFrames(copied), theirSound) << extension;
        EXPECT_EQ(countedFrames(copied), 50) << extension;

        const std::string converted = dir + "/converted_" + extension + ".mp4";
        ASSERT_GT(convert(source, converted), 0) << extension;
        EXPECT_NEAR(soundSeconds(converted), 2.0, 0.1) << extension;
        EXPECT_EQ(countedFrames(converted), 50) << extension;

        const std::string joined = dir + "/joined_" + extension + ".mp4";
        ASSERT_GE(joinedToTwoSeconds(source, joined), 0) << extension;
        const FfprobeResult probe = ffprobe(joined);
        ASSERT_TRUE(probe.ok) << extension;
        // The damaged clip lasts its sound and then its pictures (4 s), the other clip 2 s.
        EXPECT_NEAR(probe.duration, 6.0, 0.25) << extension;
        EXPECT_EQ(countedFrames(joined), 100) << extension;
    }
}

// An .mp4 whose picture track says 0 or 1 tick a second (its pictures 512 s apart on that clock) holds 2 s: it is
// probed, copied and joined as 2 s of 50 pictures instead of running for seven hours.
TEST(DamagedTiming, TrackTimeScaleOfOneIsReadAsTheMovieLasts) {
    const std::string dir = MediaFixtures::freshDir("timing-time-scale");
    for (const int ticksASecond : {0, 1}) {
        const std::string source = hevcWithTimeScale(ticksASecond, dir);
        const std::string name = "scale" + std::to_string(ticksASecond);
        ASSERT_FALSE(source.empty());
        {
            enginetest::Job job;
            ASSERT_GT(apiMediaConvertSetInputMedia(job.h, source.c_str()), 0) << name;
            EXPECT_NEAR(static_cast<double>(apiMediaConvertGetDuration(job.h)), 2e6, 1.5e5) << name;
        }
        const std::string copied = dir + "/copied_" + name + ".mp4";
        enginetest::Job job;
        ASSERT_GT(apiMediaConvertSetInputMedia(job.h, source.c_str()), 0);
        ASSERT_GT(apiMediaConvertSetVcodec(job.h, "copy"), 0);
        ASSERT_GT(apiMediaConvertSetAcodec(job.h, "copy"), 0);
        ASSERT_GT(apiMediaConvertSetOutputPath(job.h, copied.c_str()), 0);
        ASSERT_GT(faulttest::convertGuarded(job.h), 0) << name;
        EXPECT_EQ(countedFrames(copied), 50) << name;
        EXPECT_NEAR(ffprobe(copied).duration, 2.0, 0.15) << name;

        const std::string joined = dir + "/joined_" + name + ".mp4";
        ASSERT_GE(joinedToTwoSeconds(source, joined), 0) << name;
        EXPECT_NEAR(ffprobe(joined).duration, 4.0, 0.15) << name;
        EXPECT_EQ(countedFrames(joined), 100) << name;
    }
}

// An .mp4 with one picture shown 6,250 s after it is decoded, in a file with bytes enough for that length to be
// believable: the probe gives the 3 s a person sees, so a join given the probe's range joins 3 s, and a cut of
// 0.5-2.5 s lasts 2 s.
TEST(DamagedTiming, PictureFarAheadInAFileThatCouldHoldItIsProbedAsItsContent) {
    // 3 s of lightly noisy pictures, kept whole (about 2 MB, more than 100 bytes a second of the 6,251 s declared),
    // on the 1/16000 clock a copy from Matroska gives; picture 30 stamped 100,000,000 ticks ahead.
    const std::string source = MediaFixtures::make(
        "timing_ahead_6250s_believable.mp4",
        "-f lavfi -i testsrc2=size=176x144:rate=25:duration=3,noise=alls=8:allf=t "
        "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=3 -c:v libx264 -preset ultrafast -qp 0 "
        "-pix_fmt yuv420p -c:a aac -video_track_timescale 16000 "
        "-bsf:v 'setts=pts=if(eq(N\\,30)\\,PTS+100000000\\,PTS)'");
    ASSERT_FALSE(source.empty());
    ASSERT_GT(ffprobe(source).duration, 6000.0);
    int64_t probedUs = 0;
    {
        enginetest::Job job;
        ASSERT_GT(apiMediaConvertSetInputMedia(job.h, source.c_str()), 0);
        probedUs = apiMediaConvertGetDuration(job.h);
        EXPECT_NEAR(static_cast<double>(probedUs), 3e6, 1.5e5);
    }
    const std::string dir = MediaFixtures::freshDir("timing-ahead-believable");
    const std::string joined = dir + "/joined.mp4";
    ASSERT_GE(joinedToTwoSeconds(source, joined, static_cast<double>(probedUs) / 1e6), 0);
    EXPECT_NEAR(ffprobe(joined).duration, 5.0, 0.25);
    EXPECT_NEAR(soundSeconds(joined), 5.0, 0.25);

    const std::string cut = dir + "/cut.mp4";
    ASSERT_GT(convert(source, cut, [](CONVERT_HANDLE h) { apiMediaConvertSetCutTime(h, 500000, 2500000); }), 0);
    EXPECT_NEAR(ffprobe(cut).duration, 2.0, 0.1);
    EXPECT_EQ(countedFrames(cut), 50);
}

// Timestamps that stand still: every FLV tag at 0, every step of an MP4's sample tables 0, every Ogg granule 0.
// Each picture follows the one before by a frame of the stream's rate and the sound runs on by its samples, as the
// ffmpeg program times such streams: the file is probed as its 4 s, a conversion keeps its 100 pictures and 4 s of
// sound (1 picture of 100 before, or "nothing decodable"), and a cut of 1-3 s holds pictures 25-74 and 2 s of
// sound (before: "nothing decodable", or a 97,400 s probe and one picture for the Ogg). So does an Ogg file whose
// pages hold many packets each, as writers that fill their pages write them: the reader times each page's packets
// back from its 0, so they rise within each page (before, with 30 a page: the cut held pictures 85-99 alone and
// succeeded; with 12 a page the file was probed as 3.52 s and the cut failed, "invalid data"), and its length is
// measured, as the one the reader makes of granules of 0 tells nothing (before, with 50 a page and the sound's
// first page ahead of the pictures': 3.10 s).
TEST(DamagedTiming, TimestampsThatStandStillAreCountedAtTheStreamsRate) {
    const std::string dir = MediaFixtures::freshDir("timing-stalled");
    const std::string h264 = "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac ";
    const std::string theora = "-c:v libtheora -q:v 7 -c:a libvorbis";
    const struct {
        const char* name;
        const char* extension;
        std::string codecs;
        int (*damage)(std::string&);
    } cases[] = {{"flv", "flv", h264, faulttest::zeroFlvTimestamps},
                 {"mov", "mov", h264, faulttest::zeroSampleSteps},
                 {"3gp", "3gp", h264 + "-ac 1 -ar 16000", faulttest::zeroSampleSteps},
                 {"ogv", "ogv", theora, faulttest::zeroOggGranules},
                 {"ogv_30_a_page", "ogv", theora, [](std::string& b) { return faulttest::regroupOggPackets(b, 30); }},
                 {"ogv_12_a_page", "ogv", theora, [](std::string& b) { return faulttest::regroupOggPackets(b, 12); }},
                 {"ogv_50_a_page_sound_first", "ogv", theora,
                  [](std::string& b) { return faulttest::regroupOggPackets(b, 50, true); }}};
    for (const auto& c : cases) {
        const std::string source = numberedAndDamaged(c.extension, c.codecs, c.damage, dir);
        ASSERT_FALSE(source.empty()) << c.name;
        {
            enginetest::Job job;
            ASSERT_GT(apiMediaConvertSetInputMedia(job.h, source.c_str()), 0) << c.name;
            EXPECT_NEAR(static_cast<double>(apiMediaConvertGetDuration(job.h)), 4e6, 1.5e5) << c.name;
        }
        const std::string converted = dir + "/converted_" + c.name + ".mp4";
        enginetest::Job whole;
        ASSERT_GT(apiMediaConvertSetInputMedia(whole.h, source.c_str()), 0);
        ASSERT_GT(apiMediaConvertSetVcodec(whole.h, "H264"), 0);
        ASSERT_GT(apiMediaConvertSetOutputPath(whole.h, converted.c_str()), 0);
        ASSERT_GT(faulttest::convertGuarded(whole.h), 0) << c.name;
        std::vector<int> got = PictureNumbers::read(converted);
        EXPECT_EQ(got, PictureNumbers::range(0, 99)) << c.name << ": " << PictureNumbers::describe(got);
        EXPECT_NEAR(soundSeconds(converted), 4.0, 0.1) << c.name;

        const std::string cut = dir + "/cut_" + c.name + ".mp4";
        ASSERT_GT(convert(source, cut, [](CONVERT_HANDLE h) { apiMediaConvertSetCutTime(h, 1000000, 3000000); }), 0)
            << c.name;
        got = PictureNumbers::read(cut);
        EXPECT_EQ(got, PictureNumbers::range(25, 74)) << c.name << ": " << PictureNumbers::describe(got);
        EXPECT_NEAR(ffprobe(cut).duration, 2.0, 0.1) << c.name;
        EXPECT_NEAR(soundSeconds(cut), 2.0, 0.1) << c.name;
    }
}

// The .ogv of every granule 0 with a skeleton ahead of it, whose bone states that the pictures start at picture 25
// (1 s): the reader gives that time to the first picture alone, the others timed back from their pages' 0. The
// pictures are counted from 0 as without the skeleton and as the ffmpeg program decodes them, in order: a cut of
// 1-3 s holds pictures 25-74 and 2 s of sound (before: pictures 0-49, the first picture taken to be shown 1 s late
// and the pictures counted from there).
TEST(DamagedTiming, SkeletonStartOfStalledOggPicturesMovesNone) {
    const std::string dir = MediaFixtures::freshDir("timing-stalled-skeleton");
    const std::string source = numberedAndDamaged(
        "ogv", "-c:v libtheora -q:v 7 -c:a libvorbis",
        [](std::string& bytes) {
            return faulttest::addOggSkeleton(bytes, 25 << 6) ? faulttest::zeroOggGranules(bytes) : 0;
        },
        dir);
    ASSERT_FALSE(source.empty());
    const std::string cut = dir + "/cut.mp4";
    ASSERT_GT(convert(source, cut, [](CONVERT_HANDLE h) { apiMediaConvertSetCutTime(h, 1000000, 3000000); }), 0);
    const std::vector<int> got = PictureNumbers::read(cut);
    EXPECT_EQ(got, PictureNumbers::range(25, 74)) << PictureNumbers::describe(got);
    EXPECT_NEAR(ffprobe(cut).duration, 2.0, 0.1);
    EXPECT_NEAR(soundSeconds(cut), 2.0, 0.1);
}

// An .mp4 whose sample table jumps 6,250 s ahead after picture 39 (of 100): the picture before the jump lasts the
// jump. A cut of 0.5-2.5 s holds the pictures that start in it and lasts its 2 s, whether it copies, encodes only
// its edges or encodes all, instead of 64 s (encoded edges) or 6,251 s (copied) of that picture held.
TEST(DamagedTiming, CutBeforeAJumpOfHoursLastsItsRange) {
    const std::string source = MediaFixtures::make("timing_numbered_jump_6250s.mp4",
                                                   PictureNumbers::videoSource("25", 4) + NumberedClips::sound() +
                                                       "-c:v libx264 -preset ultrafast -bf 0 -c:a aac "
                                                       "-video_track_timescale 16000 "
                                                       "-bsf:v 'setts=ts=if(gte(N\\,40)\\,TS+100000000\\,TS)'");
    ASSERT_FALSE(source.empty());
    ASSERT_GT(ffprobe(source).duration, 6000.0);
    const std::string dir = MediaFixtures::freshDir("timing-jump-hours");
    for (const char* codec : {"", "copy", "H264"}) {
        const std::string cut = dir + "/cut_" + codec + ".mp4";
        ASSERT_GT(convert(source, cut,
                          [codec](CONVERT_HANDLE h) {
                              apiMediaConvertSetCutTime(h, 500000, 2500000);
                              if (*codec)
                                  apiMediaConvertSetVcodec(h, codec);
                          }),
                  0)
            << codec;
        EXPECT_NEAR(ffprobe(cut).duration, 2.0, 0.1) << codec;
        EXPECT_NEAR(soundSeconds(cut), 2.0, 0.1) << codec;
        const std::vector<int> got = PictureNumbers::read(cut);
        EXPECT_EQ(got, PictureNumbers::range(13, 39)) << codec << ": " << PictureNumbers::describe(got);
    }
}

namespace {

// 4 s of 100 numbered pictures and a tone in FLV, a key picture every 10.
std::string numberedFlv() {
    return MediaFixtures::make("timing_numbered_gop10.flv", PictureNumbers::videoSource("25", 4) +
                                                                NumberedClips::sound() +
                                                                "-c:v libx264 -preset ultrafast -g 10 -c:a aac");
}

// numberedFlv() with its tags from 2 s on stamped `earlyMs` early; empty when too few tags were restamped.
std::string steppedBackFlv(uint32_t earlyMs) {
    return faulttest::damagedCopy(
        numberedFlv(), "timing_steps_back_" + std::to_string(earlyMs) + ".flv", [earlyMs](std::string& bytes) {
            return faulttest::restampFlvTags(bytes, [earlyMs](uint32_t ms) { return ms >= 2000 ? ms - earlyMs : ms; }) >
                   50;
        });
}

} // namespace

// An FLV whose tags from 2 s on are stamped 1.6 s early (its clock steps back): a copy follows the pictures before
// the step with those after it, as a conversion does, so a whole-file copy into .flv or .mp4 keeps its 100 pictures
// in 4 s (before: "write packet failed: Invalid argument").
TEST(DamagedTiming, CopyOfAClockThatStepsBackKeepsItsOrder) {
    const std::string source = steppedBackFlv(1600);
    ASSERT_FALSE(source.empty());
    const std::string dir = MediaFixtures::freshDir("timing-step-back");
    const auto copy = [](int64_t startUs, int64_t stopUs) {
        return [startUs, stopUs](CONVERT_HANDLE h) {
            if (stopUs > 0)
                apiMediaConvertSetCutTime(h, startUs, stopUs);
            apiMediaConvertSetVcodec(h, "copy");
            apiMediaConvertSetAcodec(h, "copy");
        };
    };
    for (const std::string extension : {"flv", "mp4"}) {
        const std::string whole = dir + "/whole." + extension;
        ASSERT_GT(convert(source, whole, copy(0, 0)), 0) << extension;
        std::vector<int> got = PictureNumbers::read(whole);
        EXPECT_EQ(got, PictureNumbers::range(0, 99)) << extension << ": " << PictureNumbers::describe(got);
        EXPECT_NEAR(ffprobe(whole).duration, 4.0, 0.15) << extension;
    }
    // Times 0.5-1.5 s stand twice in the file: a copied cut holds the pictures the encoded one holds (those the
    // seek to 0.5 s finds), 1 s of them.
    const std::string copied = dir + "/cut_copied.mp4";
    ASSERT_GT(convert(source, copied, copy(500000, 1500000)), 0);
    const std::string encoded = dir + "/cut_encoded.mp4";
    ASSERT_GT(convert(source, encoded, [](CONVERT_HANDLE h) { apiMediaConvertSetCutTime(h, 500000, 1500000); }), 0);
    const std::vector<int> got = PictureNumbers::read(copied);
    EXPECT_EQ(got, PictureNumbers::read(encoded)) << PictureNumbers::describe(got);
    EXPECT_EQ(got.size(), 25u) << PictureNumbers::describe(got);
    EXPECT_NEAR(soundSeconds(copied), 1.0, 0.1);
}

// An FLV of 100 numbered pictures whose tags from 2 s on are stamped 2 s early, joined with its undamaged self:
// the join holds every picture of both once, in 8 s, its sound as long as its pictures, whether it encodes or
// copies. Before, the encoded join ended the damaged clip at its latest time (pictures 0-49) and the copied one
// moved the damaged clip's sound twice (10 s of pictures beside 8 s of sound).
TEST(DamagedTiming, JoinOfAClockThatStepsBackHoldsEveryPictureOnce) {
    const std::string source = steppedBackFlv(2000);
    ASSERT_FALSE(source.empty());
    const std::string clean = numberedFlv();
    const std::string dir = MediaFixtures::freshDir("timing-step-back-join");
    for (const std::string codec : {"", "copy"}) {
        const std::string joined = dir + "/joined" + codec + ".flv";
        jointest::Join join;
        ASSERT_NE(join.add(source), nullptr);
        ASSERT_NE(join.add(clean), nullptr);
        if (!codec.empty()) {
            ASSERT_GT(apiMediaJoinSetVideoCodec(join.h, "copy"), 0);
            ASSERT_GT(apiMediaJoinSetAudioCodec(join.h, "copy"), 0);
        }
        ASSERT_GT(apiMediaJoinSetOutputPath(join.h, joined.c_str()), 0);
        ASSERT_GT(faulttest::joinGuarded(join.h), 0) << codec;
        std::vector<int> expected = PictureNumbers::range(0, 99);
        expected.insert(expected.end(), expected.begin(), expected.end());
        const std::vector<int> got = PictureNumbers::read(joined);
        EXPECT_EQ(got, expected) << codec << ": " << PictureNumbers::describe(got);
        const FfprobeResult probe = ffprobe(joined);
        EXPECT_NEAR(probe.duration, 8.0, 0.15) << codec;
        EXPECT_NEAR(faulttest::decodedSoundSeconds(joined), 8.0, 0.15) << codec;
        ASSERT_TRUE(probe.firstVideo() && probe.firstAudio()) << codec;
        EXPECT_NEAR(probe.firstAudio()->duration, probe.firstVideo()->duration, 0.15) << codec;
    }
}
