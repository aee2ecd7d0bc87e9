// HDR pictures (PQ and HLG) encoded again: kept HDR, with their depth, colour tags, mastering display and light
// level, in codecs that hold 10-bit HDR; tone-mapped to BT.709 and tagged so in the others, as the preview shows them.
#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"

#include "support/Ffprobe.h"
#include "support/HdrClips.h"
#include "support/LibraryProbe.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using enginetest::convert;

namespace hdrcolours {
const std::string kMastering = "Mastering display metadata";
const std::string kLightLevel = "Content light level metadata";

std::string describe(const LibraryProbe::Colours& c) {
    return c.pixelFormat + " " + c.range + " " + c.transfer + "/" + c.primaries + "/" + c.matrix;
}

struct EncodeCase {
    const char* output; // its extension the container
    const char* codec;  // "" keeps the source's
    std::function<void(CONVERT_HANDLE)> edit;
    const char* matrix = "bt709"; // tone-mapped: the matrix the output states
};

void noEdit(CONVERT_HANDLE) {}
void cutMiddle(CONVERT_HANDLE h) {
    EXPECT_GT(apiMediaConvertSetCutTime(h, 400'000, 1'600'000), 0);
}
// As the splitter cuts its pieces by size.
void limitSize(CONVERT_HANDLE h) {
    EXPECT_GT(apiMediaConvertSetLimitFileSize(h, 40'000), 0);
    EXPECT_GT(apiMediaConvertSetCutTime(h, 400'000, 2'000'000), 0);
}
void cropAndTurn(CONVERT_HANDLE h) {
    EXPECT_GT(apiMediaConvertSetCropSize(h, RECT{16, 8, 16, 8}), 0);
    EXPECT_GT(apiMediaConvertSetRotateAngle(h, 90), 0);
}

std::string encode(const std::string& source, const EncodeCase& c, const std::string& folder) {
    const std::string output = MediaFixtures::freshDir(folder) + "/" + c.output;
    const int rc = convert(source, output, [&](CONVERT_HANDLE h) {
        if (*c.codec) {
            EXPECT_GT(apiMediaConvertSetVcodec(h, c.codec), 0);
        }
        c.edit(h);
    });
    EXPECT_GT(rc, 0) << c.output;
    return rc > 0 ? output : std::string();
}
} // namespace hdrcolours

using namespace hdrcolours;

// Before: every encode into an 8-bit codec stored the PQ code values untagged, read as standard pictures: the
// 100 cd/m2 patch showed as 129 of 255 (the code value's grey), as an untagged decode shows it.
TEST(HdrColours, EightBitCodecsGetTheHdrPictureToneMappedAndTaggedStandard) {
    struct Source {
        const char* name;
        std::string path;
    };
    const Source sources[] = {{"PQ", HdrClips::pq()}, {"HLG", HdrClips::hlg()}};
    // Containers that state the colours (AVI states none); JPEG's pictures take BT.601's matrix.
    const EncodeCase cases[] = {
        {"h264-cut.mp4", "H264", cutMiddle}, {"h264-cut.mkv", "H264", cutMiddle},       {"mpeg4.mkv", "MPEG4", noEdit},
        {"vp8.webm", "VP8", noEdit},         {"mjpeg.mkv", "MJPEG", noEdit, "bt470bg"},
    };
    for (const Source& source : sources) {
        ASSERT_FALSE(source.path.empty());
        // The code values as a standard picture shows them: what the encodes wrote before.
        const auto [rawDim, rawBright] = HdrClips::levels(source.path);
        for (const EncodeCase& c : cases) {
            SCOPED_TRACE(std::string(source.name) + " into " + c.output);
            const std::string output = encode(source.path, c, "hdr-standard");
            ASSERT_FALSE(output.empty());
            const LibraryProbe::Colours colours = LibraryProbe::colours(output);
            ASSERT_TRUE(colours.ok);
            SCOPED_TRACE(describe(colours));
            EXPECT_EQ(colours.transfer, "bt709");
            EXPECT_EQ(colours.primaries, "bt709");
            EXPECT_EQ(colours.matrix, c.matrix);
            EXPECT_EQ(colours.pixelFormat.find("10"), std::string::npos);
            EXPECT_FALSE(colours.has(colours.streamSideData, kMastering));
            EXPECT_FALSE(colours.has(colours.frameSideData, kMastering));
            const auto [dim, bright] = HdrClips::levels(output);
            SCOPED_TRACE("code values read as standard " + std::to_string(rawDim) + ", " + std::to_string(rawBright) +
                         "; written " + std::to_string(dim) + ", " + std::to_string(bright));
            // A 100 cd/m2 grey (HLG's 50 %) stays a light grey, brighter than its code value read as standard, and
            // brighter light stays brighter.
            EXPECT_GT(dim, rawDim + 40);
            EXPECT_GT(bright, dim + 20);
        }
    }
}

// Before: the named HEVC encode with a crop and a turn wrote 8-bit untagged pictures, and Keep Original's cut kept
// the tags but not the mastering display and light level.
TEST(HdrColours, TenBitCodecsKeepTheHdrPictureItsTagsAndMasteringData) {
    const std::string source = HdrClips::pq();
    ASSERT_FALSE(source.empty());
    const auto [sourceDim, sourceBright] = HdrClips::levels(source, "gray10le");
    const EncodeCase cases[] = {
        {"hevc-crop-turn.mkv", "HEVC", cropAndTurn},
        {"keep-original-cut.mkv", "", cutMiddle},
        {"size-piece.mkv", "", limitSize},
        {"hevc.mp4", "HEVC", noEdit},
        {"vp9.webm", "VP9", noEdit},
        {"av1.mkv", "AV1", noEdit},
        {"prores.mov", "ProRes", noEdit},
        {"ffv1.mkv", "ffv1", noEdit},
        {"dnxhd.mov", "DNxHD", noEdit},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.output);
        const std::string output = encode(source, c, "hdr-kept");
        ASSERT_FALSE(output.empty());
        const LibraryProbe::Colours colours = LibraryProbe::colours(output);
        ASSERT_TRUE(colours.ok);
        SCOPED_TRACE(describe(colours));
        EXPECT_NE(colours.pixelFormat.find("p1"), std::string::npos); // yuv420p10le, yuv422p10le...
        EXPECT_EQ(colours.transfer, "smpte2084");
        EXPECT_EQ(colours.primaries, "bt2020");
        EXPECT_EQ(colours.matrix, "bt2020nc");
        // A copy keeps what the source states, beside its pictures only; an encode states it for the stream too,
        // and beside the pictures where the codec carries it.
        const std::string codec = c.codec;
        const bool encoded = !codec.empty() || std::string(c.output).rfind("size", 0) == 0;
        if (encoded) {
            EXPECT_TRUE(colours.has(colours.streamSideData, kMastering));
            EXPECT_TRUE(colours.has(colours.streamSideData, kLightLevel));
        }
        if (codec.empty() || codec == "HEVC" || codec == "AV1") {
            EXPECT_TRUE(colours.has(colours.frameSideData, kMastering));
            EXPECT_TRUE(colours.has(colours.frameSideData, kLightLevel));
        }
        const auto [dim, bright] = HdrClips::levels(output, "gray10le");
        EXPECT_NEAR(dim, sourceDim, 8);
        EXPECT_NEAR(bright, sourceBright, 8);
    }
}

// Before: the engine's still frames (thumbnails) showed the PQ code values as standard ones (129 of 255 for the
// 100 cd/m2 patch), the same picture as the washed-out export. Now both show the tone-mapped picture.
TEST(HdrColours, StillFramesShowWhatTheEightBitEncodeWrites) {
    for (const std::string& source : {HdrClips::pq(), HdrClips::hlg()}) {
        ASSERT_FALSE(source.empty());
        SCOPED_TRACE(source);
        const EncodeCase c{"h264.mp4", "H264", noEdit};
        const std::string output = encode(source, c, "hdr-still");
        ASSERT_FALSE(output.empty());
        std::vector<uint8_t> shown(size_t(HdrClips::kWidth) * HdrClips::kHeight * 4);
        MEDIA_HANDLE media = MediaOpen(source.c_str());
        ASSERT_NE(media, nullptr);
        const int rc = MediaSnapshot(media, 1'000'000, HdrClips::kWidth, HdrClips::kHeight, shown.data(), 0);
        MediaClose(media);
        ASSERT_GT(rc, 0);
        int width = 0, height = 0;
        const std::vector<unsigned char> written = ffmpegFrameRgb(output, 1.0, &width, &height);
        ASSERT_EQ(width, HdrClips::kWidth);
        ASSERT_EQ(height, HdrClips::kHeight);
        const auto [rawDim, rawBright] = HdrClips::levels(source);
        for (int which = 0; which < 2; ++which) {
            const double still = HdrClips::patch(shown.data(), 4, which);
            const double encoded = HdrClips::patch(written.data(), 3, which);
            SCOPED_TRACE("patch " + std::to_string(which) + ": still " + std::to_string(still) + ", written " +
                         std::to_string(encoded) + ", code values " + std::to_string(which ? rawBright : rawDim));
            EXPECT_NEAR(still, encoded, 6);
            EXPECT_GT(still, (which ? rawBright : rawDim) + 20);
        }
    }
}

// HLG as PQ: kept HLG where the codec holds 10-bit HDR (before: the named HEVC encode wrote 8-bit untagged pictures).
TEST(HdrColours, TenBitCodecsKeepAnHlgPictureHlg) {
    const std::string source = HdrClips::hlg();
    ASSERT_FALSE(source.empty());
    const auto [sourceDim, sourceBright] = HdrClips::levels(source, "gray10le");
    const EncodeCase cases[] = {{"hevc-crop-turn.mkv", "HEVC", cropAndTurn}, {"vp9.webm", "VP9", noEdit}};
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.output);
        const std::string output = encode(source, c, "hlg-kept");
        ASSERT_FALSE(output.empty());
        const LibraryProbe::Colours colours = LibraryProbe::colours(output);
        ASSERT_TRUE(colours.ok);
        SCOPED_TRACE(describe(colours));
        EXPECT_EQ(colours.pixelFormat, "yuv420p10le");
        EXPECT_EQ(colours.transfer, "arib-std-b67");
        EXPECT_EQ(colours.primaries, "bt2020");
        EXPECT_EQ(colours.matrix, "bt2020nc");
        const auto [dim, bright] = HdrClips::levels(output, "gray10le");
        EXPECT_NEAR(dim, sourceDim, 8);
        EXPECT_NEAR(bright, sourceBright, 8);
    }
}
