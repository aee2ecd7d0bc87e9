// Sound copied in its own codec into a copy join of ranges of a file with pictures, read back sample by sample with
// the ffmpeg program: PCM is cut at the sample each range says, so the joined sound is the source's samples of each
// range in turn; lossy frames are each heard in one part only.
#include "mediacore/JoinTestSupport.h"

#include "mediacore/SoundSamples.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace jointest;

using soundtest::risingTone;
using soundtest::sampleAt;
using soundtest::samplesOf;

namespace {

// The first sample where `got` departs from `wanted`, or -1 where they are the same.
int64_t firstDifference(const std::vector<int32_t>& got, const std::vector<int32_t>& wanted, int channels) {
    const size_t common = std::min(got.size(), wanted.size());
    for (size_t i = 0; i < common; ++i)
        if (got[i] != wanted[i])
            return static_cast<int64_t>(i) / channels;
    return got.size() == wanted.size() ? -1 : static_cast<int64_t>(common) / channels;
}

} // namespace

// Where a copy of the pictures from `seconds` on starts: the first picture starting at or after it, else the end of
// the file (s). Copied pictures every one of which is a key picture start a piece there.
double pictureFrom(const std::vector<double>& pictures, double seconds, double end) {
    for (double t : pictures)
        if (t >= seconds - 1e-6)
            return t;
    return end;
}

// Copy joins of two ranges of files with pictures and PCM sound, through the C interface: the sound is the source's
// samples of each part in turn, to the sample, in the source's codec. A part spans its range where its pictures are
// cut exactly (H.264), and from the first picture starting in it to the first after it where every picture is copied
// whole (Motion JPEG) or where the join is encoded on a frame grid, each picture a frame (Cinepak, which cannot be cut
// by copying: its sound is that of the time its pictures span). Before, the Motion JPEG .avi (10 fps, 44.1 kHz) joined
// 0.37-1.61 and 2.05-3.33 s held 114,688 samples in whole packets of 4,096 for 114,660, starting 232 samples early; the
// H.264 .mov joined 0.52-1.60 and 2.04-3.20 s held 108,160 samples for 107,520, its parts in whole packets of 1,024.
TEST(CopyJoinSound, PcmOfRangesWithPicturesIsCutAtTheSample) {
    struct Case {
        const char* name;
        std::string source;
        std::vector<std::pair<double, double>> ranges; // seconds
        bool wholePictures;                            // parts span whole pictures (copied whole, or encoded)
    };
    const Case cases[] = {
        {"cinepak_u8.avi",
         MediaFixtures::make("numbered_cinepak_u8.avi", PictureNumbers::videoSource("15", 6) + " " +
                                                            risingTone(22050, 6) + " -c:v cinepak -g 12 -c:a pcm_u8"),
         {{0.5, 2.5}, {3.0, 5.0}},
         true},
        {"mjpeg_s16.avi",
         MediaFixtures::make("numbered_mjpeg_s16_44k.avi", PictureNumbers::videoSource("10", 4) + " " +
                                                               risingTone(44100, 4) +
                                                               " -c:v mjpeg -q:v 5 -c:a pcm_s16le"),
         {{0.37, 1.61}, {2.05, 3.33}},
         true},
        {"h264_s24.mov",
         MediaFixtures::make("numbered_h264_s24_48k.mov",
                             PictureNumbers::videoSource("25", 4) + " " + risingTone(48000, 4) +
                                 " -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -ac 2 -c:a pcm_s24le"),
         {{0.52, 1.60}, {2.04, 3.20}},
         false},
    };
    const std::string dir = MediaFixtures::freshDir("copy-join-pcm");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.source.empty());
        const std::string output = dir + "/" + c.name;
        ASSERT_TRUE(copyJoin(c.source, c.ranges, output));
        const FfprobeResult probe = ffprobe(output);
        ASSERT_TRUE(probe.ok && probe.firstAudio());
        EXPECT_EQ(probe.firstAudio()->codecName, ffprobe(c.source).firstAudio()->codecName);
        const int rate = probe.firstAudio()->sampleRate;
        const int channels = probe.firstAudio()->channels;
        const std::vector<int32_t> whole = samplesOf(c.source);
        std::vector<double> pictures = ffprobePacketTimes(c.source, "v:0");
        std::sort(pictures.begin(), pictures.end());
        const double end = double(whole.size() / size_t(channels)) / rate;
        std::vector<int32_t> wanted;
        std::vector<int> numbers;
        for (const auto& [from, to] : c.ranges) {
            const double start = c.wholePictures ? pictureFrom(pictures, from, end) : from;
            const double stop = c.wholePictures ? pictureFrom(pictures, to, end) : to;
            wanted.insert(wanted.end(), whole.begin() + sampleAt(start, rate) * channels,
                          whole.begin() + sampleAt(stop, rate) * channels);
            // Picture n of the source carries n: those starting in the range.
            for (size_t n = 0; n < pictures.size(); ++n)
                if (pictures[n] >= from - 1e-6 && pictures[n] < to - 1e-6)
                    numbers.push_back(int(n));
        }
        const std::vector<int32_t> joined = samplesOf(output);
        EXPECT_EQ(firstDifference(joined, wanted, channels), -1)
            << joined.size() / channels << " samples for " << wanted.size() / channels;
        EXPECT_EQ(PictureNumbers::read(output), numbers);
    }
}

namespace {

// The data hashes of the sound packets of `path` a player hears (an edit list discards none of them whole), in order.
std::vector<std::string> heardSoundHashes(const std::string& path) {
    const std::string text = captureOutput("ffprobe -v error -select_streams a:0 -show_entries packet=flags,data_hash "
                                           "-show_data_hash CRC32 -of csv=p=0 " +
                                           MediaFixtures::quote(path) + " 2>/dev/null");
    std::vector<std::string> hashes;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t hash = line.find("CRC32:");
        if (hash != std::string::npos && line.substr(0, hash).find('D') == std::string::npos)
            hashes.push_back(line.substr(hash, 14));
    }
    return hashes;
}

} // namespace

// Lossy sound copied into a copy join of two ranges that meet where a sound frame's middle lies: each frame is heard
// in one part only (the one its middle falls in; none where it falls between a part's end and the next part's first
// picture), so the join holds the source's frames once each and its sound adds up to the source's within a frame.
// Before, the parts kept every frame across their ends: the AC-3 .mkv joined at 2.0 s held the frame from 1.984 s
// twice, the AAC .mp4 joined at 2.08 s the frame from 2.069 s.
TEST(CopyJoinSound, LossyFrameAtASeamIsHeardInOnePart) {
    const std::string pictures = "-f lavfi -i testsrc2=s=96x64:r=25:d=4 ";
    const std::string h264 = " -c:v libx264 -preset ultrafast -g 25 -bf 0 -pix_fmt yuv420p -shortest";
    struct Case {
        const char* name;
        std::string source;
        double seam; // seconds: the middle of a sound frame
        int rate;
    };
    const Case cases[] = {
        // Frames of 1,536 samples at 48 kHz from 0: the middle of the 63rd at 2.000 s.
        {"ac3.mkv",
         MediaFixtures::make("h264_ac3_nobf_rising_4s.mkv", pictures + risingTone(48000, 4) + h264 + " -c:a ac3"), 2.0,
         48000},
        // Frames of 1,024 samples at 48 kHz after the priming one: the middle of the 98th at 2.080 s.
        {"aac.mp4",
         MediaFixtures::make("h264_aac_nobf_rising_4s.mp4", pictures + risingTone(48000, 4) + h264 + " -c:a aac"), 2.08,
         48000},
        {"mp3.mkv",
         MediaFixtures::make("h264_mp3_nobf_rising_4s.mkv",
                             pictures + risingTone(48000, 4) + h264 + " -c:a libmp3lame"),
         2.0, 48000},
    };
    const std::string dir = MediaFixtures::freshDir("copy-join-lossy");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.source.empty());
        const std::string output = dir + "/" + c.name;
        const double length = ffprobe(c.source).duration;
        ASSERT_TRUE(copyJoin(c.source, {{0, c.seam}, {c.seam, length}}, output));
        const std::vector<std::string> source = heardSoundHashes(c.source);
        ASSERT_GT(source.size(), 100u);
        std::map<std::string, int> heard;
        for (const std::string& hash : heardSoundHashes(output))
            ++heard[hash];
        for (const auto& [hash, times] : heard)
            EXPECT_EQ(times, 1) << "the frame " << hash << " (the source's "
                                << std::find(source.begin(), source.end(), hash) - source.begin() << "th)";
        const double frame = soundPacket(c.source);
        const double got = double(samplesOf(output).size()) / c.rate,
                     whole = double(samplesOf(c.source).size()) / c.rate;
        EXPECT_NEAR(got, whole, frame + 1e-6);
    }
}
