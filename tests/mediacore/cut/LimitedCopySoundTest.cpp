// Size-limited copies of files that store their pictures well ahead of their sound (ffmpeg's program streams), and of
// PCM beside pictures: each piece holds the sound under its pictures, and the pieces together hold all of it once.
#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using enginetest::Job;

namespace {
constexpr double kFrame = 0.04;  // the clips' pictures: 25 a second
constexpr int kSoundRate = 8000; // the rate the sound is read back at

double soundSeconds(const std::string& path) {
    return double(ffmpegMonoSound(path, kSoundRate).size()) / 2.0 / kSoundRate;
}
} // namespace

class LimitedCopySoundTest : public ::testing::Test {
protected:
    void SetUp() override { dir = MediaFixtures::freshDir("limitedcopysound"); }
    void TearDown() override { fs::remove_all(dir); }
    std::string dir;
};

// Before, a copy whose pictures were not all key pictures wrote the sound as it was read and stopped reading at the
// limit: the sound stored behind the last pictures was in neither piece. The .mpg of MPEG-2 and MP2 limited to 40% of
// its whole copy held pictures 0-49 with 1.12 s of sound, the next 50-98 with 1.10 s: 2.27 s of its 4 s; with AC-3
// (60%) 0-47 with 0.84 s; H.264 with B-frames and MP2 (40%) 0-54 with 0.52 s. Ogg stores a second of sound a page
// after the pictures it plays under: a 6 s .ogv of Theora and Vorbis at 70% held pictures 0-24 with 0.33 s of sound,
// its pieces 2.44 s of its 6 s, and a 4 s one at 60% was refused (8 kB kept for a trailer Ogg does not write); Opus
// could not be copied into an .ogv.
TEST_F(LimitedCopySoundTest, PiecesHoldTheSoundUnderTheirPictures) {
    struct Case {
        const char* name;
        const char* file;
        const char* recipe; // ffmpeg's options after the two inputs
        double seconds;
        double limitOfWhole; // the limit as a share of the whole copy's size
        double soundFrame;   // the longest sound frame (s): how far a piece's sound may differ from its pictures
        const char* written; // the pieces' kind of file
    };
    // PCM is cut at the sample: within a millisecond as read back.
    const Case cases[] = {
        {"MPEG-2 and MP2", "m2v_mp2_4s.mpg", "-c:v mpeg2video -q:v 4 -c:a mp2 -f mpeg", 4, 0.4, 1152.0 / 44100, ".mpg"},
        {"MPEG-2 and AC-3", "m2v_ac3_4s.mpg", "-c:v mpeg2video -q:v 4 -c:a ac3 -f mpeg", 4, 0.6, 1536.0 / 44100,
         ".mpg"},
        {"H.264 with B-frames and MP2", "h264_mp2_4s.vob",
         "-c:v libx264 -preset ultrafast -g 12 -bf 2 -pix_fmt yuv420p -c:a mp2 -f vob", 4, 0.4, 1152.0 / 44100, ".mpg"},
        // Ogg stores a second of sound a page, after the pictures it plays under.
        {"Theora and Vorbis", "theora_vorbis_4s.ogv", "-c:v libtheora -q:v 5 -g 12 -c:a libvorbis", 4, 0.6,
         2048.0 / 44100, ".ogv"},
        {"Theora and Opus", "theora_opus_4s.ogv", "-c:v libtheora -q:v 5 -g 12 -c:a libopus", 4, 0.6, 0.02, ".ogv"},
        // Before, the PCM packet across a piece's end was left out, its sample size unstated by the reader: 8-bit
        // mono at 8 kHz beside Motion JPEG in .mov lost 32-39 ms at each end (3.93 s of 4 s in the pieces), 24-bit
        // beside H.264 in .mkv 11-22 ms.
        {"Motion JPEG and 8-bit PCM", "mjpeg_u8_4s.mov", "-c:v mjpeg -q:v 3 -c:a pcm_u8 -ac 1 -ar 8000", 4, 0.4, 0.001,
         ".mov"},
        {"H.264 and 24-bit PCM", "h264_s24_4s.mkv", "-c:v libx264 -preset ultrafast -c:a pcm_s24le -ar 48000", 4, 0.4,
         0.001, ".mkv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string clip = MediaFixtures::make(
            c.file, PictureNumbers::videoSource("25", c.seconds) +
                        " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=" + std::to_string(c.seconds) +
                        " " + c.recipe);
        ASSERT_FALSE(clip.empty());
        const int last = int(c.seconds / kFrame) - 1;
        ASSERT_EQ(PictureNumbers::read(clip), PictureNumbers::range(0, last));
        const std::string stem = fs::path(c.file).stem().string();
        const std::string whole = dir + "/whole-" + stem + c.written;
        ASSERT_GT(enginetest::convert(clip, whole, enginetest::copyBoth), 0);
        const double wholeSound = soundSeconds(whole);
        ASSERT_NEAR(wholeSound, c.seconds, c.soundFrame);
        const int64_t limit = static_cast<int64_t>(static_cast<double>(fs::file_size(whole)) * c.limitOfWhole);

        std::vector<int> covered;
        double sound = 0;
        int64_t start = 0;
        int pieces = 0;
        for (; pieces < 24 && start >= 0; ++pieces) {
            SCOPED_TRACE("piece " + std::to_string(pieces) + " from " + std::to_string(start) + " µs");
            const std::string file = dir + "/piece" + std::to_string(pieces) + "-" + stem + c.written;
            Job job;
            ASSERT_GT(apiMediaConvertSetInputMedia(job.h, clip.c_str()), 0);
            if (start > 0) {
                ASSERT_GT(apiMediaConvertSetCutTime(job.h, start, int64_t(c.seconds * 1e6)), 0);
            }
            ASSERT_GT(apiMediaConvertSetVcodec(job.h, "copy"), 0);
            ASSERT_GT(apiMediaConvertSetAcodec(job.h, "copy"), 0);
            ASSERT_GT(apiMediaConvertSetLimitFileSize(job.h, limit), 0);
            ASSERT_GT(apiMediaConvertSetOutputPath(job.h, file.c_str()), 0);
            ASSERT_GT(apiMediaConvertStart(job.h), 0);
            EXPECT_LE(static_cast<int64_t>(fs::file_size(file)), limit);
            const int64_t end = apiMediaConvertGetLimitedEnd(job.h);
            std::vector<int> numbers = PictureNumbers::read(file);
            ASSERT_FALSE(numbers.empty());
            // The pictures this piece holds that the next does not: up to where it says it ended.
            const int stop = end == 0 ? last + 1 : int(std::lround(end / 1e6 / kFrame));
            const int first = int(std::lround(start / 1e6 / kFrame));
            std::erase_if(numbers, [&](int n) { return n < first || n >= stop; });
            EXPECT_EQ(numbers, PictureNumbers::range(first, stop - 1)) << PictureNumbers::describe(numbers);
            covered.insert(covered.end(), numbers.begin(), numbers.end());
            // The sound under those pictures, to within a sound frame.
            const double heard = soundSeconds(file);
            EXPECT_NEAR(heard, (stop - first) * kFrame, c.soundFrame)
                << "pictures " << first << "-" << stop - 1 << " with " << heard << " s of sound";
            sound += heard;
            ASSERT_TRUE(end == 0 || end > start) << "the piece stopped where it started";
            start = end > 0 ? end : -1;
        }
        EXPECT_EQ(start, -1) << "the pieces reached the end";
        EXPECT_EQ(covered, PictureNumbers::range(0, last)) << PictureNumbers::describe(covered);
        // All the sound once: no gap between the pieces, none held twice.
        EXPECT_NEAR(sound, wholeSound, pieces * c.soundFrame);
    }
}
