// Re-encoding joins through the C interface: lengths, shapes, transitions, sound, progress and stop, each checked
// with the ffprobe and ffmpeg programs.
#include "mediacore/JoinTestSupport.h"
#include "support/NumberedClips.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace jointest;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
// A stop must take effect promptly, not at the end of the join. The 0.5 s promise itself is measured by
// bench_stop on an idle machine; tests share a loaded one, so they only check a return within a few seconds.
constexpr double kStopLimitSeconds = 3.0;

std::string colourClip(const std::string& colour) {
    return MediaFixtures::make("join_" + colour + "_2s.mp4",
                               "-f lavfi -i color=c=" + colour +
                                   ":size=320x240:rate=25:duration=2 "
                                   "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 "
                                   "-ac 2 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest");
}

// A 20 s 1280x720 clip: long enough to stop a join half-way.
std::string longClip() {
    return MediaFixtures::make("clip_1280x720_20s.mp4",
                               "-f lavfi -i testsrc2=size=1280x720:rate=25:duration=20 "
                               "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=20 "
                               "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 50 -c:a aac -shortest");
}

int start(Join& join, const std::string& output) {
    EXPECT_GT(apiMediaJoinSetOutputPath(join.h, output.c_str()), 0) << output;
    return apiMediaJoinStart(join.h);
}

// The numbers of the pictures of `source` joined to itself into `output`; nothing when the join fails.
std::vector<int> joinedTwice(const std::string& source, const std::string& output) {
    Join join;
    if (!join.add(source) || !join.add(source) || start(join, output) < 0)
        return {};
    return PictureNumbers::read(output);
}

// Pictures 0 to 74 twice: a 3 s clip of 25 pictures a second joined to itself.
std::vector<int> numbersTwice() {
    std::vector<int> wanted = PictureNumbers::range(0, 74);
    wanted.insert(wanted.end(), wanted.begin(), wanted.end());
    return wanted;
}

// 3 s of numbered pictures in steps of 0.055 and 0.025 s, in turn, and a tone, in .mp4.
std::string variableNumbers() {
    std::string pictures = PictureNumbers::videoSource("25", 3.0);
    pictures.insert(pictures.size() - 1, ",settb=1/1000,setpts='(N*0.04+0.015*mod(N\\,2))/TB'");
    return MediaFixtures::make("numbers_variable.mp4",
                               pictures + " -f lavfi -i sine=sample_rate=48000:duration=3 -c:v libx264 -preset "
                                          "ultrafast -pix_fmt yuv420p -c:a aac -fps_mode passthrough -shortest");
}

// Mean of one RGB channel over a rectangle of an RGB24 picture.
double meanOf(const std::vector<unsigned char>& rgb, int width, int x0, int y0, int x1, int y1) {
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n)
            sum += rgb[(static_cast<size_t>(y) * width + x) * 3 + 1];
    return n ? sum / n : 0;
}
} // namespace

TEST(EncodingJoin, LengthsWithAndWithoutTransitions) {
    struct Clip {
        std::string path;
        double start, stop;
        int transition;
        double transitionSeconds;
    };
    struct Case {
        const char* what;
        std::vector<Clip> clips;
        double seconds;
    };
    const std::string six = sixSeconds(), four = fourSecondsOther();
    const Case cases[] = {
        {"two clips end to end", {{six, 0, 0, 0, 0}, {four, 0, 0, 0, 0}}, 10.0},
        {"a fade of 1 s", {{six, 0, 0, 3, 1.0}, {four, 0, 0, 0, 0}}, 9.0},
        {"slides and ranges",
         {{six, 0, 0, 1, 1.0}, {four, 0, 0, 2, 0.5}, {six, 2.0, 5.0, 0, 0}},
         6.0 + 4.0 + 3.0 - 1.5},
        {"a transition longer than its neighbours allow", {{six, 0, 0, 3, 10.0}, {four, 0, 0, 0, 0}}, 8.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = MediaFixtures::freshDir("join-lengths");
        Join join;
        for (const Clip& clip : c.clips) {
            JOIN_CLIP_HANDLE h = join.add(clip.path, clip.start, clip.stop);
            ASSERT_NE(h, nullptr);
            if (clip.transition) {
                ASSERT_GT(apiMediaJoinSetTransition(join.h, h, clip.transition,
                                                    static_cast<int64_t>(clip.transitionSeconds * 1e6)),
                          0);
            }
        }
        ASSERT_GE(start(join, dir + "/out.mp4"), 0);
        FfprobeResult out = ffprobe(dir + "/out.mp4");
        ASSERT_TRUE(out.ok);
        ASSERT_NE(out.firstVideo(), nullptr);
        ASSERT_NE(out.firstAudio(), nullptr);
        EXPECT_NEAR(out.firstVideo()->duration, c.seconds, 0.041);
        EXPECT_NEAR(out.firstAudio()->duration, c.seconds, 0.05);
        EXPECT_NEAR(out.firstVideo()->frameCount, std::lround(c.seconds * 25), 1);
        EXPECT_TRUE(ffmpegDecodesCleanly(dir + "/out.mp4"));
    }
}

// Another shape is fitted inside the first clip's, with black bars, never stretched. With no rate asked, each clip's
// pictures keep their own rate.
TEST(EncodingJoin, ClipsOfOtherSizesTakeTheFirstClipsShape) {
    std::string dir = MediaFixtures::freshDir("join-sizes");
    // `first` pictures `1 / firstRate` apart, then `second` pictures `1 / secondRate` apart.
    auto expectSteps = [](const std::string& path, size_t first, double firstRate, size_t second, double secondRate) {
        const std::vector<double> t = PictureNumbers::times(path);
        ASSERT_EQ(t.size(), first + second) << path;
        EXPECT_NEAR(t[1] - t[0], 1 / firstRate, 0.001) << path;
        EXPECT_NEAR(t[first + 1] - t[first], 1 / secondRate, 0.001) << path;
        EXPECT_NEAR(t.back() - t[t.size() - 2], 1 / secondRate, 0.001) << path;
    };
    {
        Join join;
        ASSERT_NE(join.add(sixSeconds(), 0, 1.0), nullptr);
        ASSERT_NE(join.add(wideThirty()), nullptr); // 640x360 at 30 fps, mono 48 kHz
        ASSERT_GE(start(join, dir + "/narrow.mp4"), 0);
    }
    FfprobeResult narrow = ffprobe(dir + "/narrow.mp4");
    ASSERT_NE(narrow.firstVideo(), nullptr);
    EXPECT_EQ(narrow.firstVideo()->width, 320);
    EXPECT_EQ(narrow.firstVideo()->height, 240);
    expectSteps(dir + "/narrow.mp4", 25, 25.0, 90, 30.0);
    EXPECT_EQ(narrow.firstAudio()->sampleRate, 44100);
    EXPECT_EQ(narrow.firstAudio()->channels, 2);
    EXPECT_NEAR(narrow.duration, 4.0, 0.05);
    // 16:9 inside 4:3: 320x180 with bars of 30 rows above and below.
    int w = 0, h = 0;
    auto picture = ffmpegFrameRgb(dir + "/narrow.mp4", 2.5, &w, &h);
    ASSERT_EQ(w, 320);
    EXPECT_LT(meanOf(picture, w, 0, 0, w, 26), 20);
    EXPECT_LT(meanOf(picture, w, 0, 214, w, 240), 20);
    EXPECT_GT(meanOf(picture, w, 0, 40, w, 200), 40);

    {
        Join join;
        ASSERT_NE(join.add(wideThirty()), nullptr);
        ASSERT_NE(join.add(sixSeconds(), 0, 1.0), nullptr);
        ASSERT_GE(start(join, dir + "/wide.mp4"), 0);
    }
    FfprobeResult wide = ffprobe(dir + "/wide.mp4");
    ASSERT_NE(wide.firstVideo(), nullptr);
    EXPECT_EQ(wide.firstVideo()->width, 640);
    EXPECT_EQ(wide.firstVideo()->height, 360);
    expectSteps(dir + "/wide.mp4", 90, 30.0, 25, 25.0);
    EXPECT_EQ(wide.firstAudio()->sampleRate, 48000);
    EXPECT_EQ(wide.firstAudio()->channels, 1);
    // 4:3 inside 16:9: 480x360 with bars of 80 columns left and right.
    picture = ffmpegFrameRgb(dir + "/wide.mp4", 3.5, &w, &h);
    ASSERT_EQ(w, 640);
    EXPECT_LT(meanOf(picture, w, 0, 0, 76, h), 20);
    EXPECT_LT(meanOf(picture, w, 564, 0, 640, h), 20);
    EXPECT_GT(meanOf(picture, w, 100, 0, 540, h), 40);
}

// The size and frame rate set for the output win over the first clip's; an odd size (a reference clip's own)
// is rounded down to even numbers, as a source's is.
TEST(EncodingJoin, SetSizeAndFrameRateAreKept) {
    std::string dir = MediaFixtures::freshDir("join-set-size");
    Join join;
    ASSERT_NE(join.add(sixSeconds(), 0, 1.0), nullptr);
    ASSERT_NE(join.add(wideThirty(), 0, 1.0), nullptr);
    ASSERT_GT(apiMediaJoinSetVideoFrameSize(join.h, 427, 241), 0);
    ASSERT_GT(apiMediaJoinSetVideoFps(join.h, 30), 0);
    ASSERT_GT(apiMediaJoinSetAudioEncodeContext(join.h, 1, 22050), 0);
    ASSERT_GE(start(join, dir + "/out.mp4"), 0);
    FfprobeResult out = ffprobe(dir + "/out.mp4");
    ASSERT_NE(out.firstVideo(), nullptr);
    EXPECT_EQ(out.firstVideo()->width, 426);
    EXPECT_EQ(out.firstVideo()->height, 240);
    EXPECT_NEAR(out.firstVideo()->frameRate, 30.0, 0.01);
    EXPECT_EQ(out.firstVideo()->frameCount, 60);
    EXPECT_EQ(out.firstAudio()->sampleRate, 22050);
    EXPECT_EQ(out.firstAudio()->channels, 1);
}

// A portrait clip (a display matrix of 90 degrees) sets an upright output without a display matrix.
TEST(EncodingJoin, RotatedFirstClipGivesAnUprightOutput) {
    std::string dir = MediaFixtures::freshDir("join-rotated");
    Join join;
    ASSERT_NE(join.add(MediaFixtures::rotated90()), nullptr);
    ASSERT_NE(join.add(MediaFixtures::mp4()), nullptr);
    ASSERT_GE(start(join, dir + "/out.mp4"), 0);
    FfprobeResult out = ffprobe(dir + "/out.mp4");
    ASSERT_NE(out.firstVideo(), nullptr);
    EXPECT_EQ(out.firstVideo()->width, 240);
    EXPECT_EQ(out.firstVideo()->height, 320);
    EXPECT_EQ(out.firstVideo()->rotation, 0);
}

// A clip without sound gives silence for its length, so the clips after it stay in step.
TEST(EncodingJoin, ClipWithoutSoundKeepsPictureAndSoundInStep) {
    std::string dir = MediaFixtures::freshDir("join-silent");
    std::string output = dir + "/out.mp4";
    Join join;
    ASSERT_NE(join.add(MediaFixtures::mp4()), nullptr);
    ASSERT_NE(join.add(MediaFixtures::noAudio()), nullptr);
    ASSERT_NE(join.add(MediaFixtures::mp4()), nullptr);
    ASSERT_GE(start(join, output), 0);
    FfprobeResult out = ffprobe(output);
    ASSERT_NE(out.firstVideo(), nullptr);
    ASSERT_NE(out.firstAudio(), nullptr);
    EXPECT_NEAR(out.firstVideo()->duration, 6.0, 0.041);
    EXPECT_NEAR(out.firstAudio()->duration, out.firstVideo()->duration, 0.04);
    EXPECT_GT(ffmpegMeanVolume(output, 0.5, 1.0), -30);
    EXPECT_LT(ffmpegMeanVolume(output, 2.3, 1.4), -70);
    EXPECT_GT(ffmpegMeanVolume(output, 4.5, 1.0), -30);
}

// Sound-only clips give black pictures in a video output; an audio-only container keeps the sound alone.
TEST(EncodingJoin, SoundOnlyClipsAndSoundOnlyOutputs) {
    std::string dir = MediaFixtures::freshDir("join-sound");
    {
        Join join;
        ASSERT_NE(join.add(MediaFixtures::mp4()), nullptr);
        ASSERT_NE(join.add(MediaFixtures::mp3WithCover()), nullptr);
        ASSERT_GE(start(join, dir + "/picture.mp4"), 0);
    }
    FfprobeResult picture = ffprobe(dir + "/picture.mp4");
    ASSERT_NE(picture.firstVideo(), nullptr);
    EXPECT_NEAR(picture.firstVideo()->duration, picture.firstAudio()->duration, 0.05);
    int w = 0, h = 0;
    auto black = ffmpegFrameRgb(dir + "/picture.mp4", 3.0, &w, &h);
    EXPECT_LT(meanOf(black, w, 0, 0, w, h), 20);
    EXPECT_GT(ffmpegMeanVolume(dir + "/picture.mp4", 2.5, 1.0), -30);

    {
        Join join;
        ASSERT_NE(join.add(MediaFixtures::mp4()), nullptr);
        ASSERT_NE(join.add(MediaFixtures::noAudio()), nullptr);
        ASSERT_NE(join.add(MediaFixtures::mp3WithCover()), nullptr);
        ASSERT_GE(start(join, dir + "/sound.mp3"), 0);
    }
    FfprobeResult sound = ffprobe(dir + "/sound.mp3");
    EXPECT_EQ(sound.count("video"), 0);
    ASSERT_NE(sound.firstAudio(), nullptr);
    EXPECT_EQ(sound.firstAudio()->codecName, "mp3");
    EXPECT_NEAR(sound.duration, 6.0, 0.1);
    EXPECT_LT(ffmpegMeanVolume(dir + "/sound.mp3", 2.3, 1.4), -70);
}

TEST(EncodingJoin, RangesAreFrameAccurate) {
    std::string dir = MediaFixtures::freshDir("join-ranges");
    std::string output = dir + "/out.mp4";
    Join join;
    ASSERT_NE(join.add(sixSeconds(), 1.0, 2.0), nullptr);
    ASSERT_NE(join.add(sixSeconds(), 4.2, 5.0), nullptr);
    ASSERT_GE(start(join, output), 0);
    FfprobeResult out = ffprobe(output);
    ASSERT_NE(out.firstVideo(), nullptr);
    EXPECT_EQ(out.firstVideo()->frameCount, 45);
    int w = 0, h = 0;
    // testsrc2 changes every frame; the joined pictures are the source's own, less the encoder's loss.
    struct Pair {
        double joined, source;
    };
    for (Pair p : {Pair{0.02, 1.02}, Pair{0.98, 1.98}, Pair{1.02, 4.22}, Pair{1.74, 4.94}}) {
        SCOPED_TRACE(p.joined);
        auto a = ffmpegFrameRgb(output, p.joined, &w, &h);
        auto b = ffmpegFrameRgb(sixSeconds(), p.source, &w, &h);
        auto neighbour = ffmpegFrameRgb(sixSeconds(), p.source + 0.04, &w, &h);
        EXPECT_LT(meanAbsoluteDifference(a, b), meanAbsoluteDifference(a, neighbour));
    }
}

// Each picture of each clip once: a clip whose video starts just after its start, or whose sound runs a little past
// its pictures, neither shows a picture twice nor loses one. Numbered pictures read back with the ffmpeg program.
TEST(EncodingJoin, EveryPictureOnceWhateverTheVideoStartAndEnd) {
    struct Case {
        const char* what;
        const char* file;
        std::string args;
    };
    const std::string pictures = PictureNumbers::videoSource("25", 3.0);
    const Case cases[] = {
        {"H.264 in Matroska, video at 0.021 s", "numbers_021.mkv",
         pictures + " -f lavfi -i sine=sample_rate=48000:duration=3 -c:v libx264 -preset ultrafast -c:a aac"},
        {"sound 0.02 s longer than the pictures", "numbers_longer_sound.mp4",
         pictures + " -f lavfi -i sine=sample_rate=48000:duration=3.02 -c:v libx264 -preset ultrafast "
                    "-pix_fmt yuv420p -c:a aac"},
    };
    const std::vector<int> wanted = numbersTwice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = MediaFixtures::make(c.file, c.args);
        ASSERT_EQ(PictureNumbers::read(source), PictureNumbers::range(0, 74));
        const std::vector<int> got = joinedTwice(source, MediaFixtures::freshDir("join-numbers") + "/out.mp4");
        EXPECT_EQ(got, wanted) << PictureNumbers::describe(got);
    }
}

// MPEG-2 with its pictures stored out of order (a P-picture sent two pictures ahead of its place, an open group's
// key picture after the previous group's B-pictures), or large pictures each spread over many packs: a seek lands by
// bytes inside a group, past a picture decoded before the landing and shown after it. A clip from a picture's start
// held the pictures from the next one on: every reference picture of the transport streams was lost that way, and
// nearly every picture of the DVD's program stream. Clips of two pictures from each picture of a group and more.
TEST(EncodingJoin, ClipsFromAnyPictureOfAnMpeg2StreamHoldIt) {
    struct Case {
        const char* what;
        std::string clip;
    };
    const Case cases[] = {
        {"DVB-like MPEG-2 .ts, B-pictures, clock wrapping", NumberedClips::dvbTransport()},
        {"HDV-like MPEG-2 .m2t, B-pictures", NumberedClips::hdvTransport()},
        {"DVD-like MPEG-2 720x576 .vob",
         MediaFixtures::make("join_dvd_720x576.vob", PictureNumbers::videoSource("25", 2, 720, 576) +
                                                         " -f lavfi -i sine=sample_rate=48000:duration=2 "
                                                         "-c:v mpeg2video -aspect 16:9 -g 12 -b:v 4M -c:a ac3 "
                                                         "-f dvd")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.clip.empty());
        const std::vector<double> starts = NumberedClips::pictureStarts(c.clip);
        ASSERT_GE(starts.size(), 27u);
        const auto us = [&](size_t picture) { return int64_t(std::llround(starts[picture] * 1e6)); };
        Join join;
        std::vector<int> wanted;
        for (size_t picture = 10; picture <= 24; ++picture) {
            ASSERT_NE(apiMediaJoinAddMediaClip(join.h, c.clip.c_str(), us(picture), us(picture + 2)), nullptr);
            wanted.push_back(int(picture));
            wanted.push_back(int(picture) + 1);
        }
        const std::string ext = c.clip.substr(c.clip.rfind('.'));
        const std::string output = MediaFixtures::freshDir("join-mpeg2-ranges") + "/out" + ext;
        ASSERT_GE(start(join, output), 0);
        const std::vector<int> got = PictureNumbers::read(output);
        EXPECT_EQ(got, wanted) << PictureNumbers::describe(got);
    }
}

// A clip whose pictures end before its sound (2.92 s of pictures, 4 s of sound) joined before or after a 4 s clip:
// its last picture shows until its sound ends, and the join's pictures last as long as its sound. Last in an MP4,
// its pictures ended at 6.92 s under 8 s of sound when the encoder's last packet was a reordered picture.
TEST(EncodingJoin, LastPictureShowsUntilTheSoundEnds) {
    const std::string tail = " -f lavfi -i sine=sample_rate=48000:duration=4 -c:v libx264 -preset ultrafast "
                             "-pix_fmt yuv420p -c:a aac";
    const std::string shortPictures =
        MediaFixtures::make("numbers_2.92s_sound_4s.mp4", PictureNumbers::videoSource("25", 2.92) + tail);
    const std::string whole =
        MediaFixtures::make("numbers_4s_sound_4s.mp4", PictureNumbers::videoSource("25", 4) + tail);
    ASSERT_EQ(PictureNumbers::read(shortPictures), PictureNumbers::range(0, 72));
    ASSERT_EQ(PictureNumbers::read(whole), PictureNumbers::range(0, 99));
    for (const bool shortFirst : {true, false}) {
        SCOPED_TRACE(shortFirst ? "the clip of 2.92 s of pictures first" : "the clip of 2.92 s of pictures last");
        const std::string output = MediaFixtures::freshDir("join-held") + "/out.mp4";
        Join join;
        ASSERT_NE(join.add(shortFirst ? shortPictures : whole), nullptr);
        ASSERT_NE(join.add(shortFirst ? whole : shortPictures), nullptr);
        ASSERT_GE(start(join, output), 0);
        std::vector<int> wanted = PictureNumbers::range(0, shortFirst ? 72 : 99);
        const std::vector<int> after = PictureNumbers::range(0, shortFirst ? 99 : 72);
        wanted.insert(wanted.end(), after.begin(), after.end());
        const std::vector<int> got = PictureNumbers::read(output);
        EXPECT_EQ(got, wanted) << PictureNumbers::describe(got);
        const std::vector<double> times = PictureNumbers::times(output);
        ASSERT_EQ(times.size(), wanted.size());
        // The second clip's pictures start where the first clip's sound ends.
        EXPECT_NEAR(times[shortFirst ? 73 : 100], 4.0, 0.02);
        EXPECT_NEAR(times.back(), shortFirst ? 7.96 : 6.88, 0.02);
        const FfprobeResult out = ffprobe(output);
        ASSERT_NE(out.firstVideo(), nullptr);
        ASSERT_NE(out.firstAudio(), nullptr);
        EXPECT_NEAR(out.firstAudio()->duration, 8.0, soundPacket(output));
        EXPECT_NEAR(out.firstVideo()->duration, out.firstAudio()->duration, 0.04) << "the pictures' end";
    }
}

// With no frame rate asked, each picture is written once at its own time: a variable rate stays variable in every
// container, and video that starts after the sound keeps its lead-in as sound only, in each clip of the join.
TEST(EncodingJoin, EachPictureKeepsItsOwnTime) {
    struct Case {
        const char* what;
        std::string source;
    };
    const Case cases[] = {
        {"a variable rate", variableNumbers()},
        {"video 0.3 s after the sound",
         MediaFixtures::make("numbers_late.mkv", "-itsoffset 0.3 " + PictureNumbers::videoSource("25", 3.0) +
                                                     " -f lavfi -i sine=sample_rate=48000:duration=3.3 -c:v libx264 "
                                                     "-preset ultrafast -pix_fmt yuv420p -c:a aac -map 0:v -map 1:a")},
    };
    const std::vector<int> wanted = numbersTwice();
    for (const Case& c : cases) {
        const std::string& source = c.source;
        ASSERT_EQ(PictureNumbers::read(source), PictureNumbers::range(0, 74)) << c.what;
        const std::vector<double> sourceTimes = PictureNumbers::times(source);
        ASSERT_EQ(sourceTimes.size(), 75u) << c.what;
        for (const char* container : {"mp4", "mkv", "mov", "webm"}) {
            SCOPED_TRACE(std::string(c.what) + " into ." + container);
            const std::string output = MediaFixtures::freshDir("join-own-times") + "/out." + container;
            const std::vector<int> got = joinedTwice(source, output);
            EXPECT_EQ(got, wanted) << PictureNumbers::describe(got);
            const std::vector<double> times = PictureNumbers::times(output);
            ASSERT_EQ(times.size(), 150u);
            // Each clip's pictures with the source's steps, from the clip's place: the second clip starts half-way
            // through the join. (Matroska moves every stream by the sound encoder's priming: times are compared
            // from the output's first picture.)
            const double secondClipAt = times[75] - times[0];
            EXPECT_NEAR(secondClipAt, ffprobe(output).duration / 2, 0.05);
            for (size_t i = 0; i < times.size(); ++i)
                EXPECT_NEAR(times[i] - times[0], sourceTimes[i % 75] - sourceTimes[0] + (i < 75 ? 0 : secondClipAt),
                            0.0025)
                    << "picture " << i;
            // The first picture as far after the sound's start as in the source: late video keeps its lead-in as
            // sound only.
            const double lead = times[0] - ffprobePacketTimes(output, "a:0").front();
            EXPECT_NEAR(lead, sourceTimes[0] - ffprobePacketTimes(source, "a:0").front(), 0.025);
            // Timestamps of every packet rise (the container held the times).
            const std::vector<double> decoding = ffprobePacketTimes(output, "v:0", "dts_time");
            for (size_t i = 1; i < decoding.size(); ++i)
                ASSERT_GT(decoding[i], decoding[i - 1]) << "packet " << i;
        }
    }
}

// A fade between two variable-rate clips composes one picture a frame of the first clip's rate while both play;
// before and after it each picture is written once at its own time, the one on screen when the fade ends from there.
TEST(EncodingJoin, PicturesKeepTheirOwnTimesAroundATransition) {
    const std::string source = variableNumbers();
    const std::vector<double> sourceTimes = PictureNumbers::times(source);
    ASSERT_EQ(sourceTimes.size(), 75u);
    const std::string output = MediaFixtures::freshDir("join-own-times-fade") + "/out.mp4";
    Join join;
    JOIN_CLIP_HANDLE first = join.add(source);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(join.add(source), nullptr);
    ASSERT_GT(apiMediaJoinSetTransition(join.h, first, 3, 500'000), 0);
    ASSERT_GE(start(join, output), 0);
    // Each clip lasts as long as half of the output and the fade together.
    const double clipSeconds = (ffprobe(output).duration + 0.5) / 2;
    int before = 0; // the first clip's pictures before the fade
    while (before < 75 && sourceTimes[before] - sourceTimes[0] < clipSeconds - 0.5 - 0.001)
        ++before;
    int onScreen = 0; // the second clip's picture on screen when the fade ends
    while (onScreen + 1 < 75 && sourceTimes[onScreen + 1] - sourceTimes[0] <= 0.5 + 0.001)
        ++onScreen;
    const std::vector<int> got = PictureNumbers::read(output);
    const std::vector<double> times = PictureNumbers::times(output);
    const size_t after = 75 - onScreen;
    ASSERT_EQ(got.size(), times.size());
    // 0.5 s of the output's frames (the first clip's average rate, 25 a second) in between.
    ASSERT_NEAR(static_cast<double>(got.size()), before + 12.5 + after, 1.0) << PictureNumbers::describe(got);
    EXPECT_EQ(std::vector<int>(got.begin(), got.begin() + before), PictureNumbers::range(0, before - 1))
        << PictureNumbers::describe(got);
    EXPECT_EQ(std::vector<int>(got.end() - after, got.end()), PictureNumbers::range(onScreen, 74))
        << PictureNumbers::describe(got);
    for (int i = 0; i < before; ++i)
        EXPECT_NEAR(times[i] - times[0], sourceTimes[i] - sourceTimes[0], 0.0025) << "picture " << i;
    const size_t firstAfter = got.size() - after;
    EXPECT_NEAR(times[firstAfter] - times[0], clipSeconds, 0.0025);
    for (size_t i = firstAfter + 1; i < got.size(); ++i)
        EXPECT_NEAR(times[i] - times[0], clipSeconds - 0.5 + sourceTimes[onScreen + i - firstAfter] - sourceTimes[0],
                    0.0025)
            << "picture " << i;
    for (size_t i = 1; i < times.size(); ++i)
        ASSERT_GT(times[i], times[i - 1]) << "picture " << i;
}

// Black into white: the middle of each transition shows what the kind promises.
TEST(EncodingJoin, TransitionsSlideAndFade) {
    std::string black = colourClip("black"), white = colourClip("white");
    struct Case {
        int kind;
        const char* name;
    };
    for (Case c : {Case{1, "slide left"}, Case{2, "slide up"}, Case{3, "fade"}}) {
        SCOPED_TRACE(c.name);
        std::string dir = MediaFixtures::freshDir("join-transition");
        std::string output = dir + "/out.mp4";
        Join join;
        JOIN_CLIP_HANDLE first = join.add(black);
        ASSERT_NE(join.add(white), nullptr);
        ASSERT_GT(apiMediaJoinSetTransition(join.h, first, c.kind, 800'000), 0);
        ASSERT_GE(start(join, output), 0);
        EXPECT_NEAR(ffprobe(output).duration, 3.2, 0.05);
        int w = 0, h = 0;
        // The transition runs from 1.2 s to 2.0 s; 1.6 s is its middle.
        auto mid = ffmpegFrameRgb(output, 1.6, &w, &h);
        ASSERT_EQ(w, 320);
        double left = meanOf(mid, w, 0, 0, w / 2 - 20, h), right = meanOf(mid, w, w / 2 + 20, 0, w, h);
        double top = meanOf(mid, w, 0, 0, w, h / 2 - 20), bottom = meanOf(mid, w, 0, h / 2 + 20, w, h);
        if (c.kind == 1) {
            EXPECT_LT(left, 40);
            EXPECT_GT(right, 215);
        } else if (c.kind == 2) {
            EXPECT_LT(top, 40);
            EXPECT_GT(bottom, 215);
        } else {
            EXPECT_NEAR(left, 128, 30);
            EXPECT_NEAR(right, 128, 30);
        }
        EXPECT_LT(meanOf(ffmpegFrameRgb(output, 1.0, &w, &h), w, 0, 0, w, h), 40);
        EXPECT_GT(meanOf(ffmpegFrameRgb(output, 2.2, &w, &h), w, 0, 0, w, h), 215);
    }
}

TEST(EncodingJoin, VolumeHalfLowersTheLevelBySixDecibels) {
    std::string dir = MediaFixtures::freshDir("join-volume");
    for (double factor : {1.0, 0.5}) {
        Join join;
        JOIN_CLIP_HANDLE clip = join.add(sixSeconds(), 0, 2.0);
        ASSERT_GT(apiMediaJoinSetAudioVolumn(join.h, clip, factor), 0);
        ASSERT_NE(join.add(sixSeconds(), 2.0, 4.0), nullptr);
        ASSERT_GE(start(join, dir + "/v" + std::to_string(factor) + ".mp4"), 0);
    }
    double full = ffmpegMeanVolume(dir + "/v" + std::to_string(1.0) + ".mp4", 0.2, 1.5);
    double half = ffmpegMeanVolume(dir + "/v" + std::to_string(0.5) + ".mp4", 0.2, 1.5);
    EXPECT_NEAR(full - half, 6.02, 0.5);
    // The second clip keeps its own level.
    EXPECT_NEAR(ffmpegMeanVolume(dir + "/v" + std::to_string(0.5) + ".mp4", 2.2, 1.5), full, 0.5);
}

TEST(EncodingJoin, ProgressRisesFromZeroToHundred) {
    std::string dir = MediaFixtures::freshDir("join-progress");
    Join join;
    ASSERT_NE(join.add(longClip(), 0, 6.0), nullptr);
    ASSERT_NE(join.add(sixSeconds()), nullptr);
    ASSERT_GT(apiMediaJoinSetOutputPath(join.h, (dir + "/out.mp4").c_str()), 0);
    EXPECT_EQ(apiMediaJoinGetProgress(join.h), 0.0);
    std::atomic<int> result{INT32_MIN};
    std::thread worker([&] { result = apiMediaJoinStart(join.h); });
    std::vector<double> seen;
    while (result.load() == INT32_MIN) {
        seen.push_back(apiMediaJoinGetProgress(join.h));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    worker.join();
    EXPECT_GE(result.load(), 0);
    seen.push_back(apiMediaJoinGetProgress(join.h));
    EXPECT_DOUBLE_EQ(seen.back(), 100.0);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(std::count_if(seen.begin(), seen.end(), [](double p) { return p > 0 && p < 100; }), 3);
}

TEST(EncodingJoin, StopEndsQuicklyAndLeavesNoFile) {
    std::string dir = MediaFixtures::freshDir("join-stop");
    Join join;
    ASSERT_NE(join.add(longClip()), nullptr);
    JOIN_CLIP_HANDLE second = join.add(longClip());
    ASSERT_NE(second, nullptr);
    ASSERT_GT(apiMediaJoinSetOutputPath(join.h, (dir + "/out.mp4").c_str()), 0);
    std::atomic<int> result{INT32_MIN};
    Clock::time_point stopped;
    std::thread worker([&] { result = apiMediaJoinStart(join.h); });
    while (apiMediaJoinGetProgress(join.h) < 2.0 && result.load() == INT32_MIN)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stopped = Clock::now();
    EXPECT_GT(apiMediaJoinStop(join.h), 0);
    worker.join();
    double seconds = std::chrono::duration<double>(Clock::now() - stopped).count();
    EXPECT_LT(seconds, kStopLimitSeconds);
    EXPECT_GE(result.load(), 0) << "a stop is not a failure";
    EXPECT_TRUE(filesIn(dir).empty());
}
