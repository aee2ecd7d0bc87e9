// Files whose header promises pictures that none of their bytes give: a QuickTime movie whose picture sample sizes
// are all 0, an ASF whose packet size is one byte short of what its packets take. The ffmpeg program decodes no
// picture of either (their sound it reads). Every job fails as the encoded convert does, finding nothing decodable,
// and writes nothing: a copy does not pass off the sound alone as the film, a join does not make pictures up.

#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"
#include "mediacore/FaultTestSupport.h"
#include "mediacore/JoinTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/error.h>
}

#include <cstdint>
#include <string>

using faulttest::countedFrames;
using faulttest::damagedCopy;

namespace {

constexpr const char* kSource = "-f lavfi -i testsrc2=size=320x240:rate=25:duration=2 -f lavfi -i sine=duration=2 ";

uint32_t bigEndian32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The first sample size table (the picture track's, which the ffmpeg program writes first) with every size 0.
std::string zeroedPictureSizes() {
    const std::string clean =
        MediaFixtures::make("undecodable_svq1.mov", std::string(kSource) + "-c:v svq1 -c:a pcm_s16le");
    return damagedCopy(clean, "undecodable_svq1_stsz0.mov", [](std::string& bytes) {
        // stsz: version and flags (4), one size for all (4), the entry count (4), then the sizes.
        const size_t at = bytes.find("stsz");
        if (at == std::string::npos || bigEndian32(bytes, at + 8) != 0)
            return false;
        const uint32_t entries = bigEndian32(bytes, at + 12);
        if (entries == 0 || at + 16 + 4 * size_t(entries) > bytes.size())
            return false;
        bytes.replace(at + 16, 4 * size_t(entries), std::string(4 * size_t(entries), '\0'));
        return true;
    });
}

// The file properties object's packet sizes (both stated twice: smallest and largest) one byte short.
std::string shortPacketSize() {
    // Pictures of several packets each, so that no picture comes whole out of the misread packets.
    const std::string clean =
        MediaFixtures::make("undecodable_wmv2.wmv", std::string(kSource) + "-c:v wmv2 -b:v 2M -c:a wmav2");
    return damagedCopy(clean, "undecodable_wmv2_packet_short.wmv", [](std::string& bytes) {
        const std::string fileProperties("\xa1\xdc\xab\x8c\x47\xa9\xcf\x11\x8e\xe4\x00\xc0\x0c\x20\x53\x65", 16);
        const size_t at = bytes.find(fileProperties);
        if (at == std::string::npos || at + 100 > bytes.size())
            return false;
        for (size_t field : {at + 92, at + 96}) {
            uint32_t size = 0;
            for (int i = 3; i >= 0; --i)
                size = (size << 8) | static_cast<unsigned char>(bytes[field + i]);
            --size;
            for (int i = 0; i < 4; ++i)
                bytes[field + i] = static_cast<char>((size >> (8 * i)) & 0xff);
        }
        return true;
    });
}

} // namespace

TEST(UndecodableVideo, EveryJobFailsAsTheConvertDoes) {
    const struct {
        const char* name;
        std::string source;
        const char* copy; // Keep Original: the source's own container
    } cases[] = {
        {"QuickTime with its picture sizes 0", zeroedPictureSizes(), "copied.mov"},
        {"ASF with its packet size one byte short", shortPacketSize(), "copied.wmv"},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.source.empty()) << c.name;
        // What the damage leaves: no picture, the sound.
        EXPECT_EQ(countedFrames(c.source), 0) << c.name;
        EXPECT_GT(faulttest::decodedSoundSeconds(c.source), 0.0) << c.name;
        const std::string dir = MediaFixtures::freshDir("undecodable-video");
        // Before: the copy of the QuickTime wrote its sound alone with success. A failed job's progress is not left
        // where it stopped (before: 99, the whole file read).
        for (const std::string& output : {dir + "/" + c.copy, dir + "/converted.mp4"}) {
            enginetest::Job job;
            ASSERT_GT(apiMediaConvertSetInputMedia(job.h, c.source.c_str()), 0) << c.name;
            ASSERT_GT(apiMediaConvertSetOutputPath(job.h, output.c_str()), 0) << c.name;
            EXPECT_EQ(apiMediaConvertStart(job.h), AVERROR_INVALIDDATA) << c.name << " into " << output;
            EXPECT_EQ(apiMediaConvertGetProgress(job.h), 0) << c.name << " into " << output;
        }
        // Before: joined before an intact clip, 100 and 2092 black pictures under their sound.
        jointest::Join join;
        const bool added = join.add(c.source) != nullptr;
        EXPECT_FALSE(added) << c.name;
        if (added) {
            EXPECT_NE(join.add(MediaFixtures::mp4()), nullptr);
            EXPECT_GT(apiMediaJoinSetOutputPath(join.h, (dir + "/joined.mp4").c_str()), 0);
            EXPECT_LT(apiMediaJoinStart(join.h), 0) << c.name;
        }
        EXPECT_TRUE(enginetest::filesIn(dir).empty()) << c.name;
    }
}
