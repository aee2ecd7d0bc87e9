// Clips whose first pictures are not key pictures (a transport or program stream cut inside a group of pictures, a
// first key picture damaged or gone), joined by encoding before and after an intact clip: the join holds what the
// ffmpeg program decodes from the clip alone, as an encoded convert of the clip does, and every picture of the
// intact one. Outputs are read with the ffmpeg program.

#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"
#include "mediacore/FaultTestSupport.h"
#include "mediacore/JoinTestSupport.h"

#include "support/MediaFixtures.h"
#include "support/NumberedClips.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr size_t kTsPacket = 188;
constexpr size_t kPsPack = 2048;

std::string numbered(const std::string& name, const std::string& codecs) {
    return MediaFixtures::make(name, PictureNumbers::videoSource("25", 4) + NumberedClips::sound() + codecs);
}

// The stream's first `head` units of `unit` bytes (a transport stream's tables: service, program association and
// program map), then its units from a third of the way in on.
bool cutInsideAGroup(std::string& bytes, size_t unit, size_t head) {
    const size_t from = bytes.size() / unit / 3 * unit;
    if (from <= head * unit)
        return false;
    bytes.erase(head * unit, from - head * unit);
    return true;
}

// `count` bytes of the first picture that starts with `startCode`, from `skip` bytes after it, overwritten.
bool damageFirstPicture(std::string& bytes, const std::string& startCode, size_t skip, size_t count) {
    const size_t at = bytes.find(startCode);
    if (at == std::string::npos || at + skip + count > bytes.size())
        return false;
    bytes.replace(at + skip, count, std::string(count, '\x55'));
    return true;
}

struct Clip {
    const char* name;
    std::string (*make)();
};

const Clip kClips[] = {
    {"H.264 in a transport stream cut inside a group",
     [] {
         return faulttest::damagedCopy(numbered("midgroup_h264.ts", "-c:v libx264 -preset ultrafast -g 25 -bf 2 "
                                                                    "-c:a mp2 -f mpegts"),
                                       "midgroup_h264_cut.ts",
                                       [](std::string& bytes) { return cutInsideAGroup(bytes, kTsPacket, 3); });
     }},
    {"MPEG-2 in a transport stream cut inside a group",
     [] {
         return faulttest::damagedCopy(numbered("midgroup_mpeg2.ts", "-c:v mpeg2video -g 25 -bf 2 -c:a mp2 -f mpegts"),
                                       "midgroup_mpeg2_cut.ts",
                                       [](std::string& bytes) { return cutInsideAGroup(bytes, kTsPacket, 3); });
     }},
    {"MPEG-2 in a program stream cut inside a group",
     [] {
         return faulttest::damagedCopy(numbered("midgroup_mpeg2.mpg", "-c:v mpeg2video -g 25 -bf 2 -c:a mp2 -f mpeg"),
                                       "midgroup_mpeg2_cut.mpg",
                                       [](std::string& bytes) { return cutInsideAGroup(bytes, kPsPack, 0); });
     }},
    {"MPEG-4 Part 2 in a transport stream cut inside a group",
     [] {
         return faulttest::damagedCopy(numbered("midgroup_mpeg4.ts", "-c:v mpeg4 -g 25 -bf 2 -c:a mp2 -f mpegts"),
                                       "midgroup_mpeg4_cut.ts",
                                       [](std::string& bytes) { return cutInsideAGroup(bytes, kTsPacket, 3); });
     }},
    {"MPEG-4 Part 2 in AVI, its first key picture damaged",
     [] {
         return faulttest::damagedCopy(
             numbered("midgroup_mpeg4.avi", "-c:v mpeg4 -g 25 -c:a libmp3lame"), "midgroup_mpeg4_badkey.avi",
             [](std::string& bytes) { return damageFirstPicture(bytes, std::string("\0\0\1\xb6", 4), 8, 200); });
     }},
    {"WMV2 in ASF without its first data packet",
     [] {
         return faulttest::damagedCopy(numbered("midgroup_wmv2.wmv", "-c:v wmv2 -g 25 -c:a wmav2"),
                                       "midgroup_wmv2_nofirst.wmv", [](std::string& bytes) {
                                           const faulttest::AsfPackets packets = faulttest::asfPackets(bytes);
                                           if (packets.count < 4)
                                               return false;
                                           bytes.erase(packets.at(0), packets.size);
                                           return true;
                                       });
     }},
    {"VP8 in WebM, its first key picture damaged",
     [] {
         // A key frame's start code follows its 3-byte tag; the tag and the picture's size after it are overwritten.
         return faulttest::damagedCopy(numbered("midgroup_vp8.webm", "-c:v libvpx -deadline good -cpu-used 5 "
                                                                     "-threads 1 -g 25 -c:a libvorbis"),
                                       "midgroup_vp8_badkey.webm", [](std::string& bytes) {
                                           const size_t at = bytes.find("\x9d\x01\x2a");
                                           if (at == std::string::npos || at < 3)
                                               return false;
                                           bytes.replace(at - 3, 10, std::string(10, '\0'));
                                           return true;
                                       });
     }},
};

std::vector<int> joined(const std::vector<std::string>& clips, const std::string& output) {
    jointest::Join join;
    for (const std::string& clip : clips)
        EXPECT_NE(join.add(clip), nullptr) << clip;
    EXPECT_GT(apiMediaJoinSetOutputPath(join.h, output.c_str()), 0);
    EXPECT_GT(faulttest::joinGuarded(join.h), 0) << output;
    return PictureNumbers::read(output);
}

std::vector<int> readable(const std::vector<int>& numbers) {
    std::vector<int> kept;
    std::copy_if(numbers.begin(), numbers.end(), std::back_inserter(kept), [](int n) { return n >= 0; });
    return kept;
}

// `got` holds the program's readable pictures of the clip, in their order, and no more unreadable ones than it gives.
void expectProgramsPictures(const std::vector<int>& got, const std::vector<int>& theirs) {
    EXPECT_EQ(PictureNumbers::describe(readable(got)), PictureNumbers::describe(readable(theirs)))
        << PictureNumbers::describe(got);
    EXPECT_LE(got.size() - readable(got).size(), theirs.size() - readable(theirs).size())
        << PictureNumbers::describe(got);
}

} // namespace

// The clip's pictures in each job are those the ffmpeg program reads from it; the pictures its decoder predicts from
// a grey picture of its own before the first key picture (MPEG-4 Part 2, WMV2) are left out, as they show nothing of
// the source. Before, the MPEG-4 transport stream's decoder gave its first picture early and again in its place, and
// every picture after followed it three pictures late: its encoded convert put them 0.11 s after their sound, and a
// join lost its last three pictures, 97-99, past the clip's end; the WMV2 clip's join held 22 grey pictures that its
// convert left out.
TEST(MidGroupJoin, HoldsWhatTheProgramDecodesAndTheNextClipWhole) {
    const std::string intact = NumberedClips::startAtZero();
    const std::vector<int> whole = PictureNumbers::range(0, 99);
    ASSERT_EQ(PictureNumbers::read(intact), whole);
    const std::string dir = MediaFixtures::freshDir("mid-group-join");
    int index = 0;
    for (const Clip& clip : kClips) {
        SCOPED_TRACE(clip.name);
        const std::string source = clip.make();
        ASSERT_FALSE(source.empty());
        const std::vector<int> theirs = PictureNumbers::read(source);
        // The clip starts inside a group: some pictures are lost, the rest read.
        ASSERT_GT(readable(theirs).size(), 20u) << PictureNumbers::describe(theirs);
        ASSERT_LT(readable(theirs).size(), whole.size()) << PictureNumbers::describe(theirs);
        const std::string stem = dir + "/" + std::to_string(index++);
        const std::string converted = stem + "-convert.mp4";
        ASSERT_GT(enginetest::convert(source, converted), 0);
        expectProgramsPictures(PictureNumbers::read(converted), theirs);
        for (const bool first : {true, false}) {
            SCOPED_TRACE(first ? "joined first" : "joined second");
            const std::vector<int> got = joined(first ? std::vector{source, intact} : std::vector{intact, source},
                                                stem + (first ? "-first.mp4" : "-second.mp4"));
            ASSERT_GE(got.size(), whole.size()) << PictureNumbers::describe(got);
            const auto split = first ? got.end() - static_cast<std::ptrdiff_t>(whole.size())
                                     : got.begin() + static_cast<std::ptrdiff_t>(whole.size());
            const std::vector<int> before(got.begin(), split), after(split, got.end());
            EXPECT_EQ(PictureNumbers::describe(first ? after : before), PictureNumbers::describe(whole));
            expectProgramsPictures(first ? before : after, theirs);
        }
    }
}
