// Sources that are odd or damaged in their pictures: elementary streams without a container (no time at all), a
// damaged HEVC stream, pictures whose size nothing states, sparse pictures (a slideshow) under a watermark, an index
// that names no picture a decoder can start from, a picture track whose blocks name another track. Outputs are
// checked with ffprobe.

#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"
#include "mediacore/FaultTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using enginetest::filesIn;
using enginetest::Job;

using faulttest::countedFrames;
using faulttest::damagedCopy;
using faulttest::IsolatedRun;
using faulttest::runIsolated;

namespace {

double videoDuration(const std::string& path) {
    const FfprobeResult probe = ffprobe(path);
    return probe.firstVideo() ? probe.firstVideo()->duration : 0;
}

std::string watermarkPng() {
    return MediaFixtures::make("damaged_mark.png", "-f lavfi -i color=c=magenta:size=40x30 -frames:v 1");
}

// Converts `source` to `output`, with an image watermark over the whole source when `marked`; a runaway job is
// stopped (faulttest::convertGuarded).
int convertMarked(const std::string& source, const std::string& output, bool marked) {
    Job job;
    EXPECT_GT(apiMediaConvertSetInputMedia(job.h, source.c_str()), 0) << source;
    if (marked) {
        IMAGE_WATERMARK_PARAM mark{};
        MediaRecordSetText(mark.path, sizeof mark.path, watermarkPng().c_str());
        mark.rect = RECT{10, 10, 50, 40};
        mark.start_time = 0;
        mark.end_time = 3'600'000'000LL;
        EXPECT_GT(apiMediaConvertAddImageWatermask(job.h, mark), 0);
    }
    EXPECT_GT(apiMediaConvertSetOutputPath(job.h, output.c_str()), 0) << output;
    return faulttest::convertGuarded(job.h);
}

// 3 s of MPEG-4 Part 2 and AAC in MP4 whose picture size nothing states: the sample description says 0x0 and the
// stream's own header (in the decoder configuration) is no longer one, so no decoder finds the size either.
std::string sizelessMpeg4() {
    const std::string clean =
        MediaFixtures::make("sizeless_mpeg4_clean.mp4", "-f lavfi -i testsrc2=size=160x120:rate=25:duration=3 "
                                                        "-f lavfi -i sine=duration=3 -c:v mpeg4 -c:a aac -shortest");
    const std::string damaged = MediaFixtures::dir() + "/sizeless_mpeg4.mp4";
    std::ifstream in(clean, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t entry = bytes.find("mp4v");
    // A visual sample entry: 6 reserved bytes, the data reference (2), 16 bytes of defaults, then width, height.
    const size_t size = entry + 4 + 6 + 2 + 16;
    const size_t header = bytes.find(std::string("\0\0\x01\x20", 4), bytes.find("esds"));
    EXPECT_NE(entry, std::string::npos);
    EXPECT_NE(header, std::string::npos);
    if (entry == std::string::npos || header == std::string::npos)
        return clean;
    std::memset(bytes.data() + size, 0, 4);
    bytes[header + 3] = 0x1f;
    std::ofstream(damaged, std::ios::binary) << bytes;
    return damaged;
}

// 3 s, 75 pictures of HEVC in MP4 with a stretch of its middle damaged by flipped bits.
std::string damagedHevc() {
    const std::string clean = MediaFixtures::make(
        "damaged_hevc_clean.mp4", "-f lavfi -i testsrc2=size=320x240:rate=25:duration=3 -f lavfi -i sine=duration=3 "
                                  "-c:v libx265 -x265-params log-level=none -preset ultrafast -pix_fmt yuv420p "
                                  "-c:a aac -movflags +faststart -shortest");
    const std::string damaged = MediaFixtures::dir() + "/damaged_hevc_flipped.mp4";
    std::ifstream in(clean, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t i = bytes.size() * 3 / 10; i < bytes.size() * 6 / 10; i += 97)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    const std::string part = damaged + "." + std::to_string(::getpid()) + ".tmp";
    std::ofstream(part, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::rename(part.c_str(), damaged.c_str());
    return damaged;
}

// 2 s of H.264 with B-frames (a key frame each second) and AAC in MP4: a frame-exact cut of 0.5 .. 1.5 s encodes
// the pictures before the key frame at 1 s, copies those after it, and encodes the last few again too, which refer
// to pictures past the range's end.
std::string keyEverySecond() {
    return MediaFixtures::make("damaged_key_every_second_bf3.mp4",
                               "-f lavfi -i testsrc2=size=176x144:rate=25:duration=2 -f lavfi -i sine=duration=2 "
                               "-c:v libx264 -g 25 -bf 3 -pix_fmt yuv420p -c:a aac -shortest");
}

// keyEverySecond() whose sync-sample table (stss) has every entry set to 0xFFFFFFFF: it names no picture at all, so
// the file's index knows no key frame and a seek finds nowhere to land.
std::string noSyncSamples() {
    return damagedCopy(keyEverySecond(), "damaged_stss_ffffffff.mp4", [](std::string& bytes) {
        const size_t table = bytes.find("stss", bytes.find("moov"));
        if (table == std::string::npos || table + 12 > bytes.size())
            return false;
        // Version and flags (4 bytes), the entry count (4), then one 32-bit sample number an entry.
        const auto byte = [&](size_t at) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])); };
        const uint32_t entries =
            byte(table + 8) << 24 | byte(table + 9) << 16 | byte(table + 10) << 8 | byte(table + 11);
        if (entries < 2 || table + 12 + 4 * size_t(entries) > bytes.size())
            return false;
        std::memset(bytes.data() + table + 12, 0xff, 4 * size_t(entries));
        return true;
    });
}

// 2 s of AV1 and Opus in Matroska.
std::string av1Opus() {
    return MediaFixtures::make("damaged_av1_opus_clean.mkv",
                               "-f lavfi -i testsrc2=size=176x144:rate=25:duration=2 -f lavfi -i sine=duration=2 "
                               "-c:v libaom-av1 -cpu-used 8 -pix_fmt yuv420p -c:a libopus -shortest");
}

// av1Opus() whose video track's number (TrackNumber, 1) was changed to 9: its blocks name a track that does not
// exist, so the video stream the header announces never gets a packet.
std::string av1WithoutPictures() {
    return damagedCopy(av1Opus(), "damaged_av1_tracknumber.mkv", [](std::string& bytes) {
        const size_t tracks = bytes.find("\x16\x54\xae\x6b", 0, 4);
        const size_t number = tracks == std::string::npos ? tracks : bytes.find("\xd7\x81\x01", tracks, 3);
        if (number == std::string::npos)
            return false;
        bytes[number + 2] = 9;
        return true;
    });
}

} // namespace

// A raw H.264 or HEVC stream (no container, no time) converts whole, with and without a watermark: its pictures
// follow each other at the stream's rate.
TEST(DamagedStream, RawElementaryStreamsConvertWhole) {
    const std::string dir = MediaFixtures::freshDir("damaged-raw");
    const struct {
        const char* name;
        const char* encoder;
    } cases[] = {{"damaged_raw.h264", "libx264"}, {"damaged_raw.hevc", "libx265 -x265-params log-level=none"}};
    for (const auto& c : cases) {
        const std::string source =
            MediaFixtures::make(c.name, std::string("-f lavfi -i testsrc2=size=320x240:rate=25:duration=3 -c:v ") +
                                            c.encoder + " -preset ultrafast -pix_fmt yuv420p");
        for (const bool marked : {false, true}) {
            const std::string out = dir + "/" + c.name + (marked ? "_marked.mp4" : "_plain.mp4");
            EXPECT_GT(convertMarked(source, out, marked), 0) << out;
            EXPECT_EQ(countedFrames(out), 75) << out;
            EXPECT_NEAR(videoDuration(out), 3.0, 0.05) << out;
        }
    }
}

// Damaged packets in an HEVC stream are skipped as the ffmpeg program skips them; the job converts the whole file.
TEST(DamagedStream, DamagedHevcConvertsWhole) {
    const std::string dir = MediaFixtures::freshDir("damaged-hevc");
    const std::string out = dir + "/whole.mp4";
    ASSERT_GT(convertMarked(damagedHevc(), out, false), 0);
    EXPECT_NEAR(videoDuration(out), 3.0, 0.1);
    EXPECT_GE(countedFrames(out), 70);
}

// A watermark keeps the last picture for its whole time: 75 pictures stay 75, and a slideshow of three pictures
// five seconds each stays 15 s.
TEST(DamagedStream, WatermarkKeepsTheLastPicture) {
    const std::string dir = MediaFixtures::freshDir("damaged-lastpicture");
    const std::string regular =
        MediaFixtures::make("damaged_75.mp4", "-f lavfi -i testsrc2=size=320x240:rate=25:duration=3 -c:v libx264 "
                                              "-preset ultrafast -pix_fmt yuv420p");
    const std::string slideshow =
        MediaFixtures::make("damaged_slides_0.2fps.mp4", "-f lavfi -i testsrc2=size=320x240:rate=0.2:duration=15 "
                                                         "-c:v libx264 -preset ultrafast -pix_fmt yuv420p");
    ASSERT_NEAR(videoDuration(slideshow), 15.0, 0.1);
    const std::string marked = dir + "/regular.mp4";
    ASSERT_GT(convertMarked(regular, marked, true), 0);
    EXPECT_EQ(countedFrames(marked), 75);
    const std::string slides = dir + "/slides.mp4";
    ASSERT_GT(convertMarked(slideshow, slides, true), 0);
    EXPECT_NEAR(videoDuration(slides), 15.0, 0.1);
}

// A cut through sparse pictures (a slideshow, one picture every 5 s) ends at the range's end: the last picture
// shows until then, not for its whole 5 s.
TEST(DamagedStream, CutOfSparsePicturesEndsAtTheRangesEnd) {
    const std::string slideshow =
        MediaFixtures::make("damaged_slides_0.2fps.mp4", "-f lavfi -i testsrc2=size=320x240:rate=0.2:duration=15 "
                                                         "-c:v libx264 -preset ultrafast -pix_fmt yuv420p");
    const std::string dir = MediaFixtures::freshDir("damaged-sparsecut");
    const struct {
        int64_t startUs, stopUs;
    } cases[] = {{0, 1'000'000}, {2'000'000, 3'500'000}, {4'000'000, 11'000'000}};
    for (const auto& c : cases) {
        const std::string out = dir + "/cut_" + std::to_string(c.startUs) + ".mp4";
        ASSERT_GT(enginetest::convert(slideshow, out,
                                      [&](CONVERT_HANDLE h) {
                                          EXPECT_GT(apiMediaConvertSetCutTime(h, c.startUs, c.stopUs), 0);
                                          // Encoded, so the cut is the engine's and not a copy's.
                                          EXPECT_GT(apiMediaConvertSetVcodec(h, "mpeg4"), 0);
                                      }),
                  0);
        EXPECT_NEAR(videoDuration(out), (c.stopUs - c.startUs) / 1e6, 0.05) << out;
    }
}

// A file whose pictures cannot be read is not written as its sound alone, as if it had no pictures: a conversion
// to a film fails and leaves nothing, a join refuses it; its sound alone is written where only sound is asked for.
TEST(DamagedStream, PicturesWithoutASizeAreNotLeftOut) {
    const std::string source = sizelessMpeg4();
    const FfprobeResult probe = ffprobe(source);
    ASSERT_TRUE(probe.ok);
    ASSERT_TRUE(probe.firstVideo());
    ASSERT_EQ(probe.firstVideo()->width, 0);
    const std::string dir = MediaFixtures::freshDir("sizeless");
    {
        Job job;
        ASSERT_GT(apiMediaConvertSetInputMedia(job.h, source.c_str()), 0);
        ASSERT_GT(apiMediaConvertSetOutputPath(job.h, (dir + "/film.mp4").c_str()), 0);
        EXPECT_LT(faulttest::convertGuarded(job.h), 0);
    }
    EXPECT_TRUE(filesIn(dir).empty());
    JOIN_HANDLE join = apiMediaJoinCreate();
    EXPECT_EQ(apiMediaJoinAddMediaClip(join, source.c_str(), 0, 0), nullptr);
    apiMediaJoinClose(join);
    {
        Job job;
        ASSERT_GT(apiMediaConvertSetInputMedia(job.h, source.c_str()), 0);
        ASSERT_GT(apiMediaConvertSetOutputPath(job.h, (dir + "/sound.m4a").c_str()), 0);
        EXPECT_GT(faulttest::convertGuarded(job.h), 0);
    }
    const FfprobeResult sound = ffprobe(dir + "/sound.m4a");
    ASSERT_TRUE(sound.ok);
    EXPECT_NEAR(sound.duration, 3.0, 0.1);
}

// An .mp4 whose sync-sample table names no picture: the index knows no key frame, so a reader that seeks opens the
// file again to read it from its start. A frame-exact cut of 0.5 .. 1.5 s (its edges encoded, its middle copied) and
// a copy join of that range with a clean clip keep their pictures; nothing of theirs (the temporary output, the
// folder of cut pieces) is left behind.
TEST(DamagedStream, AnIndexWithoutKeyFramesIsCutAndJoinedByCopy) {
    const std::string source = noSyncSamples();
    ASSERT_FALSE(source.empty()) << "no sync-sample table with entries to damage";
    const std::string dir = MediaFixtures::freshDir("damaged-stss");
    const std::string temporary = MediaFixtures::freshDir("damaged-stss-tmp");
    const std::string cut = dir + "/cut.mp4";
    const IsolatedRun cutRun = runIsolated({"convert", source, cut, "500000", "1500000"}, temporary);
    ASSERT_TRUE(cutRun.ended) << "the cut crashed or never ended\n" << cutRun.log;
    EXPECT_GT(cutRun.start, 0) << cutRun.log;
    EXPECT_EQ(countedFrames(cut), 25);
    EXPECT_TRUE(ffmpegDecodesCleanly(cut));
    // Its first picture is the source's at 0.5 s.
    const std::string reference = dir + "/reference.png";
    MediaFixtures::run("ffmpeg -nostdin -v error -y -i " + MediaFixtures::quote(keyEverySecond()) +
                       " -ss 0.5 -frames:v 1 " + MediaFixtures::quote(reference));
    int w = 0, h = 0, rw = 0, rh = 0;
    EXPECT_LT(meanAbsoluteDifference(ffmpegFrameRgb(cut, 0, &w, &h), ffmpegFrameRgb(reference, 0, &rw, &rh)), 6.0);
    std::filesystem::remove(reference);

    const std::string joined = dir + "/joined.mp4";
    const IsolatedRun joinRun =
        runIsolated({"copyjoin", joined, "500000", "1500000", source, keyEverySecond()}, temporary);
    ASSERT_TRUE(joinRun.ended) << "the copy join crashed or never ended\n" << joinRun.log;
    EXPECT_GE(joinRun.start, 0) << joinRun.log;
    EXPECT_EQ(countedFrames(joined), 50);
    EXPECT_TRUE(ffmpegDecodesCleanly(joined));
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"cut.mp4", "joined.mp4"}));
    EXPECT_TRUE(filesIn(temporary).empty());
}

// An AV1 and Opus .mkv whose video blocks name a track that does not exist: the video stream has no packets. A cut
// of 0.5 .. 1.5 s, and a copy join of that range, end with a failure (nothing in the range can be shown) instead of
// waiting for ever for the AV1 encoder, which is drained or freed without ever having had a picture; nothing is
// left behind.
TEST(DamagedStream, PicturesThatNeverComeEndTheJob) {
    const std::string source = av1WithoutPictures();
    ASSERT_FALSE(source.empty()) << "no track number to damage";
    const FfprobeResult probe = ffprobe(source);
    ASSERT_TRUE(probe.ok && probe.firstVideo());
    ASSERT_EQ(probe.firstVideo()->codecName, "av1");
    ASSERT_EQ(countedFrames(source), 0);
    const std::string dir = MediaFixtures::freshDir("damaged-nopictures");
    const std::string temporary = MediaFixtures::freshDir("damaged-nopictures-tmp");
    const struct {
        const char* name;
        std::vector<std::string> arguments;
    } cases[] = {{"cut", {"convert", source, dir + "/cut.mkv", "500000", "1500000"}},
                 {"copy join", {"copyjoin", dir + "/joined.mkv", "500000", "1500000", source, av1Opus()}}};
    for (const auto& c : cases) {
        const IsolatedRun run = runIsolated(c.arguments, temporary);
        // The join refuses the clip when it is added (no picture of it decodes); the runner then prints nothing.
        if (run.log.find("add clip failed") == std::string::npos) {
            ASSERT_TRUE(run.ended) << "the " << c.name << " crashed or never ended\n" << run.log;
            EXPECT_LT(run.start, 0) << c.name;
        }
        EXPECT_NE(run.log.find("failed"), std::string::npos) << c.name << ": no failure logged\n" << run.log;
    }
    EXPECT_TRUE(filesIn(dir).empty());
    EXPECT_TRUE(filesIn(temporary).empty());
}
