// A join of clips of different colour kinds brings each clip into the output's colours: a standard clip into an
// HDR output, an HDR clip tone-mapped into a standard one; the output states a mastering display only when HDR.
#include "libMediaCore.h"
#include "mediacore/JoinTestSupport.h"

#include "support/HdrClips.h"
#include "support/LibraryProbe.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {
const std::string kMasteringData = "Mastering display metadata";

// Joins `first` and `second` whole, keeping the first one's codec, into `name`; the output's path, "" on failure.
std::string joinKeepingOriginal(const std::string& first, const std::string& second, const std::string& name) {
    const std::string output = MediaFixtures::freshDir("hdr-join") + "/" + name;
    jointest::Join join;
    if (!join.add(first) || !join.add(second) || apiMediaJoinSetOutputPath(join.h, output.c_str()) <= 0 ||
        apiMediaJoinStart(join.h) < 0)
        return {};
    return output;
}

// The PQ code (10-bit, limited range) of a standard picture's 8-bit limited-range luma shown on a BT.1886 display
// whose white is 203 cd/m2, the level HDR productions give standard white.
double pqCodeOfStandard(int luma) {
    const double light = std::pow((luma - 16) / 219.0, 2.4) * 203 / 10000;
    const double m1 = 0.1593017578125, m2 = 78.84375, c1 = 0.8359375, c2 = 18.8515625, c3 = 18.6875;
    const double p = std::pow(light, m1);
    return 64 + 876 * std::pow((c1 + c2 * p) / (1 + c3 * p), m2);
}
} // namespace

// Before: the HDR clip first, its codec kept: the standard clip's code values were written unchanged into the PQ
// output (its 180 grey read 720, where PQ places that grey at 510), and the mastering display was lost.
TEST(HdrJoin, StandardClipIsBroughtIntoTheHdrOutput) {
    const std::string pq = HdrClips::pq(), standard = HdrClips::standard();
    ASSERT_FALSE(pq.empty());
    ASSERT_FALSE(standard.empty());
    const std::string output = joinKeepingOriginal(pq, standard, "pq-then-standard.mkv");
    ASSERT_FALSE(output.empty());
    const LibraryProbe::Colours colours = LibraryProbe::colours(output);
    ASSERT_TRUE(colours.ok);
    EXPECT_EQ(colours.pixelFormat, "yuv420p10le");
    EXPECT_EQ(colours.transfer, "smpte2084");
    EXPECT_EQ(colours.primaries, "bt2020");
    EXPECT_TRUE(colours.has(colours.streamSideData, kMasteringData));
    EXPECT_TRUE(colours.has(colours.frameSideData, kMasteringData));

    const int perClip = HdrClips::kRate * HdrClips::kSeconds;
    const auto [sourceDim, sourceBright] = HdrClips::levels(pq, "gray10le", perClip / 2);
    const auto [hdrDim, hdrBright] = HdrClips::levels(output, "gray10le", perClip / 2);
    EXPECT_NEAR(hdrDim, sourceDim, 8);
    EXPECT_NEAR(hdrBright, sourceBright, 8);
    const auto [dim, bright] = HdrClips::levels(output, "gray10le", perClip + perClip / 2);
    SCOPED_TRACE("standard clip in the PQ output: " + std::to_string(dim) + ", " + std::to_string(bright));
    EXPECT_NEAR(dim, HdrClips::fullRange10(pqCodeOfStandard(HdrClips::kStandardDim)), 10);
    EXPECT_NEAR(bright, HdrClips::fullRange10(pqCodeOfStandard(HdrClips::kStandardBright)), 10);
}

// The standard clip first: the HDR clip is tone-mapped into the standard output, which states no mastering display.
TEST(HdrJoin, HdrClipIsToneMappedIntoTheStandardOutput) {
    const std::string pq = HdrClips::pq(), standard = HdrClips::standard();
    ASSERT_FALSE(pq.empty());
    ASSERT_FALSE(standard.empty());
    const std::string output = joinKeepingOriginal(standard, pq, "standard-then-pq.mp4");
    ASSERT_FALSE(output.empty());
    const LibraryProbe::Colours colours = LibraryProbe::colours(output);
    ASSERT_TRUE(colours.ok);
    EXPECT_EQ(colours.pixelFormat, "yuv420p");
    EXPECT_FALSE(colours.has(colours.streamSideData, kMasteringData));
    EXPECT_FALSE(colours.has(colours.frameSideData, kMasteringData));

    const int perClip = HdrClips::kRate * HdrClips::kSeconds;
    const auto [standardDim, standardBright] = HdrClips::levels(standard, "gray", perClip / 2);
    const auto [firstDim, firstBright] = HdrClips::levels(output, "gray", perClip / 2);
    EXPECT_NEAR(firstDim, standardDim, 4);
    EXPECT_NEAR(firstBright, standardBright, 4);
    const auto [rawDim, rawBright] = HdrClips::levels(pq, "gray", perClip / 2);
    const auto [dim, bright] = HdrClips::levels(output, "gray", perClip + perClip / 2);
    SCOPED_TRACE("PQ clip read as standard " + std::to_string(rawDim) + ", " + std::to_string(rawBright) +
                 "; in the output " + std::to_string(dim) + ", " + std::to_string(bright));
    EXPECT_GT(dim, rawDim + 40);
    EXPECT_GT(bright, dim + 20);
}
