// A job over the whole file, copied or encoded, holds every picture the source shows, once, and every packet of
// sound the source plays, whatever the file's start time and the key frames' places.
#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using enginetest::convert;

namespace {
// 75 numbered pictures (3 s at 25 fps) with sound, as H.264 with reordered pictures in a transport stream, which
// starts its video well after 0 and its sound before its first key frame's time.
std::string transportStream(const std::string& name, int keyDistance) {
    return MediaFixtures::make(name, PictureNumbers::videoSource("25", 3) +
                                         " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3"
                                         " -c:v libx264 -bf 2 -g " +
                                         std::to_string(keyDistance) + " -c:a aac -f mpegts");
}

// 190 numbered pictures (7.6 s) as MPEG-2 with reordered pictures and MP2 sound in a program stream, which starts
// at about 0.53 s and times only some of its pictures.
std::string programStream() {
    return MediaFixtures::make("whole_mpeg2.mpg", PictureNumbers::videoSource("25", 7.6) +
                                                      " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=7.6"
                                                      " -c:v mpeg2video -bf 2 -g 12 -c:a mp2 -f vob");
}

// 150 numbered pictures as H.264 with AAC in MP4: the sound's first packet primes the decoder and the edit list
// hides it.
std::string mp4WithAac() {
    return MediaFixtures::make("whole_aac.mp4", PictureNumbers::videoSource("25", 6) +
                                                    " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=6"
                                                    " -c:v libx264 -c:a aac");
}

// 150 numbered pictures as VP9 with Opus in WebM: the video starts at 0.007 s, the sound at -0.007 s.
std::string webmWithOpus() {
    return MediaFixtures::make("whole_vp9_opus.webm",
                               PictureNumbers::videoSource("25", 6) +
                                   " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=6"
                                   " -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -c:a libopus");
}

int packetCount(const std::string& path, const std::string& stream) {
    return static_cast<int>(ffprobePacketTimes(path, stream).size());
}
} // namespace

TEST(WholeFileCopy, EveryPictureOfTheSourceOnce) {
    const auto nothing = [](CONVERT_HANDLE) {};
    const auto crop = [](CONVERT_HANDLE h) { EXPECT_GT(apiMediaConvertSetCropSize(h, RECT{0, 12, 0, 12}), 0); };
    // As a window sets it: the range 0..6 s of a clip that runs to 6.008 s, its last picture starting at 5.974 s.
    const auto cropSixSeconds = [&](CONVERT_HANDLE h) {
        crop(h);
        EXPECT_GT(apiMediaConvertSetCutTime(h, 0, 6'000'000), 0);
    };
    struct Case {
        std::string source;
        const char* output;
        std::function<void(CONVERT_HANDLE)> setup;
        int pictures;
    };
    const Case cases[] = {
        {transportStream("whole_keys_every_second.ts", 25), "copy.ts", nothing, 75},
        {transportStream("whole_keys_every_second.ts", 25), "encoded.mp4", nothing, 75},
        {transportStream("whole_one_key.ts", 250), "encoded.mp4", nothing, 75},
        {programStream(), "encoded.mp4", nothing, 190},
        {mp4WithAac(), "copy.mp4", nothing, 150},
        {webmWithOpus(), "copy.webm", nothing, 150},
        {webmWithOpus(), "cropped.webm", crop, 150},
        {webmWithOpus(), "cropped-range.webm", cropSixSeconds, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.output);
        ASSERT_FALSE(c.source.empty());
        ASSERT_EQ(PictureNumbers::read(c.source), PictureNumbers::range(0, c.pictures - 1));
        const std::string output = MediaFixtures::freshDir("whole-file") + "/" + c.output;
        ASSERT_GT(convert(c.source, output, c.setup), 0);
        const std::vector<int> numbers = PictureNumbers::read(output);
        EXPECT_EQ(numbers, PictureNumbers::range(0, c.pictures - 1)) << PictureNumbers::describe(numbers);
        EXPECT_TRUE(ffmpegDecodesCleanly(output));
    }
}

TEST(WholeFileCopy, CopiedSoundKeepsItsPrimingPacket) {
    const std::string source = mp4WithAac();
    ASSERT_FALSE(source.empty());
    const std::string output = MediaFixtures::freshDir("whole-file") + "/copy.mp4";
    ASSERT_GT(convert(source, output), 0);
    EXPECT_EQ(packetCount(output, "a:0"), packetCount(source, "a:0"));
    // The priming packet stays hidden: the sound still starts at 0.
    const std::vector<double> times = ffprobePacketTimes(output, "a:0");
    ASSERT_FALSE(times.empty());
    EXPECT_LT(times.front(), 0.0);
    EXPECT_NEAR(std::stod(captureOutput("ffprobe -v error -select_streams a:0 -show_entries stream=start_time -of "
                                        "csv=p=0 " +
                                        MediaFixtures::quote(output))),
                0.0, 1e-3);
}
