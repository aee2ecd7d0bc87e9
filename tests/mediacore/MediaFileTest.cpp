/*
 * Tests the media file API (MediaOpen, MediaGetInfo, MediaGetDuration, MediaSnapshot, MediaClose)
 * against what ffprobe and the ffmpeg program report for the same fixture files. The helper probe
 * opens a file, reads stream info and duration, then closes the handle. The helper snapshot
 * returns a BGRA picture, and difference scores it against ffmpeg's RGB24 frame. The tests cover
 * probed fields, a measured bit rate for an FLV, snapshot orientation and scaling, refusal of
 * audio-only and broken inputs, and several handles used from several threads.
 */
#include "libMediaCore.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {
// Zero-initialised, so a failed open leaves ok false and both exist flags 0. Duration is in
// microseconds.
struct Probe {
    AUDIO_STREAM_INFO audio{};
    VIDEO_STREAM_INFO video{};
    int64_t duration = 0;
    bool ok = false;
};

// ok is true only if the open and MediaGetInfo both succeed. The handle is closed before
// returning, so a Probe holds no handle.
Probe probe(const std::string& path) {
    Probe p;
    MEDIA_HANDLE h = MediaOpen(path.c_str());
    if (!h)
        return p;
    p.ok = MediaGetInfo(h, &p.audio, &p.video) >= 0;
    p.duration = MediaGetDuration(h);
    MediaClose(h);
    return p;
}

// The buffer is w*h*4 bytes, for example 64x48 gives 12288. An empty vector means the open failed
// or MediaSnapshot returned 0 or less, which callers assert against. The time is in microseconds.
std::vector<uint8_t> snapshot(const std::string& path, int64_t time, int w, int h) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 0);
    MEDIA_HANDLE m = MediaOpen(path.c_str());
    EXPECT_NE(m, nullptr) << path;
    if (!m)
        return {};
    int rc = MediaSnapshot(m, time, w, h, pixels.data(), 0);
    MediaClose(m);
    if (rc <= 0)
        return {};
    return pixels;
}

// Mean absolute difference between our BGRA picture and an RGB24 one of the same size.
double difference(const std::vector<uint8_t>& bgra, const std::vector<unsigned char>& rgb) {
    // A pixel count mismatch returns 1e9, so any threshold check fails.
    if (rgb.empty() || bgra.size() / 4 != rgb.size() / 3)
        return 1e9;
    double sum = 0;
    for (size_t i = 0, n = rgb.size() / 3; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            sum += std::abs(int(bgra[i * 4 + 2 - c]) - int(rgb[i * 3 + c]));
    // This divides by the number of channel values, giving a mean per channel on the 0 to 255
    // scale.
    return sum / rgb.size();
}
} // namespace

TEST(MediaFile, ProbeAgreesWithFfprobe) {
    const std::string files[] = {MediaFixtures::mp4(), MediaFixtures::rotated90(), MediaFixtures::twoAudioMkv(),
                                 MediaFixtures::mp3WithCover(), MediaFixtures::noAudio()};
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        FfprobeResult expected = ffprobe(file);
        ASSERT_TRUE(expected.ok);
        Probe got = probe(file);
        ASSERT_TRUE(got.ok);
        // Microseconds are converted to seconds and must agree within 1 ms.
        EXPECT_NEAR(got.duration / 1e6, expected.duration, 0.001);

        const FfprobeStream* v = expected.firstVideo();
        // The exist flag must match whether ffprobe found a video stream. The ASSERT stops this
        // file's checks if they disagree.
        ASSERT_EQ(got.video.exist != 0, v != nullptr);
        if (v) {
            EXPECT_EQ(got.video.index, v->index);
            EXPECT_STREQ(got.video.vcodec, v->codecName.c_str());
            EXPECT_EQ(got.video.width, v->width);
            EXPECT_EQ(got.video.height, v->height);
            EXPECT_NEAR(got.video.fps, v->frameRate, 1e-6);
            // The negated value is brought into 0 to 359 by the double modulo. A rotation of 90
            // gives -90, then 270; a rotation of -90 gives 90.
            EXPECT_EQ(got.video.angle, ((-v->rotation) % 360 + 360) % 360);
            // Every fixture in the list is expected to report a 4:3 aspect, the rotated one
            // included.
            EXPECT_NEAR(got.video.aspect, 4.0 / 3.0, 1e-9);
            if (v->bitRate > 0)
                EXPECT_EQ(got.video.bitrate, v->bitRate);
            else
                EXPECT_GT(got.video.bitrate, 0); // estimated where the container does not say
        }
        const FfprobeStream* a = expected.firstAudio();
        ASSERT_EQ(got.audio.exist != 0, a != nullptr);
        if (a) {
            EXPECT_EQ(got.audio.index, a->index);
            EXPECT_STREQ(got.audio.codec, a->codecName.c_str());
            EXPECT_EQ(got.audio.samplerate, a->sampleRate);
            EXPECT_EQ(got.audio.channel, a->channels);
            EXPECT_STREQ(got.audio.lang, a->language.c_str());
            if (a->bitRate > 0)
                EXPECT_EQ(got.audio.bitrate, a->bitRate);
            else
                EXPECT_GT(got.audio.bitrate, 0);
        }
    }
    // ffmpeg 5.1 stores "-metadata rotate=90" as a display matrix turning 90 degrees counter-clockwise (ffprobe
    // rotation 90), which is 270 clockwise.
    EXPECT_EQ(probe(MediaFixtures::rotated90()).video.angle, 270);
    EXPECT_EQ(probe(MediaFixtures::mp3WithCover()).video.exist, 0); // the cover is not a video stream
}

// A stated bit rate that leaves most of the file unaccounted for is measured: the ffmpeg program writes an FLV's
// video encoded by quality as stating the encoder's default of 200 kb/s. Sound whose stated rate is right keeps it.
TEST(MediaFile, AStatedBitRateFarBelowTheStreamsBytesIsMeasured) {
    // The video is flv1 encoded by quality (-q:v 2) with no bit rate given; the sound is MP3 at
    // 128k.
    const std::string flv = MediaFixtures::make(
        "sorenson_rings.flv", "-f lavfi -i \"color=black:size=192x96:rate=25:duration=3,format=yuv420p,"
                              "geq=lum='128+90*sin((X*X+Y*Y)/9+N)':cb=128:cr=128\" -f lavfi -i "
                              "sine=frequency=440:sample_rate=44100:duration=3 -c:v flv1 -q:v 2 -c:a libmp3lame "
                              "-b:a 128k");
    const FfprobeResult expected = ffprobe(flv);
    ASSERT_TRUE(expected.firstVideo() && expected.firstAudio());
    // The video's bytes over its length, by ffprobe.
    std::istringstream sizes(captureOutput("ffprobe -v error -select_streams v:0 -show_entries packet=size -of "
                                           "csv=p=0 " +
                                           MediaFixtures::quote(flv)));
    // One packet size per line from ffprobe's csv output, summed as bytes.
    double bytes = 0;
    for (std::string line; std::getline(sizes, line);)
        bytes += std::atof(line.c_str());
    ASSERT_GT(expected.duration, 2.9);
    // Bits per second, e.g. 300000 bytes over 3 s gives 800000 b/s.
    const double measured = bytes * 8 / expected.duration;
    // This is a precondition: unless the stated rate is far too low, the test would not exercise
    // measuring.
    ASSERT_GT(measured, 3.0 * double(expected.firstVideo()->bitRate)) << "the stated rate must be far too low";
    const Probe got = probe(flv);
    ASSERT_TRUE(got.ok);
    // The measured rate is accepted within 10 percent.
    EXPECT_NEAR(got.video.bitrate, measured, measured * 0.1);
    EXPECT_EQ(got.audio.bitrate, expected.firstAudio()->bitRate);
}

TEST(MediaFile, SnapshotIsUprightScaledAndExact) {
    struct Case {
        std::string file;
        double seconds;
    };
    const Case cases[] = {{MediaFixtures::mp4(), 0}, {MediaFixtures::mp4(), 1.0}, {MediaFixtures::rotated90(), 0.52}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " at " + std::to_string(c.seconds));
        int w = 0, h = 0;
        // ffmpeg's upright frame size sets w and h, so both pictures have the same size for
        // difference.
        std::vector<unsigned char> reference = ffmpegFrameRgb(c.file, c.seconds, &w, &h);
        ASSERT_FALSE(reference.empty());
        std::vector<uint8_t> ours = snapshot(c.file, static_cast<int64_t>(c.seconds * 1e6), w, h);
        ASSERT_FALSE(ours.empty());
        // The mean channel difference must stay under 4 of 255.
        EXPECT_LT(difference(ours, reference), 4.0);
        // Every fourth byte, starting at index 3, is alpha.
        for (size_t i = 3; i < ours.size(); i += 4)
            ASSERT_EQ(ours[i], 255); // opaque video
    }
    // The rotated clip's upright picture is 240 wide and 320 high.
    int w = 0, h = 0;
    ffmpegFrameRgb(MediaFixtures::rotated90(), 0, &w, &h);
    EXPECT_EQ(w, 240);
    EXPECT_EQ(h, 320);

    // Any size, whatever the aspect; past the end it is the last frame.
    EXPECT_EQ(snapshot(MediaFixtures::mp4(), 0, 285, 180).size(), 285u * 180 * 4);
    // 1'960'000 µs is 1.96 s. The 60 s request must give exactly the same pixels.
    std::vector<uint8_t> last = snapshot(MediaFixtures::mp4(), 1'960'000, 64, 48);
    std::vector<uint8_t> past = snapshot(MediaFixtures::mp4(), 60'000'000, 64, 48);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last, past);
}

TEST(MediaFile, SnapshotOfAudioOnlyFailsWithoutTouchingTheBuffer) {
    MEDIA_HANDLE h = MediaOpen(MediaFixtures::mp3WithCover().c_str());
    ASSERT_NE(h, nullptr);
    // The buffer is filled with 7 so that any write by the failing call shows.
    std::vector<uint8_t> pixels(16 * 16 * 4, 7);
    EXPECT_LE(MediaSnapshot(h, 0, 16, 16, pixels.data(), 0), 0);
    EXPECT_EQ(pixels, std::vector<uint8_t>(16 * 16 * 4, 7));
    // A zero width is refused too.
    EXPECT_LE(MediaSnapshot(h, 0, 0, 16, pixels.data(), 0), 0);
    MediaClose(h);
}

TEST(MediaFile, BadFilesAreRefused) {
    std::string dir = MediaFixtures::freshDir("mediafile-bad");
    std::string zero = dir + "/zero.mp4";
    // This creates an empty file.
    std::ofstream(zero).close();
    std::string noise = dir + "/noise.mp4";
    {
        std::ofstream out(noise, std::ios::binary);
        // A fixed seed makes the 200000 noise bytes the same on every run.
        std::mt19937 random(42);
        for (int i = 0; i < 200000; ++i)
            out.put(static_cast<char>(random()));
    }
    std::string truncated = dir + "/truncated.mp4";
    fs::copy_file(MediaFixtures::mp4(), truncated);
    // The copy is cut to half its size.
    fs::resize_file(truncated, fs::file_size(truncated) / 2);
    // The list includes a path that does not exist and the directory itself.
    for (const std::string& path : {dir + "/missing.mp4", zero, noise, truncated, dir}) {
        MEDIA_HANDLE h = MediaOpen(path.c_str());
        EXPECT_EQ(h, nullptr) << path;
        // MediaClose is called here with the null handle as well.
        MediaClose(h);
    }
    EXPECT_EQ(MediaOpen(nullptr), nullptr);
    // A handle that was never opened is refused, not followed.
    int fake = 0;
    // The address of a local int stands in for a handle and must give a negative result.
    EXPECT_LT(MediaGetInfo(&fake, nullptr, nullptr), 0);
    fs::remove_all(dir);
}

TEST(MediaFile, OddPathsAndManyHandlesAtOnce) {
    std::string dir = MediaFixtures::freshDir("mediafile-odd");
    // The name has spaces, an apostrophe, double quotes, a comma, a colon, an em dash, accented
    // and CJK characters.
    std::string odd = dir + "/a clip's \"name\", part 1:2 — ünï 片段.mp4";
    fs::copy_file(MediaFixtures::mp4(), odd);
    Probe p = probe(odd);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.video.width, 320);

    // Several handles on one file, used from several threads at once.
    std::vector<MEDIA_HANDLE> handles;
    for (int i = 0; i < 4; ++i)
        handles.push_back(MediaOpen(odd.c_str()));
    std::vector<std::thread> threads;
    std::vector<int> results(handles.size(), 0);
    for (size_t i = 0; i < handles.size(); ++i)
        threads.emplace_back([&, i] {
            std::vector<uint8_t> pixels(80 * 60 * 4);
            AUDIO_STREAM_INFO a{};
            VIDEO_STREAM_INFO v{};
            results[i] = MediaGetInfo(handles[i], &a, &v) >= 0 &&
                         MediaSnapshot(handles[i], static_cast<int64_t>(i) * 400'000, 80, 60, pixels.data(), 0) > 0;
        });
    for (auto& t : threads)
        t.join();
    // Handles are closed only after every thread has joined.
    for (size_t i = 0; i < handles.size(); ++i) {
        EXPECT_EQ(results[i], 1);
        MediaClose(handles[i]);
    }
    fs::remove_all(dir);
}
