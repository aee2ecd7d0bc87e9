// Telephone-rate sound (8 and 11.025 kHz, as cameras and recorders store mu-law and A-law) encoded into a container
// whose usual sound codec is Vorbis, no codec named: the encoder is given a bit rate its modes cover at that rate.
#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using enginetest::convert;

// Before: the cut of an MJPEG + mu-law 8 kHz mono .avi into .mkv failed "open encoder failed: Invalid argument
// [libvorbis]" (the source's 64 kb/s, which Vorbis takes at 8 kHz mono only up to 42 kb/s).
TEST(LowRateSound, EncodedCutIntoMatroskaOpensItsSoundEncoder) {
    struct Case {
        const char* name;
        const char* sound; // the ffmpeg program's sound output options
    };
    const Case cases[] = {
        {"lowrate_mulaw_8k_mono.avi", "-c:a pcm_mulaw -ar 8000 -ac 1"},
        {"lowrate_alaw_8k_stereo.avi", "-c:a pcm_alaw -ar 8000 -ac 2"},
        {"lowrate_mulaw_11k_mono.avi", "-c:a pcm_mulaw -ar 11025 -ac 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source =
            MediaFixtures::make(c.name, PictureNumbers::videoSource("25", 2) +
                                            " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2"
                                            " -c:v mjpeg -q:v 3 " +
                                            std::string(c.sound));
        ASSERT_FALSE(source.empty());
        const std::string output = MediaFixtures::freshDir("low-rate-sound") + "/cut.mkv";
        ASSERT_GT(convert(source, output,
                          [](CONVERT_HANDLE h) { EXPECT_GT(apiMediaConvertSetCutTime(h, 400'000, 1'600'000), 0); }),
                  0);
        const FfprobeResult out = ffprobe(output);
        ASSERT_TRUE(out.ok);
        ASSERT_NE(out.firstAudio(), nullptr);
        EXPECT_EQ(out.firstAudio()->codecName, "vorbis");
        EXPECT_EQ(out.firstAudio()->sampleRate, ffprobe(source).firstAudio()->sampleRate);
        EXPECT_NEAR(out.duration, 1.2, 0.1);
        EXPECT_GT(ffmpegMeanVolume(output), -30.0);
        const std::vector<int> numbers = PictureNumbers::read(output);
        EXPECT_EQ(numbers, PictureNumbers::range(10, 39)) << PictureNumbers::describe(numbers);
        EXPECT_TRUE(ffmpegDecodesCleanly(output));
    }
}
