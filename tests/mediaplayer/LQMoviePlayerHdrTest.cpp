// An HDR source (PQ or HLG): the player shows it tone-mapped, as an export into an 8-bit codec writes it.
#include "LQMoviePlayer.h"
#include "PlayerTestSupport.h"

#include "libMediaCore.h"
#include "support/Ffprobe.h"
#include "support/HdrClips.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace PlayerTestSupport;

// Before: the player showed the PQ code values as standard ones (the 100 cd/m2 patch as 129 of 255), pixel for pixel
// the washed-out export. Now both show the tone-mapped picture.
TEST(LQMoviePlayerHdrTest, ThePictureShownIsThePictureAnEightBitExportWrites) {
    for (const std::string& source : {HdrClips::pq(), HdrClips::hlg()}) {
        ASSERT_FALSE(source.empty());
        SCOPED_TRACE(source);
        const std::string output = MediaFixtures::freshDir("player-hdr") + "/h264.mp4";
        CONVERT_HANDLE job = apiMediaConvertCreate();
        EXPECT_GT(apiMediaConvertSetInputMedia(job, source.c_str()), 0);
        EXPECT_GT(apiMediaConvertSetVcodec(job, "H264"), 0);
        EXPECT_GT(apiMediaConvertSetOutputPath(job, output.c_str()), 0);
        const int rc = apiMediaConvertStart(job);
        apiMediaConvertClose(job);
        ASSERT_GT(rc, 0);

        LQMoviePlayer player(QString::fromStdString(source), ViewRect{0, 0, HdrClips::kWidth, HdrClips::kHeight});
        ASSERT_TRUE(waitUntilShown(player));
        const double seconds = 0.52;
        player.seekTime(MediaTime::withSeconds(seconds, 1000000000));
        ASSERT_TRUE(waitUntilShown(player));
        const std::vector<uint8_t> shown = snapshot(player, HdrClips::kWidth, HdrClips::kHeight);
        ASSERT_EQ(shown.size(), size_t(HdrClips::kWidth) * HdrClips::kHeight * 4);
        int width = 0, height = 0;
        const std::vector<unsigned char> written = ffmpegFrameRgb(output, seconds, &width, &height);
        ASSERT_EQ(width, HdrClips::kWidth);
        ASSERT_EQ(height, HdrClips::kHeight);
        const auto [rawDim, rawBright] = HdrClips::levels(source);
        for (int which = 0; which < 2; ++which) {
            const double onScreen = HdrClips::patch(shown.data(), 4, which);
            const double exported = HdrClips::patch(written.data(), 3, which);
            SCOPED_TRACE("patch " + std::to_string(which) + ": shown " + std::to_string(onScreen) + ", written " +
                         std::to_string(exported) + ", code values " + std::to_string(which ? rawBright : rawDim));
            EXPECT_NEAR(onScreen, exported, 6);
            EXPECT_GT(onScreen, (which ? rawBright : rawDim) + 20);
        }
    }
}
