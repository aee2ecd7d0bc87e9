// A clip cut short to its first few kilobytes, joined (encoded) before an intact one: the join holds what the ffmpeg
// program reads from the cut clip, then every picture of the intact one. Outputs are read with the ffmpeg program.

#include "libMediaCore.h"
#include "mediacore/FaultTestSupport.h"
#include "mediacore/JoinTestSupport.h"

#include "support/MediaFixtures.h"
#include "support/NumberedClips.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// An ASF of large noisy pictures cut to its first 4 KB (a picture cut short) keeps the rate its header states for
// its sound, which took nearly all the few bytes left: the join's pictures were given a rate no picture can be
// drawn with, and the intact clip's first 10 pictures were lost in grey ones. The pictures' own bytes give
// their rate now.
TEST(CutShortJoin, AsfCutToItsFirstKilobytesLeavesTheNextClipWhole) {
    const std::string clean = MediaFixtures::make(
        "cut_short_numbered.wmv", NumberedClips::videoThen("scale=768:384,noise=alls=20:allf=t", "25", 3) +
                                      " -f lavfi -i sine=duration=3 -c:v wmv2 -b:v 3M -g 25 -c:a wmav2");
    const std::string cut = faulttest::damagedCopy(clean, "cut_short_4k.wmv", [](std::string& bytes) {
        const bool longer = bytes.size() > 4096;
        bytes.resize(4096);
        return longer;
    });
    ASSERT_FALSE(cut.empty());
    const size_t fromCut = PictureNumbers::read(cut).size();
    ASSERT_LT(fromCut, 5u);
    const std::string joined = MediaFixtures::freshDir("cut-short-join") + "/joined.mp4";
    jointest::Join join;
    ASSERT_NE(join.add(cut), nullptr);
    ASSERT_NE(join.add(NumberedClips::startAtZero(), 0, 1), nullptr);
    ASSERT_GT(apiMediaJoinSetOutputPath(join.h, joined.c_str()), 0);
    ASSERT_GT(faulttest::joinGuarded(join.h), 0);
    const std::vector<int> got = PictureNumbers::read(joined);
    ASSERT_GE(got.size(), fromCut) << PictureNumbers::describe(got);
    const std::vector<int> intact(got.begin() + static_cast<std::ptrdiff_t>(fromCut), got.end());
    EXPECT_EQ(intact, PictureNumbers::range(0, 24)) << PictureNumbers::describe(got);
}
