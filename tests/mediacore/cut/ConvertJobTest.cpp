#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using enginetest::convert;
using enginetest::filesIn;
using enginetest::Job;

namespace {
// A stop must take effect promptly, not at the end of the job. The 0.5 s promise itself is measured by
// bench_stop on an idle machine; tests share a loaded one (and the sanitizer build is slower), so they only
// check that the start returns within a few seconds.
constexpr long long kStopLimitMs = 3000;

// A 20 s 1280x720 clip: long enough to stop a job half-way.
std::string longClip() {
    return MediaFixtures::make("clip_1280x720_20s.mp4",
                               "-f lavfi -i testsrc2=size=1280x720:rate=25:duration=20 "
                               "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=20 "
                               "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 50 -c:a aac -shortest");
}

// Noisy 640x480 picture at a high bit rate, 6 s: big enough for size limits.
std::string noisyClip() {
    return MediaFixtures::make("clip_noise_6s.mp4",
                               "-f lavfi -i testsrc2=size=640x480:rate=25:duration=6 "
                               "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=6 "
                               "-vf noise=alls=60:allf=t -c:v libx264 -preset ultrafast -b:v 4M -pix_fmt yuv420p "
                               "-c:a aac -shortest");
}

double meanDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    if (a.empty() || a.size() != b.size())
        return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / a.size();
}

// Whether the ffmpeg program decodes the whole file without an error.
bool decodesCleanly(const std::string& path) {
    int status = 0;
    std::string errors =
        captureOutput("ffmpeg -nostdin -v error -i " + MediaFixtures::quote(path) + " -f null - 2>&1", &status);
    return status == 0 && errors.empty();
}
} // namespace

class ConvertJobTest : public ::testing::Test {
protected:
    void SetUp() override { dir = MediaFixtures::freshDir("convert"); }
    void TearDown() override { fs::remove_all(dir); }
    std::string out(const std::string& name) const { return dir + "/" + name; }
    std::string dir;
};

TEST_F(ConvertJobTest, DefaultsKeepTheSourceInEachContainer) {
    struct Case {
        const char* name;
        const char* video; // expected codecs, "" for none
        const char* audio;
    };
    const Case cases[] = {
        {"out.mp4", "h264", "aac"}, {"out.mkv", "h264", "aac"},   {"out.mov", "h264", "aac"},
        {"out.avi", "h264", "aac"}, {"out.webm", "vp9", "opus"},  {"out.mp3", "", "mp3"},
        {"out.m4a", "", "aac"},     {"out.wav", "", "pcm_s16le"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(convert(MediaFixtures::mp4(), out(c.name)), 0);
        FfprobeResult result = ffprobe(out(c.name));
        ASSERT_TRUE(result.ok);
        EXPECT_NEAR(result.duration, 2.0, 0.15); // AVI reckons AAC's priming samples in
        const FfprobeStream* v = result.firstVideo();
        const FfprobeStream* a = result.firstAudio();
        ASSERT_EQ(v != nullptr, *c.video != '\0');
        if (v) {
            EXPECT_EQ(v->codecName, c.video);
            EXPECT_EQ(v->width, 320);
            EXPECT_EQ(v->height, 240);
            EXPECT_NEAR(v->frameRate, 25.0, 0.01);
        }
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->codecName, c.audio);
        EXPECT_EQ(a->channels, 2);
        EXPECT_TRUE(decodesCleanly(out(c.name)));
    }
    // About the source's bit rate.
    FfprobeResult source = ffprobe(MediaFixtures::mp4());
    FfprobeResult result = ffprobe(out("out.mp4"));
    EXPECT_NEAR(double(result.firstAudio()->bitRate), double(source.firstAudio()->bitRate),
                0.25 * source.firstAudio()->bitRate);
    EXPECT_EQ(filesIn(dir).size(), std::size(cases)); // no temporary files left
}

TEST_F(ConvertJobTest, CutsAreFrameAccurate) {
    struct Case {
        int64_t start, stop; // µs
        int frames;          // the source frames (25 a second) that start in the range
        int first;           // the first of them; a range inside one frame keeps that frame
    };
    const Case cases[] = {
        {500'000, 1'500'000, 25, 13},   {520'000, 600'000, 2, 13}, {530'000, 550'000, 1, 13},
        {1'000'000, 2'000'000, 25, 25}, {0, 40'000, 1, 0},         {1'234'000, 1'987'000, 19, 31},
    };
    const std::string source = MediaFixtures::mp4();
    // Every source frame, decoded once by the ffmpeg program.
    const size_t frameBytes = 320 * 240 * 3;
    const std::string all = captureOutput("ffmpeg -nostdin -v error -i " + MediaFixtures::quote(source) +
                                          " -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    ASSERT_EQ(all.size(), 50 * frameBytes);
    auto sourceFrame = [&](int64_t index) {
        return std::vector<unsigned char>(all.begin() + index * frameBytes, all.begin() + (index + 1) * frameBytes);
    };
    for (const Case& c : cases) {
        std::string file = out("cut_" + std::to_string(c.start) + "_" + std::to_string(c.stop) + ".mp4");
        SCOPED_TRACE(file);
        ASSERT_GT(convert(source, file,
                          [&](CONVERT_HANDLE h) { EXPECT_GT(apiMediaConvertSetCutTime(h, c.start, c.stop), 0); }),
                  0);
        EXPECT_EQ(static_cast<int>(ffprobePacketTimes(file, "v:0").size()), c.frames);
        FfprobeResult result = ffprobe(file);
        ASSERT_NE(result.firstAudio(), nullptr);
        EXPECT_NEAR(result.firstAudio()->duration, (c.stop - c.start) / 1e6, 0.03);
        // The first frame is the source's first frame that starts in the range, not its neighbour.
        int w = 0, h = 0;
        auto first = ffmpegFrameRgb(file, 0, &w, &h);
        const int64_t shown = c.first;
        EXPECT_LT(meanDifference(first, sourceFrame(shown)), 8.0);
        for (const int64_t neighbour : {shown - 1, shown + 1}) {
            if (neighbour >= 0) {
                EXPECT_LT(meanDifference(first, sourceFrame(shown)), meanDifference(first, sourceFrame(neighbour)))
                    << "picture " << shown << " against " << neighbour;
            }
        }
    }
}

TEST_F(ConvertJobTest, OutputParametersAreHonoured) {
    std::string file = out("params.mkv");
    ASSERT_GT(convert(longClip(), file,
                      [](CONVERT_HANDLE h) {
                          EXPECT_GT(apiMediaConvertSetCutTime(h, 0, 6'000'000), 0);
                          EXPECT_GT(apiMediaConvertSetVcodec(h, "H264"), 0);
                          EXPECT_GT(apiMediaConvertSetAcodec(h, "MP3"), 0);
                          EXPECT_GT(apiMediaConvertSetVideoFrameSize(h, 640, 360), 0);
                          EXPECT_GT(apiMediaConvertSetVideoFps(h, 30), 0);
                          EXPECT_GT(apiMediaConvertSetVideoBitrate(h, 800), 0);
                          EXPECT_GT(apiMediaConvertSetAudioBitrate(h, 96), 0);
                          EXPECT_GT(apiMediaConvertSetAudioEncodeContext(h, 1, 48000), 0);
                      }),
              0);
    FfprobeResult result = ffprobe(file);
    const FfprobeStream* v = result.firstVideo();
    const FfprobeStream* a = result.firstAudio();
    ASSERT_TRUE(v && a);
    EXPECT_EQ(v->width, 640);
    EXPECT_EQ(v->height, 360);
    EXPECT_NEAR(v->frameRate, 30.0, 0.01);
    EXPECT_EQ(static_cast<int>(ffprobePacketTimes(file, "v:0").size()), 180);
    EXPECT_EQ(a->codecName, "mp3");
    EXPECT_EQ(a->channels, 1);
    EXPECT_EQ(a->sampleRate, 48000);
    // Matroska does not store bit rates: measure them from the packets.
    std::string sizes = captureOutput("ffprobe -v error -show_entries packet=size,stream_index -of csv=p=0 " +
                                      MediaFixtures::quote(file));
    double bytes[2] = {0, 0};
    std::istringstream lines(sizes);
    for (std::string line; std::getline(lines, line);) {
        int stream = 0;
        long size = 0;
        if (sscanf(line.c_str(), "%d,%ld", &stream, &size) == 2 && stream < 2)
            bytes[stream] += size;
    }
    double videoKbps = bytes[v->index] * 8 / 6.0 / 1000, audioKbps = bytes[a->index] * 8 / 6.0 / 1000;
    EXPECT_NEAR(videoKbps, 800, 240);
    EXPECT_NEAR(audioKbps, 96, 10);
}

TEST_F(ConvertJobTest, AudioChoices) {
    // The second audio track (880 Hz, mono, 48 kHz) of the two-track file.
    std::string second = out("second.m4a");
    ASSERT_GT(convert(MediaFixtures::twoAudioMkv(), second,
                      [](CONVERT_HANDLE h) {
                          int count = 0;
                          EXPECT_GT(apiMediaConvertGetAudioStreamInfo(h, &count, nullptr), 0);
                          ASSERT_EQ(count, 2);
                          std::vector<AUDIO_STREAM_INFO> records(count);
                          EXPECT_GT(apiMediaConvertGetAudioStreamInfo(h, &count, records.data()), 0);
                          EXPECT_STREQ(records[1].lang, "fra");
                          EXPECT_STREQ(records[1].title, "Second");
                          EXPECT_GT(apiMediaConvertSetAudioIndex(h, records[1].index), 0);
                          EXPECT_LE(apiMediaConvertSetAudioIndex(h, 0), 0); // the video stream
                      }),
              0);
    FfprobeResult result = ffprobe(second);
    ASSERT_NE(result.firstAudio(), nullptr);
    EXPECT_EQ(result.firstAudio()->channels, 1);
    EXPECT_EQ(result.firstAudio()->sampleRate, 48000);

    std::string silent = out("silent.mp4");
    ASSERT_GT(convert(MediaFixtures::mp4(), silent,
                      [](CONVERT_HANDLE h) { EXPECT_GT(apiMediaConvertSetMaineAudioVolume(h, 0.0), 0); }),
              0);
    EXPECT_LT(ffmpegMeanVolume(silent), -90.0);
    std::string half = out("half.mp4");
    ASSERT_GT(convert(MediaFixtures::mp4(), half,
                      [](CONVERT_HANDLE h) { EXPECT_GT(apiMediaConvertSetMaineAudioVolume(h, 0.5), 0); }),
              0);
    EXPECT_NEAR(ffmpegMeanVolume(MediaFixtures::mp4()) - ffmpegMeanVolume(half), 6.02, 0.5);

    std::string mute = out("mute.mp4");
    ASSERT_GT(convert(MediaFixtures::mp4(), mute, [](CONVERT_HANDLE h) { apiMediaConvertDisableMainAudio(h); }), 0);
    EXPECT_EQ(ffprobe(mute).count("audio"), 0);
    EXPECT_EQ(ffprobe(mute).count("video"), 1);
}

TEST_F(ConvertJobTest, SizeLimitEndsCleanlyAtTheLimit) {
    for (const char* name : {"limited.mp4", "limited.mkv"}) {
        SCOPED_TRACE(name);
        const int64_t limit = 600 * 1024;
        std::string file = out(name);
        ASSERT_GT(convert(noisyClip(), file,
                          [&](CONVERT_HANDLE h) {
                              EXPECT_GT(apiMediaConvertSetVideoBitrate(h, 4000), 0);
                              EXPECT_GT(apiMediaConvertSetLimitFileSize(h, limit), 0);
                          }),
                  0);
        ASSERT_TRUE(fs::exists(file));
        EXPECT_LE(static_cast<int64_t>(fs::file_size(file)), limit);
        EXPECT_GT(static_cast<int64_t>(fs::file_size(file)), limit / 2); // ends at the limit, not long before
        FfprobeResult result = ffprobe(file);
        ASSERT_TRUE(result.ok);
        EXPECT_LT(result.duration, 5.0);
        EXPECT_TRUE(decodesCleanly(file));
        // The sound ends with the pictures: a file the limit ends early carries no sound past its last frame
        // (the next piece of a split starts there).
        const std::vector<double> video = ffprobePacketTimes(file, "v:0");
        const std::vector<double> audio = ffprobePacketTimes(file, "a:0");
        ASSERT_FALSE(video.empty());
        ASSERT_FALSE(audio.empty());
        EXPECT_LE(*std::max_element(audio.begin(), audio.end()), *std::max_element(video.begin(), video.end()) + 0.05);
    }
    Job job;
    EXPECT_LE(apiMediaConvertSetLimitFileSize(job.h, 0), 0);
}

// A slideshow under a size limit: the sound read before the decoder on its threads gives out its first picture
// leaves that picture room, and a piece the limit ends holds its pictures with the sound beside them, up to where
// the next piece starts.
TEST_F(ConvertJobTest, SizeLimitKeepsRoomForASlideshowsPicturesAndTheirSound) {
    const std::string slideshow =
        MediaFixtures::make("slideshow_5s_pictures.mp4", "-f lavfi -i testsrc2=size=320x240:rate=1/5:duration=20 "
                                                         "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=20 "
                                                         "-c:v libx264 -preset ultrafast -g 1 -pix_fmt yuv420p "
                                                         "-c:a aac -shortest");
    const int64_t limit = static_cast<int64_t>(fs::file_size(slideshow)) * 2 / 3;
    const std::string file = out("limited.mp4");
    Job job;
    ASSERT_GT(apiMediaConvertSetInputMedia(job.h, slideshow.c_str()), 0);
    ASSERT_GT(apiMediaConvertSetLimitFileSize(job.h, limit), 0);
    ASSERT_GT(apiMediaConvertSetOutputPath(job.h, file.c_str()), 0);
    ASSERT_GT(apiMediaConvertStart(job.h), 0);
    EXPECT_LE(static_cast<int64_t>(fs::file_size(file)), limit);
    const std::vector<double> video = ffprobePacketTimes(file, "v:0");
    ASSERT_FALSE(video.empty());
    EXPECT_LT(video.size(), 4u) << "the limit leaves room for part of the pictures only";
    // The next piece starts where this one's pictures end, on a picture's start.
    const double endSeconds = double(apiMediaConvertGetLimitedEnd(job.h)) / 1e6;
    EXPECT_NEAR(endSeconds, 5.0 * double(video.size()), 0.001);
    const FfprobeResult result = ffprobe(file);
    ASSERT_TRUE(result.ok);
    ASSERT_TRUE(result.firstAudio());
    EXPECT_NEAR(result.firstAudio()->duration, endSeconds, 0.05) << "the sound beside the pictures is all there";
    EXPECT_TRUE(decodesCleanly(file));
}

TEST_F(ConvertJobTest, StopEndsQuicklyAndLeavesNoFile) {
    Job job;
    ASSERT_GT(apiMediaConvertSetInputMedia(job.h, longClip().c_str()), 0);
    ASSERT_GT(apiMediaConvertSetOutputPath(job.h, out("stopped.mp4").c_str()), 0);
    // An encode: a job that changes nothing copies, and would be over before the stop.
    ASSERT_GT(apiMediaConvertSetVideoBitrate(job.h, 2000), 0);
    std::atomic<int> result{0};
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        result = apiMediaConvertStart(job.h);
        returned = true;
    });
    // Progress rises while it runs, read from this thread.
    int seen = 0;
    for (auto begun = Clock::now(); seen < 2 && Clock::now() - begun < std::chrono::seconds(30);) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        seen = apiMediaConvertGetProgress(job.h);
        EXPECT_GE(seen, 0);
        EXPECT_LE(seen, 100);
    }
    EXPECT_GE(seen, 2);
    // The settings belong to the run while it lasts: a setter from another thread is refused, not raced.
    EXPECT_LE(apiMediaConvertSetVideoBitrate(job.h, 300), 0);
    EXPECT_LE(apiMediaConvertSetOutputPath(job.h, out("other.mp4").c_str()), 0);
    auto stopped = Clock::now();
    EXPECT_GT(apiMediaConvertStop(job.h), 0);
    while (!returned && Clock::now() - stopped < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stopped).count();
    worker.join();
    std::printf("Start returned %lld ms after Stop\n", static_cast<long long>(took));
    EXPECT_LT(took, kStopLimitMs);
    EXPECT_GT(result.load(), 0); // a stop is not a failure
    EXPECT_TRUE(filesIn(dir).empty());
}

TEST_F(ConvertJobTest, ProgressReachesOneHundred) {
    Job job;
    ASSERT_GT(apiMediaConvertSetInputMedia(job.h, MediaFixtures::mp4().c_str()), 0);
    ASSERT_GT(apiMediaConvertSetOutputPath(job.h, out("progress.mp4").c_str()), 0);
    EXPECT_EQ(apiMediaConvertGetProgress(job.h), 0);
    ASSERT_GT(apiMediaConvertStart(job.h), 0);
    EXPECT_EQ(apiMediaConvertGetProgress(job.h), 100);
}

TEST_F(ConvertJobTest, RotationMetadataKeptOrTurnedIntoPixels) {
    const std::string source = MediaFixtures::rotated90();
    const int sourceRotation = ffprobe(source).firstVideo()->rotation;
    ASSERT_NE(sourceRotation, 0);

    std::string kept = out("kept.mp4");
    ASSERT_GT(convert(source, kept), 0);
    FfprobeResult keptInfo = ffprobe(kept);
    const FfprobeStream* v = keptInfo.firstVideo();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->width, 320);
    EXPECT_EQ(v->height, 240);
    EXPECT_EQ(v->rotation, sourceRotation);

    // Turning by the stream's own clockwise angle writes upright pixels and no rotation.
    VIDEO_STREAM_INFO info{};
    {
        Job probe;
        int count = 1;
        ASSERT_GT(apiMediaConvertSetInputMedia(probe.h, source.c_str()), 0);
        ASSERT_GT(apiMediaConvertGetVideoStreamInfo(probe.h, &count, &info), 0);
    }
    std::string turned = out("turned.mp4");
    ASSERT_GT(convert(source, turned,
                      [&](CONVERT_HANDLE h) { EXPECT_GT(apiMediaConvertSetRotateAngle(h, info.angle + 360), 0); }),
              0);
    FfprobeResult turnedInfo = ffprobe(turned);
    v = turnedInfo.firstVideo();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->width, 240);
    EXPECT_EQ(v->height, 320);
    EXPECT_EQ(v->rotation, 0);
    int w = 0, h = 0;
    EXPECT_LT(meanDifference(ffmpegFrameRgb(turned, 0.5, &w, &h), ffmpegFrameRgb(source, 0.5, &w, &h)), 3.0);

    Job job;
    EXPECT_LE(apiMediaConvertSetRotateAngle(job.h, 45), 0);
}

TEST_F(ConvertJobTest, CopyKeepsTheStreams) {
    std::string file = out("copy.mkv");
    ASSERT_GT(convert(MediaFixtures::mp4(), file,
                      [](CONVERT_HANDLE h) {
                          EXPECT_GT(apiMediaConvertSetVcodec(h, "copy"), 0);
                          EXPECT_GT(apiMediaConvertSetAcodec(h, "COPY"), 0);
                      }),
              0);
    EXPECT_EQ(ffprobePacketTimes(file, "v:0").size(), ffprobePacketTimes(MediaFixtures::mp4(), "v:0").size());
    EXPECT_EQ(ffprobe(file).firstVideo()->codecName, "h264");
    EXPECT_TRUE(decodesCleanly(file));
    // Copy cannot be combined with picture edits, nor put where the container cannot store it.
    EXPECT_LE(convert(MediaFixtures::mp4(), out("bad.mp4"),
                      [](CONVERT_HANDLE h) {
                          apiMediaConvertSetVcodec(h, "copy");
                          apiMediaConvertSetVideoFrameSize(h, 160, 120);
                      }),
              0);
    EXPECT_LE(
        convert(MediaFixtures::mp4(), out("bad.webm"), [](CONVERT_HANDLE h) { apiMediaConvertSetVcodec(h, "copy"); }),
        0);
    EXPECT_FALSE(fs::exists(out("bad.mp4")));
    EXPECT_FALSE(fs::exists(out("bad.webm")));
}

TEST_F(ConvertJobTest, NeverOverwritesAFile) {
    std::string existing = out("existing.mp4");
    std::ofstream(existing) << "keep me";
    Job job;
    ASSERT_GT(apiMediaConvertSetInputMedia(job.h, MediaFixtures::mp4().c_str()), 0);
    EXPECT_LE(apiMediaConvertSetOutputPath(job.h, existing.c_str()), 0);

    // A file that appears at the target while the job runs is kept; the job fails and cleans up.
    std::string late = out("late.mp4");
    ASSERT_GT(apiMediaConvertSetOutputPath(job.h, late.c_str()), 0);
    std::ofstream(late) << "arrived first";
    EXPECT_LE(apiMediaConvertStart(job.h), 0);
    std::ifstream in(late);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "arrived first");
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"existing.mp4", "late.mp4"}));
}

TEST_F(ConvertJobTest, BadInputGivesAClearFailure) {
    std::string zero = out("zero.mp4");
    std::ofstream(zero).close();
    std::string noise = out("noise.mov");
    {
        std::ofstream file(noise, std::ios::binary);
        std::mt19937 random(7);
        for (int i = 0; i < 100000; ++i)
            file.put(static_cast<char>(random()));
    }
    std::string truncated = out("truncated.mp4");
    fs::copy_file(MediaFixtures::mp4(), truncated);
    fs::resize_file(truncated, fs::file_size(truncated) / 2);
    for (const std::string& input : {out("missing.mp4"), zero, noise, truncated}) {
        Job job;
        EXPECT_LE(apiMediaConvertSetInputMedia(job.h, input.c_str()), 0) << input;
        EXPECT_LE(apiMediaConvertStart(job.h), 0) << input;
    }
    std::string readOnly = out("readonly");
    fs::create_directory(readOnly);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    Job job;
    ASSERT_GT(apiMediaConvertSetInputMedia(job.h, MediaFixtures::mp4().c_str()), 0);
    std::vector<std::string> badOutputs = {out("no/such/folder/x.mp4"), zero + "/x.mp4", out("x.nosuchformat"),
                                           out("noextension"), "/proc/clipwright-x.mp4"};
    if (getuid() != 0) // root writes anywhere
        badOutputs.push_back(readOnly + "/x.mp4");
    for (const std::string& output : badOutputs)
        EXPECT_LE(apiMediaConvertSetOutputPath(job.h, output.c_str()), 0) << output;
    EXPECT_LE(apiMediaConvertSetVcodec(job.h, "NoSuchCodec"), 0);
    EXPECT_LE(apiMediaConvertSetAcodec(job.h, "H264"), 0);
    const std::pair<int64_t, int64_t> ranges[] = {{-1, 1'000'000},
                                                  {1'000'000, 1'000'000},
                                                  {1'500'000, 500'000},
                                                  {2'000'000, 3'000'000},
                                                  {60'000'000, 70'000'000}};
    for (auto [start, stop] : ranges)
        EXPECT_LE(apiMediaConvertSetCutTime(job.h, start, stop), 0) << start << ".." << stop;
    const std::pair<int, int> sizes[] = {{0, 240}, {320, 0}, {321, 240}, {320, 241}, {-2, 240}};
    for (auto [w, h] : sizes)
        EXPECT_LE(apiMediaConvertSetVideoFrameSize(job.h, w, h), 0) << w << "x" << h;
    // Nothing of it stuck: the job still converts with its defaults.
    ASSERT_GT(apiMediaConvertSetOutputPath(job.h, out("fine.mp4").c_str()), 0);
    EXPECT_GT(apiMediaConvertStart(job.h), 0);
    EXPECT_EQ(ffprobe(out("fine.mp4")).firstVideo()->width, 320);
    fs::permissions(readOnly, fs::perms::owner_all);
    EXPECT_EQ(filesIn(dir),
              (std::vector<std::string>{"fine.mp4", "noise.mov", "readonly", "truncated.mp4", "zero.mp4"}));
    // Handles that are not ours are refused.
    int fake = 0;
    EXPECT_LE(apiMediaConvertStart(&fake), 0);
    EXPECT_LE(apiMediaConvertClose(nullptr), 0);
}

TEST_F(ConvertJobTest, OddPathsInAndOut) {
    std::string input = out("a clip's \"name\", 1:2 — ünï 片段.mp4");
    fs::copy_file(MediaFixtures::mp4(), input);
    std::string output = out("out, 'quoted' \"too\" : ü.mkv");
    ASSERT_GT(convert(input, output), 0);
    EXPECT_EQ(ffprobe(output).firstVideo()->width, 320);
}

TEST_F(ConvertJobTest, JobRunsWhileAnotherThreadProbes) {
    const std::string source = MediaFixtures::mp4();
    std::atomic<bool> done{false};
    std::atomic<int> probes{0}, failures{0};
    std::thread prober([&] {
        std::vector<uint8_t> pixels(64 * 48 * 4);
        while (!done) {
            MEDIA_HANDLE m = MediaOpen(source.c_str());
            AUDIO_STREAM_INFO a{};
            VIDEO_STREAM_INFO v{};
            if (!m || MediaGetInfo(m, &a, &v) < 0 || MediaSnapshot(m, 500'000, 64, 48, pixels.data(), 0) <= 0)
                ++failures;
            MediaClose(m);
            ++probes;
        }
    });
    int a = convert(source, out("one.mp4"));
    int b = convert(source, out("two.mkv"));
    done = true;
    prober.join();
    EXPECT_GT(a, 0);
    EXPECT_GT(b, 0);
    EXPECT_GT(probes.load(), 0);
    EXPECT_EQ(failures.load(), 0);
}

// A clip whose sound ends at 3 s of its 10 s: an encoded cut of a range after the sound's end is written without
// sound, and pieces under a size limit, each starting where the one before ended, hold every picture once, also
// those after the sound.
TEST_F(ConvertJobTest, RangesAfterTheSoundsEndAreCutWithoutSound) {
    const std::string clip = MediaFixtures::make("numbered_sound_ends_at_3s.mp4",
                                                 PictureNumbers::videoSource("25", 10) +
                                                     " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 "
                                                     "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac");
    ASSERT_FALSE(clip.empty());
    const std::vector<int> all = PictureNumbers::read(clip);
    ASSERT_EQ(all, PictureNumbers::range(0, 249));

    const std::string cut = out("after_the_sound.mp4");
    ASSERT_GT(convert(clip, cut,
                      [](CONVERT_HANDLE h) {
                          apiMediaConvertSetCutTime(h, 5000000, 8000000);
                          apiMediaConvertSetVcodec(h, "mpeg4");
                      }),
              0);
    EXPECT_EQ(PictureNumbers::read(cut), PictureNumbers::range(125, 199));
    const FfprobeResult probe = ffprobe(cut);
    ASSERT_TRUE(probe.ok);
    EXPECT_FALSE(probe.firstAudio());

    const int64_t limit = static_cast<int64_t>(fs::file_size(clip)) / 2;
    std::vector<int> pieces;
    int64_t start = 0;
    for (int piece = 0; piece < 40 && start < 10000000; ++piece) {
        const std::string file = out("piece" + std::to_string(piece) + ".mp4");
        Job job;
        ASSERT_GT(apiMediaConvertSetInputMedia(job.h, clip.c_str()), 0);
        ASSERT_GT(apiMediaConvertSetCutTime(job.h, start, 10000000), 0);
        ASSERT_GT(apiMediaConvertSetLimitFileSize(job.h, limit), 0);
        ASSERT_GT(apiMediaConvertSetOutputPath(job.h, file.c_str()), 0);
        ASSERT_GT(apiMediaConvertStart(job.h), 0) << "piece " << piece << " from " << start;
        EXPECT_LE(static_cast<int64_t>(fs::file_size(file)), limit);
        const std::vector<int> numbers = PictureNumbers::read(file);
        pieces.insert(pieces.end(), numbers.begin(), numbers.end());
        const int64_t end = apiMediaConvertGetLimitedEnd(job.h);
        if (end <= start)
            break; // the file's end
        start = end;
    }
    EXPECT_EQ(pieces, all) << PictureNumbers::describe(pieces);
}

// A WebM whose pictures come at irregular steps (0.055 and 0.025 s, as a browser or a screen recorder writes them):
// its blocks state no length, so FFmpeg knows no average rate, only the millisecond tick (1000 a second). The rate
// believed is the pictures' own average: an encoder told 1000 a second gives each picture a thousandth of a
// second's bits, and the first pictures come out as blurs that read as picture 0. Pieces under a size limit, each
// starting where the one before ended, hold every picture once, though no picture lasts the average's length.
TEST_F(ConvertJobTest, PicturesAtIrregularStepsWithoutLengthsKeepTheirAverageRate) {
    std::string args = PictureNumbers::videoSource("25", 2);
    args.insert(args.size() - 1, ",settb=1/1000,setpts='(N*0.04+0.015*mod(N\\,2))/TB'"); // inside the closing quote
    const std::string clip = MediaFixtures::make(
        "numbered_vp8_irregular.webm",
        args + " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 -c:v libvpx -deadline realtime "
               "-cpu-used 8 -g 25 -c:a libopus -fps_mode passthrough -shortest");
    ASSERT_FALSE(clip.empty());
    const std::vector<int> all = PictureNumbers::read(clip);
    ASSERT_EQ(all, PictureNumbers::range(0, 49));
    const FfprobeResult source = ffprobe(clip);
    ASSERT_TRUE(source.ok && source.firstVideo());
    ASSERT_EQ(source.firstVideo()->frameRate, 0) << "the file states no average rate";
    const std::vector<double> times = PictureNumbers::times(clip);
    ASSERT_EQ(times.size(), all.size());
    const double average = double(times.size() - 1) / (times.back() - times.front());

    MEDIA_HANDLE media = MediaOpen(clip.c_str());
    ASSERT_NE(media, nullptr);
    AUDIO_STREAM_INFO audioInfo{};
    VIDEO_STREAM_INFO videoInfo{};
    EXPECT_GE(MediaGetInfo(media, &audioInfo, &videoInfo), 0);
    MediaClose(media);
    EXPECT_NEAR(videoInfo.fps, average, 0.5);

    struct Case {
        const char* name;
        const char* video; // "": the source's own
        const char* audio;
    } cases[] = {{"h264.mp4", "H264", "AAC"}, {"vp8.webm", "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = out(c.name);
        ASSERT_GT(convert(clip, file,
                          [&](CONVERT_HANDLE h) {
                              if (*c.video) {
                                  EXPECT_GT(apiMediaConvertSetVcodec(h, c.video), 0);
                              }
                              if (*c.audio) {
                                  EXPECT_GT(apiMediaConvertSetAcodec(h, c.audio), 0);
                              }
                          }),
                  0);
        EXPECT_EQ(PictureNumbers::read(file), all) << PictureNumbers::describe(PictureNumbers::read(file));
        const std::vector<double> written = PictureNumbers::times(file);
        ASSERT_EQ(written.size(), times.size());
        for (size_t i = 1; i < times.size(); ++i)
            EXPECT_NEAR(written[i] - written[0], times[i] - times[0], 0.002) << "picture " << i;
    }

    const int64_t limit = static_cast<int64_t>(fs::file_size(clip)) * 2 / 3;
    std::vector<int> pieces;
    int64_t start = 0;
    for (int piece = 0; piece < 20; ++piece) {
        const std::string file = out("piece" + std::to_string(piece) + ".webm");
        Job job;
        ASSERT_GT(apiMediaConvertSetInputMedia(job.h, clip.c_str()), 0);
        ASSERT_GT(apiMediaConvertSetCutTime(job.h, start, 2100000), 0);
        ASSERT_GT(apiMediaConvertSetLimitFileSize(job.h, limit), 0);
        ASSERT_GT(apiMediaConvertSetOutputPath(job.h, file.c_str()), 0);
        ASSERT_GT(apiMediaConvertStart(job.h), 0) << "piece " << piece << " from " << start;
        const std::vector<int> numbers = PictureNumbers::read(file);
        pieces.insert(pieces.end(), numbers.begin(), numbers.end());
        const int64_t end = apiMediaConvertGetLimitedEnd(job.h);
        if (end <= start)
            break; // the file's end
        start = end;
    }
    EXPECT_EQ(pieces, all) << PictureNumbers::describe(pieces);
}

namespace {
// Where a tone sounds in a file's first sound stream as the ffmpeg program decodes it, in samples at 44.1 kHz from
// the first one it gives: {first, past the last} of its first unbroken run, {0, 0} without a tone. The run ends at 32
// quiet samples (a crossing of the tone's zero is quiet for 4), so the coding noise after an abrupt stop is not taken
// for the tone.
std::pair<long, long> toneSpan(const std::string& path) {
    const std::string raw = ffmpegMonoSound(path, 44100);
    const auto* samples = reinterpret_cast<const int16_t*>(raw.data());
    const long count = long(raw.size() / 2);
    const auto loud = [&](long at) { return std::abs(int(samples[at])) > 1000; }; // the tone peaks near 8000
    long first = 0;
    while (first < count && !loud(first))
        ++first;
    if (first == count)
        return {0, 0};
    long end = first + 1;
    for (long quiet = 0, at = first + 1; at < count && quiet < 32; ++at) {
        quiet = loud(at) ? 0 : quiet + 1;
        if (loud(at))
            end = at + 1;
    }
    return {first, end};
}
} // namespace

// A cut encoded into .wmv (WMV2 + WMA2) sounds where its source does, to its end. Before, the decoder's dropped first
// frame of FFmpeg's WMA took the first 2048 samples of the output's sound: the tone began 46 ms early and the sound
// stopped 46 ms before the cut's end.
TEST_F(ConvertJobTest, ACutIntoWmvSoundsToItsEnd) {
    // The tone starts at 0.8 s and lasts to the clip's end.
    const std::string source =
        MediaFixtures::make("tone_from_0.8.mkv", "-f lavfi -i testsrc2=size=160x120:rate=25:duration=3 -f lavfi -i "
                                                 "aevalsrc='if(gte(t\\,0.8)\\,0.25*sin(2*PI*1000*t)\\,0)':s=44100:d=3 "
                                                 "-c:v mjpeg -q:v 3 -c:a pcm_s16le");
    ASSERT_FALSE(source.empty());
    const std::string output = MediaFixtures::freshDir("cut-wmv") + "/cut.wmv";
    ASSERT_GT(convert(source, output,
                      [](CONVERT_HANDLE h) {
                          apiMediaConvertSetCutTime(h, 500000, 2000000);
                          apiMediaConvertSetVcodec(h, "WMV2");
                          apiMediaConvertSetAcodec(h, "WMA");
                      }),
              0);
    const FfprobeResult probe = ffprobe(output);
    ASSERT_TRUE(probe.firstAudio());
    EXPECT_EQ(probe.firstAudio()->codecName, "wmav2");
    const auto [first, end] = toneSpan(output);
    // The tone from 0.3 s to the end at 1.5 s, within a few milliseconds the transform smears.
    EXPECT_NEAR(double(first), 0.3 * 44100, 220);
    EXPECT_NEAR(double(end), 1.5 * 44100, 220);
}

// A .webm cut into .mov with no codec named: codecs the .mov writer refuses though its table names them (VP8, AV1,
// Opus) give way to the container's usual ones, as for .ts and .avi. Before, VP8 failed the header ("Not yet
// implemented in FFmpeg").
TEST_F(ConvertJobTest, WebmCutIntoMovTakesCodecsMovHolds) {
    struct Case {
        const char* name;
        const char* codecs;
    } cases[] = {
        {"numbered_vp8_opus_2s.webm", "-c:v libvpx -deadline realtime -cpu-used 8 -g 25 -c:a libopus"},
        {"numbered_av1_opus_2s.webm", "-c:v libaom-av1 -cpu-used 8 -row-mt 1 -b:v 300k -g 25 -c:a libopus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string clip =
            MediaFixtures::make(c.name, PictureNumbers::videoSource("25", 2) +
                                            " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 " + c.codecs);
        ASSERT_FALSE(clip.empty());
        const std::string file = out(std::string(c.name) + ".mov");
        ASSERT_GT(
            convert(clip, file, [](CONVERT_HANDLE h) { EXPECT_GT(apiMediaConvertSetCutTime(h, 480000, 1520000), 0); }),
            0);
        const FfprobeResult probe = ffprobe(file);
        ASSERT_TRUE(probe.ok && probe.firstVideo() && probe.firstAudio());
        EXPECT_EQ(probe.firstVideo()->codecName, "h264");
        EXPECT_EQ(probe.firstAudio()->codecName, "aac");
        EXPECT_EQ(PictureNumbers::read(file), PictureNumbers::range(12, 37))
            << PictureNumbers::describe(PictureNumbers::read(file));
        EXPECT_TRUE(decodesCleanly(file));
    }
}
