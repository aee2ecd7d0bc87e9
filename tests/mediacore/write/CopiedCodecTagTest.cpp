// A copy keeps its source's codec tag: ProRes 4444 with alpha (ap4h) and ProRes 422 HQ (apch) are one codec to
// FFmpeg, and a reader takes the tag's word for the pictures' depth and alpha.
#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"
#include "mediacore/JoinTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using enginetest::convert;
using enginetest::copyBoth;

namespace {
std::string videoEntry(const std::string& path, const std::string& entry) {
    std::string text = captureOutput("ffprobe -v error -select_streams v:0 -show_entries stream=" + entry +
                                     " -of csv=p=0 " + MediaFixtures::quote(path));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace

// Before: every copy was tagged apch, so that readers took the 12-bit 4:4:4 pictures with alpha for 10-bit 4:2:2
// ones without.
TEST(CopiedCodecTag, ProRes4444CopiesStayTaggedAp4h) {
    const std::string source = enginetest::prores4444WithAlpha();
    ASSERT_FALSE(source.empty());
    ASSERT_EQ(videoEntry(source, "codec_tag_string"), "ap4h");
    const std::string sourceFormat = videoEntry(source, "pix_fmt");
    struct Case {
        const char* name;
        std::function<bool(const std::string& output)> run;
        std::vector<int> pictures; // the numbers of the pictures the output holds
    };
    std::vector<int> joined = PictureNumbers::range(0, 9);
    for (int n : PictureNumbers::range(30, 49))
        joined.push_back(n);
    const std::vector<int> all = PictureNumbers::range(0, 49);
    const Case cases[] = {
        {"keep-original.mov", [&](const std::string& out) { return convert(source, out) > 0; }, all},
        {"whole-copy.mov", [&](const std::string& out) { return convert(source, out, copyBoth) > 0; }, all},
        {"copy-cut.mov",
         [&](const std::string& out) {
             return convert(source, out, [](CONVERT_HANDLE h) {
                        copyBoth(h);
                        EXPECT_GT(apiMediaConvertSetCutTime(h, 400'000, 1'200'000), 0);
                    }) > 0;
         },
         PictureNumbers::range(10, 29)},
        {"copy-join.mov",
         [&](const std::string& out) {
             return jointest::copyJoin(source, {{0, 0.4}, {1.2, 2.0}}, out);
         },
         joined},
        {"into.mkv", [&](const std::string& out) { return convert(source, out, copyBoth) > 0; }, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = MediaFixtures::freshDir("copied-tag") + "/" + c.name;
        ASSERT_TRUE(c.run(output));
        EXPECT_EQ(videoEntry(output, "codec_name"), "prores");
        EXPECT_EQ(videoEntry(output, "pix_fmt"), sourceFormat);
        EXPECT_EQ(videoEntry(output, "codec_tag_string"), "ap4h");
        const std::vector<int> numbers = PictureNumbers::read(output);
        EXPECT_EQ(numbers, c.pictures) << PictureNumbers::describe(numbers);
    }
}

// A size limit copies as much as fits, in the source's codec and tag.
TEST(CopiedCodecTag, SizeLimitedCopyStaysTaggedAp4h) {
    const std::string source = enginetest::prores4444WithAlpha();
    ASSERT_FALSE(source.empty());
    const long long whole = ffprobe(source).size;
    ASSERT_GT(whole, 0);
    const std::string output = MediaFixtures::freshDir("copied-tag") + "/limited.mov";
    ASSERT_GT(convert(source, output,
                      [&](CONVERT_HANDLE h) {
                          copyBoth(h);
                          EXPECT_GT(apiMediaConvertSetLimitFileSize(h, whole / 2), 0);
                      }),
              0);
    EXPECT_EQ(videoEntry(output, "codec_tag_string"), "ap4h");
    EXPECT_EQ(videoEntry(output, "pix_fmt"), videoEntry(source, "pix_fmt"));
    const std::vector<int> numbers = PictureNumbers::read(output);
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(numbers, PictureNumbers::range(0, int(numbers.size()) - 1)) << PictureNumbers::describe(numbers);
    EXPECT_LT(numbers.size(), 50u);
}
