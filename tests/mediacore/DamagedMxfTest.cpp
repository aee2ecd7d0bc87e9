// XDCAM-like MXF files (MPEG-2 4:2:2 with PCM sound) damaged in their metadata: each job writes what the essence
// holds, its pictures once and in order, or fails saying the file is damaged. Jobs run in a process of their own
// (engine_job_runner); outputs are read with the ffmpeg and ffprobe programs.

#include "FaultTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

using faulttest::damagedCopy;
using faulttest::IsolatedRun;
using faulttest::runIsolated;

namespace {

// 3 s of numbered pictures, 25 a second, MPEG-2 4:2:2 (a key picture every 12, B-pictures) with PCM, in MXF.
std::string numberedMxf() {
    return MediaFixtures::make("damaged_mxf_numbered.mxf",
                               PictureNumbers::videoSource("25", 3) +
                                   " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 -pix_fmt yuv422p "
                                   "-c:v mpeg2video -b:v 2M -g 12 -bf 2 -c:a pcm_s16le -f mxf");
}

std::string bigEndian(uint64_t value, int size) {
    std::string bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[size - 1 - i] = static_cast<char>((value >> (8 * i)) & 0xff);
    return bytes;
}

// Every item with local tag `tag` and 8 bytes of value `from` (a rational: numerator, denominator) set to `to`; the
// number of items changed.
int setRationals(std::string& bytes, uint16_t tag, const std::string& from, const std::string& to) {
    const std::string item = bigEndian(tag, 2) + bigEndian(8, 2) + from;
    int changed = 0;
    for (size_t at = bytes.find(item); at != std::string::npos; at = bytes.find(item, at + item.size())) {
        bytes.replace(at + 4, 8, to);
        ++changed;
    }
    return changed;
}

double soundSeconds(const std::string& path) {
    const FfprobeResult probe = ffprobe(path);
    return probe.firstAudio() ? probe.firstAudio()->duration : 0.0;
}

} // namespace

// Every edit rate of the file (its tracks', its index's and its picture descriptor's) says 2147483647/1 where it
// said 25/1: the pictures are read at the rate their MPEG-2 headers state, 25 a second. The file probed as 40 ms
// and 0 fps, Keep Original held 1 picture of 75 and cuts were refused "past the end (40000 µs)".
TEST(DamagedMxf, EditRatesNoPictureTrackHasAreReadAtThePicturesRate) {
    const std::string clean = numberedMxf();
    const std::string twentyFive = bigEndian(25, 4) + bigEndian(1, 4),
                      absurd = bigEndian(0x7fffffff, 4) + bigEndian(1, 4);
    const std::string source = damagedCopy(clean, "damaged_mxf_edit_rate.mxf", [&](std::string& bytes) {
        // EditRate of the tracks, IndexEditRate, the descriptor's SampleRate.
        const int tracks = setRationals(bytes, 0x4b01, twentyFive, absurd);
        const int index = setRationals(bytes, 0x3f0b, twentyFive, absurd);
        const int descriptor = setRationals(bytes, 0x3001, twentyFive, absurd);
        return tracks > 0 && index > 0 && descriptor > 0;
    });
    ASSERT_FALSE(source.empty());
    const std::string dir = MediaFixtures::freshDir("damaged-mxf-rate");
    const std::string temporary = MediaFixtures::freshDir("damaged-mxf-rate-tmp");
    const IsolatedRun probe = runIsolated({"probe", source}, temporary);
    ASSERT_TRUE(probe.ended) << probe.log;
    int64_t durationUs = 0;
    std::istringstream(probe.out) >> durationUs;
    EXPECT_NEAR(durationUs / 1e6, 3.0, 0.05) << probe.out;
    const struct {
        std::vector<std::string> job;
        int first, last;
    } cases[] = {
        {{"convert", source, dir + "/kept.mxf"}, 0, 74},
        {{"convert", source, dir + "/cut.mxf", "1000000", "2000000"}, 25, 49},
        {{"convert", source, dir + "/encoded.mp4"}, 0, 74},
    };
    for (const auto& c : cases) {
        const std::string& output = c.job[2];
        SCOPED_TRACE(output);
        const IsolatedRun run = runIsolated(c.job, temporary);
        ASSERT_TRUE(run.ended) << run.log;
        ASSERT_GT(run.start, 0) << run.log;
        const std::vector<int> numbers = PictureNumbers::read(output);
        EXPECT_EQ(numbers, PictureNumbers::range(c.first, c.last)) << PictureNumbers::describe(numbers);
        EXPECT_NEAR(soundSeconds(output), (c.last - c.first + 1) / 25.0, 0.05);
        EXPECT_NEAR(ffprobe(output).duration, (c.last - c.first + 1) / 25.0, 0.05);
    }
}
