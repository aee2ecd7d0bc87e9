// ASF files whose data packets were moved or written twice: what a job keeps is what the ffmpeg program reads from
// the same damaged file, each picture once, in the undamaged file's times. Outputs are read with the ffmpeg program.

#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"
#include "mediacore/FaultTestSupport.h"
#include "mediacore/JoinTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using enginetest::convert;

namespace {

// 6 s of numbered WMV pictures (a key picture every second) with WMA sound in ASF.
std::string numberedAsf() {
    return MediaFixtures::make("limited_numbered.wmv", PictureNumbers::videoSource("25", 6) +
                                                           " -f lavfi -i sine=duration=6 -c:v wmv2 -b:v 500k -g 25 "
                                                           "-c:a wmav2");
}

// numberedAsf() with `damage` done, then cut to `kept` of its bytes; empty when the damage found nothing to do.
std::string damagedAsf(const std::string& name, double kept, const std::function<bool(std::string&)>& damage) {
    return faulttest::damagedCopy(numberedAsf(), name, [&](std::string& bytes) {
        if (!damage(bytes))
            return false;
        bytes.resize(static_cast<size_t>(static_cast<double>(bytes.size()) * kept));
        return true;
    });
}

std::string theirCopy(const std::string& source, const std::string& copy) {
    EXPECT_EQ(std::system(("ffmpeg -nostdin -v error -y -i " + MediaFixtures::quote(source) + " -c copy " +
                           MediaFixtures::quote(copy))
                              .c_str()),
              0);
    return copy;
}

// What the header states the streams last: a reader adds the first picture's time (1 s in, where the pictures from
// the first key picture on start) to a file's length.
double statedSeconds(const std::string& path) {
    const FfprobeResult probe = ffprobe(path);
    return probe.firstVideo() ? probe.firstVideo()->duration : 0.0;
}

std::string copied(const std::string& source, const std::string& out, int64_t startUs = 0, int64_t stopUs = 0) {
    EXPECT_GT(convert(source, out,
                      [=](CONVERT_HANDLE h) {
                          if (stopUs > 0)
                              apiMediaConvertSetCutTime(h, startUs, stopUs);
                          enginetest::copyBoth(h);
                      }),
              0)
        << out;
    return out;
}

} // namespace

// An ASF whose first data packet was swapped with one 4 s in, whole or cut short after 60% of its bytes: the
// packets that follow the moved one keep their times and the file starts with them, so a copy, an encoded convert,
// a copied cut and a copied join keep what the ffmpeg program's copy reads. Before, the moved packet's 4 s started
// the file and what followed it lay before the start: the whole file copied as 60 pictures of the 124 the
// program's copy holds (encoded, 49), a cut of 1-3 s held pictures 114-149, a copied join lasted 15.0 s for 12.1, and
// the file cut short was refused ("nothing decodable in the range for the audio"; the program reads 66 pictures).
TEST(DamagedAsf, MovedFirstPacketLeavesTheRestInPlace) {
    const std::string dir = MediaFixtures::freshDir("asf-moved-first");
    for (const double kept : {1.0, 0.6}) {
        const std::string name = "kept" + std::to_string(static_cast<int>(kept * 100));
        const std::string source = damagedAsf("asf_moved_first_" + name + ".wmv", kept, [](std::string& bytes) {
            const size_t count = faulttest::asfPackets(bytes).count;
            return count >= 12 && faulttest::swapAsfPackets(bytes, 0, count * 2 / 3);
        });
        const std::string intact =
            damagedAsf("asf_intact_" + name + ".wmv", kept, [](std::string& bytes) { return !bytes.empty(); });
        ASSERT_FALSE(source.empty() || intact.empty()) << name;
        const std::vector<int> theirs = PictureNumbers::read(theirCopy(source, dir + "/theirs_" + name + ".wmv"));
        ASSERT_GT(theirs.size(), 50u) << name;

        const std::string copy = copied(source, dir + "/copy_" + name + ".wmv");
        std::vector<int> got = PictureNumbers::read(copy);
        EXPECT_EQ(got, theirs) << name << ": " << PictureNumbers::describe(got);
        const double intactSeconds = statedSeconds(copied(intact, dir + "/intact_" + name + ".wmv"));
        EXPECT_NEAR(statedSeconds(copy), intactSeconds, 0.1) << name;

        const std::string encoded = dir + "/encoded_" + name + ".mp4";
        ASSERT_GT(convert(source, encoded), 0) << name;
        got = PictureNumbers::read(encoded);
        EXPECT_EQ(got, theirs) << name << ": " << PictureNumbers::describe(got);

        // The cut's range lies before the moved packet's place: it holds what the intact file's cut holds from the
        // key picture at the range's start (picture 25) on; the intact file's copy starts at an earlier one.
        got = PictureNumbers::read(copied(source, dir + "/cut_" + name + ".wmv", 1'000'000, 3'000'000));
        std::vector<int> intactCut =
            PictureNumbers::read(copied(intact, dir + "/intact_cut_" + name + ".wmv", 1'000'000, 3'000'000));
        std::erase_if(intactCut, [](int n) { return n < 25; });
        ASSERT_GT(intactCut.size(), 40u) << name;
        EXPECT_EQ(got, intactCut) << name << ": " << PictureNumbers::describe(got);

        jointest::Join join;
        ASSERT_NE(join.add(source), nullptr);
        ASSERT_NE(join.add(numberedAsf()), nullptr);
        ASSERT_GT(apiMediaJoinSetVideoCodec(join.h, "copy"), 0);
        ASSERT_GT(apiMediaJoinSetAudioCodec(join.h, "copy"), 0);
        const std::string joined = dir + "/joined_" + name + ".wmv";
        ASSERT_GT(apiMediaJoinSetOutputPath(join.h, joined.c_str()), 0);
        ASSERT_GT(faulttest::joinGuarded(join.h), 0) << name;
        std::vector<int> expected = theirs;
        for (int n = 0; n < 150; ++n)
            expected.push_back(n);
        got = PictureNumbers::read(joined);
        EXPECT_EQ(got, expected) << name << ": " << PictureNumbers::describe(got);
        EXPECT_NEAR(statedSeconds(joined), intactSeconds + statedSeconds(numberedAsf()), 0.2) << name;
    }
}

namespace {

// Whether any time stands twice among `times`.
bool anyTwice(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return std::adjacent_find(times.begin(), times.end()) != times.end();
}

// Each number once, where it first stands.
std::vector<int> firstOfEach(const std::vector<int>& numbers) {
    std::vector<int> once;
    for (int n : numbers)
        if (std::find(once.begin(), once.end(), n) == once.end())
            once.push_back(n);
    return once;
}

} // namespace

// An ASF one of whose data packets was written twice, as one packet more or over the packet after it: the ffmpeg
// program's copy holds that packet's pictures and sound twice; a copy, an encoded convert and a copied join hold
// each once. Where the packet took the next one's place, the pictures that packet held are lost and those after
// them, drawn on the lost ones, decode as what the program decodes. Before, the pictures were written twice: as
// one packet more, the copy held 0-78 78-148 (the encode and the program 0-78 76-148) and the copied join 302
// pictures for 299; over the next packet, every job held pictures 76-78 twice and their sound.
TEST(DamagedAsf, PacketWrittenTwiceIsReadOnce) {
    const std::string dir = MediaFixtures::freshDir("asf-packet-twice");
    const std::string intactEncoded = dir + "/intact_encoded.mp4";
    ASSERT_GT(convert(numberedAsf(), intactEncoded), 0);
    const struct {
        const char* name;
        bool over; // written over the next packet, else as one packet more
    } cases[] = {{"more", false}, {"over", true}};
    for (const auto& c : cases) {
        const std::string source =
            damagedAsf(std::string("asf_packet_twice_") + c.name + ".wmv", 1.0, [&c](std::string& bytes) {
                const faulttest::AsfPackets packets = faulttest::asfPackets(bytes);
                if (packets.count < 12)
                    return false;
                const std::string twice = bytes.substr(packets.at(packets.count / 2), packets.size);
                const size_t next = packets.at(packets.count / 2 + 1);
                if (c.over)
                    bytes.replace(next, packets.size, twice);
                else
                    bytes.insert(next, twice);
                return true;
            });
        ASSERT_FALSE(source.empty()) << c.name;
        const std::string theirs = theirCopy(source, dir + "/theirs_" + c.name + ".wmv");
        ASSERT_TRUE(anyTwice(ffprobePacketTimes(source, "v:0"))) << c.name << ": the damage doubled nothing";

        const std::string copy = copied(source, dir + "/copy_" + c.name + ".wmv");
        EXPECT_FALSE(anyTwice(ffprobePacketTimes(copy, "v:0"))) << c.name;
        EXPECT_FALSE(anyTwice(ffprobePacketTimes(copy, "a:0"))) << c.name;
        EXPECT_LT(faulttest::decodedSoundSeconds(copy), faulttest::decodedSoundSeconds(numberedAsf()) + 0.02) << c.name;
        const std::vector<int> kept = PictureNumbers::read(copy);
        if (!c.over) {
            EXPECT_EQ(kept, firstOfEach(PictureNumbers::read(theirs)))
                << c.name << ": " << PictureNumbers::describe(kept);
        }

        const std::string encoded = dir + "/encoded_" + c.name + ".mp4";
        ASSERT_GT(convert(source, encoded), 0) << c.name;
        std::vector<int> got = PictureNumbers::read(encoded);
        EXPECT_EQ(got, kept) << c.name << ": " << PictureNumbers::describe(got);
        // Within an AAC frame of 23 ms (where the lost packet's sound is filled), less than one WMA packet's 46 ms.
        EXPECT_LT(faulttest::decodedSoundSeconds(encoded), faulttest::decodedSoundSeconds(intactEncoded) + 0.035)
            << c.name;

        jointest::Join join;
        ASSERT_NE(join.add(source), nullptr);
        ASSERT_NE(join.add(numberedAsf()), nullptr);
        ASSERT_GT(apiMediaJoinSetVideoCodec(join.h, "copy"), 0);
        ASSERT_GT(apiMediaJoinSetAudioCodec(join.h, "copy"), 0);
        const std::string joined = dir + "/joined_" + c.name + ".wmv";
        ASSERT_GT(apiMediaJoinSetOutputPath(join.h, joined.c_str()), 0);
        ASSERT_GT(faulttest::joinGuarded(join.h), 0) << c.name;
        std::vector<int> expected = kept;
        for (int n = 0; n < 150; ++n)
            expected.push_back(n);
        got = PictureNumbers::read(joined);
        EXPECT_EQ(got, expected) << c.name << ": " << PictureNumbers::describe(got);
    }
}
