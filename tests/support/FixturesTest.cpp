#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"
#include "support/SoftTelecine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

// The fixtures are what every media test stands on: check each is what its name promises, read by ffprobe.
TEST(MediaFixtures, EachFixtureIsWhatItsNameSays) {
    FfprobeResult mp4 = ffprobe(MediaFixtures::mp4());
    ASSERT_TRUE(mp4.ok);
    ASSERT_NE(mp4.firstVideo(), nullptr);
    EXPECT_EQ(mp4.firstVideo()->codecName, "h264");
    EXPECT_EQ(mp4.firstVideo()->width, 320);
    EXPECT_EQ(mp4.firstVideo()->height, 240);
    EXPECT_NEAR(mp4.firstVideo()->frameRate, 25.0, 0.01);
    ASSERT_NE(mp4.firstAudio(), nullptr);
    EXPECT_EQ(mp4.firstAudio()->codecName, "aac");
    EXPECT_EQ(mp4.firstAudio()->channels, 2);
    EXPECT_NEAR(mp4.duration, 2.0, 0.1);

    FfprobeResult mp3 = ffprobe(MediaFixtures::mp3WithCover());
    ASSERT_TRUE(mp3.ok);
    EXPECT_EQ(mp3.count("video"), 0) << "the cover is an attached picture, not a video stream";
    ASSERT_NE(mp3.firstAudio(), nullptr);
    EXPECT_EQ(mp3.firstAudio()->codecName, "mp3");

    FfprobeResult rotated = ffprobe(MediaFixtures::rotated90());
    ASSERT_TRUE(rotated.ok);
    ASSERT_NE(rotated.firstVideo(), nullptr);
    EXPECT_EQ(std::abs(rotated.firstVideo()->rotation), 90);

    FfprobeResult mkv = ffprobe(MediaFixtures::twoAudioMkv());
    ASSERT_TRUE(mkv.ok);
    EXPECT_EQ(mkv.count("audio"), 2);

    FfprobeResult silent = ffprobe(MediaFixtures::noAudio());
    ASSERT_TRUE(silent.ok);
    EXPECT_EQ(silent.count("audio"), 0);
    EXPECT_EQ(silent.count("video"), 1);

    EXPECT_TRUE(std::filesystem::exists(MediaFixtures::png()));
    EXPECT_GT(std::filesystem::file_size(MediaFixtures::srt()), 0u);
}

TEST(MediaFixtures, FrameAndLevelReadersWork) {
    int w = 0, h = 0;
    auto rgb = ffmpegFrameRgb(MediaFixtures::mp4(), 0.5, &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    EXPECT_EQ(rgb.size(), 320u * 240u * 3u);
    double level = ffmpegMeanVolume(MediaFixtures::mp4());
    EXPECT_TRUE(std::isfinite(level));
    EXPECT_LT(level, 0.0);
    EXPECT_GT(level, -40.0);
}

// The numbered pictures read back as written, through the codecs the exactness tests use, and a range cut by
// the ffmpeg program reads as that range.
TEST(PictureNumbersTest, EveryPictureReadsAsItsOwnNumber) {
    struct Case {
        const char* name;
        const char* codec;
    };
    const Case cases[] = {
        {"numbers_h264.mp4", "-c:v libx264 -preset veryfast -g 250"},
        {"numbers_hevc.mkv", "-c:v libx265 -preset ultrafast -x265-params log-level=error"},
        {"numbers_vp9.webm", "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -b:v 400k"},
        {"numbers_mpeg2.mpg", "-c:v mpeg2video -q:v 4 -f vob"},
    };
    std::string h264;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string clip = MediaFixtures::make(c.name, PictureNumbers::videoSource("25", 4) + " " + c.codec);
        if (h264.empty())
            h264 = clip;
        ASSERT_FALSE(clip.empty());
        const std::vector<int> numbers = PictureNumbers::read(clip);
        EXPECT_EQ(numbers, PictureNumbers::range(0, 99)) << PictureNumbers::describe(numbers);
        EXPECT_EQ(PictureNumbers::times(clip).size(), numbers.size());
    }
    const std::string dir = MediaFixtures::freshDir("picture-numbers");
    const std::string cut = dir + "/cut.mp4";
    ASSERT_FALSE(h264.empty());
    ASSERT_EQ(MediaFixtures::run("ffmpeg -v error -nostdin -y -i " + MediaFixtures::quote(h264) +
                                 " -ss 1 -t 1 -c:v libx264 -preset veryfast " + MediaFixtures::quote(cut)),
              0);
    const std::vector<int> numbers = PictureNumbers::read(cut);
    EXPECT_EQ(numbers, PictureNumbers::range(25, 49)) << PictureNumbers::describe(numbers);
}

// Soft-telecined film as the decoder sees it: 48 pictures at 29.97 whose every other one repeats a field
// (repeat_pict 1, a frame and a half), top and bottom fields first by the 2:3 pattern, each decoded once, and a
// program stream of them as long as the film (2.002 s), not as 48 frames of 29.97 (1.6 s).
TEST(SoftTelecineTest, PulledDownFilmRepeatsFieldsAndDecodesEveryPictureOnce) {
    const std::string plain =
        MediaFixtures::make("telecine_plain.m2v", PictureNumbers::videoSource("24000/1001", 2.0, 360, 240) +
                                                      " -c:v mpeg2video -q:v 4 -g 12 -bf 2 -f mpeg2video");
    ASSERT_FALSE(plain.empty());
    const std::string pulled = SoftTelecine::pullDown(plain, "telecine_pulled.m2v");
    ASSERT_FALSE(pulled.empty());
    const std::string vob = MediaFixtures::make(
        "telecine_pulled.vob", "-fflags +genpts -i " + MediaFixtures::quote(pulled) +
                                   " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2.002 -c:v copy "
                                   "-c:a mp2 -shortest -f vob");
    ASSERT_FALSE(vob.empty());
    for (const std::string& file : {plain, pulled, vob}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(PictureNumbers::read(file), PictureNumbers::range(0, 47));
    }
    EXPECT_EQ(
        captureOutput("ffprobe -v error -select_streams v:0 -show_entries stream=r_frame_rate -of default=nw=1:nk=1 " +
                      MediaFixtures::quote(plain)),
        "24000/1001\n");
    // Frames as ffprobe gives them, in display order: "top_field_first repeat_pict".
    std::istringstream lines(captureOutput("ffprobe -v error -select_streams v:0 -show_entries "
                                           "frame=top_field_first,repeat_pict -of default=nw=1:nk=1 " +
                                           MediaFixtures::quote(vob)));
    std::string flags, value;
    for (int i = 0; std::getline(lines, value); ++i)
        flags += value + (i % 2 ? " " : "");
    std::string wanted;
    for (int i = 0; i < 12; ++i)
        wanted += "11 00 01 10 ";
    EXPECT_EQ(flags, wanted);
    const std::vector<double> times = PictureNumbers::times(vob);
    ASSERT_EQ(times.size(), 48u);
    // 24 pictures of three fields and 23 of two before the last: 59 frames of 29.97, where 47 frames would be 1.57 s
    // (within a frame: the program stream times some pictures only, and the rest are read as following on).
    EXPECT_NEAR(times.back() - times.front(), 59 * 1001.0 / 30000.0, 1001.0 / 30000.0);
}
