// FLV files whose tags were damaged: what a job keeps is what the ffmpeg program reads from the same damaged file,
// in the undamaged file's times, and nothing made of the damaged bytes. Outputs are read with the ffmpeg program.

#include "EngineTestSupport.h"
#include "FaultTestSupport.h"
#include "JoinTestSupport.h"
#include "libMediaCore.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr double kFrame = 0.04;

// 8 s of 200 numbered Sorenson pictures (a key picture every second) with MP3 sound in FLV.
std::string numberedFlv() {
    return MediaFixtures::make("flv_numbered_sorenson.flv", PictureNumbers::videoSource("25", 8) +
                                                                " -f lavfi -i sine=duration=8 -c:v flv1 -b:v 500k "
                                                                "-g 25 -c:a libmp3lame -ar 44100");
}

// Where the audio and video tags of the FLV file `bytes` start: after the header (9 bytes) and the first
// previous-tag size (4), each tag is its type, data size (3), timestamp (4), stream id (3), data, and its size (4).
std::vector<size_t> mediaTags(const std::string& bytes) {
    std::vector<size_t> tags;
    for (size_t at = 13; at + 11 <= bytes.size();) {
        const auto byte = [&](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(bytes[at + i])); };
        if (byte(0) == 8 || byte(0) == 9)
            tags.push_back(at);
        at += 11 + ((byte(1) << 16) | (byte(2) << 8) | byte(3)) + 4;
    }
    return tags;
}

std::vector<int> theirCopy(const std::string& source, const std::string& copy) {
    EXPECT_EQ(std::system(("ffmpeg -nostdin -v error -y -i " + MediaFixtures::quote(source) + " -c copy " +
                           MediaFixtures::quote(copy) + " 2>/dev/null")
                              .c_str()),
              0);
    return PictureNumbers::read(copy);
}

// `source` joined before numberedFlv(), copied or encoded, into `joined`; Start's result.
int joinedBeforeIntact(const std::string& source, const std::string& joined, bool copy) {
    jointest::Join join;
    EXPECT_NE(join.add(source), nullptr);
    EXPECT_NE(join.add(numberedFlv()), nullptr);
    if (copy) {
        EXPECT_GT(apiMediaJoinSetVideoCodec(join.h, "copy"), 0);
        EXPECT_GT(apiMediaJoinSetAudioCodec(join.h, "copy"), 0);
    }
    EXPECT_GT(apiMediaJoinSetOutputPath(join.h, joined.c_str()), 0);
    return faulttest::joinGuarded(join.h);
}

} // namespace

// An FLV whose middle tag states a data size of 0xFFFFFF: its reader takes the rest of the file as that tag, and
// the ffmpeg program reads the pictures and sound before it. A copy, an encoded convert and joins hold those and
// last as long; before, the sound parsed out of the swallowed tags (the pictures and sound after it, read as MP3)
// was kept: the copy of 4 s of pictures stated 9.07 s, the joins with the intact clip lasted 17.1 s for 12.
TEST(DamagedFlv, TagSizeThatSwallowsTheRestKeepsWhatIsBeforeIt) {
    const std::string source = faulttest::damagedCopy(numberedFlv(), "flv_tag_size_ffffff.flv", [](std::string& bytes) {
        const std::vector<size_t> tags = mediaTags(bytes);
        if (tags.size() < 100)
            return false;
        bytes.replace(tags[tags.size() / 2] + 1, 3, "\xff\xff\xff");
        return true;
    });
    ASSERT_FALSE(source.empty());
    const std::string dir = MediaFixtures::freshDir("flv-tag-size");
    const std::vector<int> theirs = theirCopy(source, dir + "/theirs.flv");
    ASSERT_GT(theirs.size(), 50u);
    ASSERT_LT(theirs.size(), 190u) << "the damage took no picture";
    const double seconds = static_cast<double>(theirs.size()) * kFrame;

    const std::string copy = dir + "/copy.flv";
    ASSERT_GT(enginetest::convert(source, copy, enginetest::copyBoth), 0);
    std::vector<int> got = PictureNumbers::read(copy);
    EXPECT_EQ(got, theirs) << PictureNumbers::describe(got);
    EXPECT_NEAR(ffprobe(copy).duration, seconds, 0.15);

    const std::string encoded = dir + "/encoded.mp4";
    ASSERT_GT(enginetest::convert(source, encoded), 0);
    got = PictureNumbers::read(encoded);
    EXPECT_EQ(got, theirs) << PictureNumbers::describe(got);
    EXPECT_NEAR(ffprobe(encoded).duration, seconds, 0.15);

    std::vector<int> expected = theirs;
    for (int n = 0; n < 200; ++n)
        expected.push_back(n);
    for (const bool copied : {false, true}) {
        const std::string joined = dir + (copied ? "/joined_copy.flv" : "/joined.mp4");
        ASSERT_GT(joinedBeforeIntact(source, joined, copied), 0) << copied;
        got = PictureNumbers::read(joined);
        EXPECT_EQ(got, expected) << copied << ": " << PictureNumbers::describe(got);
        EXPECT_NEAR(ffprobe(joined).duration, seconds + 8.0, 0.2) << copied;
    }
}
