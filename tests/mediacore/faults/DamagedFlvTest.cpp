// FLV files whose tags were damaged: what a job keeps is what the ffmpeg program reads from the same damaged file,
// in the undamaged file's times, and nothing made of the damaged bytes. Outputs are read with the ffmpeg program.

#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"
#include "mediacore/FaultTestSupport.h"
#include "mediacore/JoinTestSupport.h"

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

// An FLV whose tags a third and two thirds in were exchanged: each stands among tags of seconds from its own time.
// The ffmpeg program reads every picture (those decoded from the moved ones drawn on the wrong pictures); a copy,
// an encoded convert and joins hold as many, in the file's 8 s. Before, the tags after each moved one followed it:
// the copy stated 13.4 s, the encoded convert's pictures lasted 10.7 s beside 8.0 s of sound, and the joins with the
// intact clip 18.7 s (encoded) and 21.4 s (copied) for 16.
TEST(DamagedFlv, SwappedTagsKeepTheirNeighboursTimes) {
    const std::string source = faulttest::damagedCopy(numberedFlv(), "flv_tags_swapped.flv", [](std::string& bytes) {
        const std::vector<size_t> tags = mediaTags(bytes);
        if (tags.size() < 100)
            return false;
        const size_t first = tags[tags.size() / 3], second = tags[tags.size() * 2 / 3];
        const size_t firstEnd = tags[tags.size() / 3 + 1], secondEnd = tags[tags.size() * 2 / 3 + 1];
        const std::string moved = bytes.substr(second, secondEnd - second) + bytes.substr(firstEnd, second - firstEnd) +
                                  bytes.substr(first, firstEnd - first);
        bytes.replace(first, secondEnd - first, moved);
        return true;
    });
    ASSERT_FALSE(source.empty());
    const std::string dir = MediaFixtures::freshDir("flv-tags-swapped");
    const std::vector<int> theirs = theirCopy(source, dir + "/theirs.flv");
    ASSERT_EQ(theirs.size(), 200u) << PictureNumbers::describe(theirs);

    const std::string copy = dir + "/copy.flv";
    ASSERT_GT(enginetest::convert(source, copy, enginetest::copyBoth), 0);
    EXPECT_EQ(PictureNumbers::read(copy).size(), theirs.size());
    EXPECT_NEAR(ffprobe(copy).duration, 8.0, 0.15);

    const std::string encoded = dir + "/encoded.mp4";
    ASSERT_GT(enginetest::convert(source, encoded), 0);
    EXPECT_EQ(PictureNumbers::read(encoded).size(), theirs.size());
    const FfprobeResult probe = ffprobe(encoded);
    ASSERT_TRUE(probe.firstVideo() && probe.firstAudio());
    EXPECT_NEAR(probe.firstVideo()->duration, 8.0, 0.15);
    EXPECT_NEAR(probe.firstAudio()->duration, 8.0, 0.15);

    for (const bool copied : {false, true}) {
        const std::string joined = dir + (copied ? "/joined_copy.flv" : "/joined.mp4");
        ASSERT_GT(joinedBeforeIntact(source, joined, copied), 0) << copied;
        const std::vector<int> got = PictureNumbers::read(joined);
        EXPECT_EQ(got.size(), theirs.size() + 200) << copied << ": " << PictureNumbers::describe(got);
        EXPECT_NEAR(ffprobe(joined).duration, 16.0, 0.2) << copied;
    }
}
