// A source with transparency: what the player shows of it, on screen and in its snapshot, is what an export into a
// codec without alpha writes.
#include "LQMoviePlayer.h"
#include "MoviePlayerView.h"
#include "PlayerTestSupport.h"

#include "libMediaCore.h"
#include "support/AlphaBands.h"
#include "support/MediaFixtures.h"

#include <QImage>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace PlayerTestSupport;

// Before: the export wrote the straight colours stored under transparent pixels (222,158,62 in the transparent
// band) where the player showed black, and the view left its host's background under a transparent picture. Now
// the view lays the picture on black whatever its host paints, and the export writes the same picture.
TEST(LQMoviePlayerAlphaTest, ThePictureShownIsThePictureAnExportWithoutAlphaWrites) {
    const std::string source = AlphaBands::prores4444();
    ASSERT_FALSE(source.empty());
    const std::string output = MediaFixtures::freshDir("player-alpha") + "/h264.mp4";
    CONVERT_HANDLE job = apiMediaConvertCreate();
    EXPECT_GT(apiMediaConvertSetInputMedia(job, source.c_str()), 0);
    EXPECT_GT(apiMediaConvertSetVcodec(job, "H264"), 0);
    EXPECT_GT(apiMediaConvertSetOutputPath(job, output.c_str()), 0);
    const int rc = apiMediaConvertStart(job);
    apiMediaConvertClose(job);
    ASSERT_GT(rc, 0);

    // A host of another colour than the windows' black: the view's own background is what shows.
    QWidget host;
    host.resize(AlphaBands::kWidth, AlphaBands::kHeight);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, QColor(200, 200, 200));
    host.setPalette(palette);
    host.setAutoFillBackground(true);
    LQMoviePlayer player(QString::fromStdString(source), ViewRect{0, 0, AlphaBands::kWidth, AlphaBands::kHeight});
    player.view()->setParent(&host);
    host.show();
    ASSERT_TRUE(waitUntilShown(player));
    const double seconds = 0.52;
    player.seekTime(MediaTime::withSeconds(seconds, 1000000000));
    ASSERT_TRUE(waitUntilShown(player));
    ASSERT_EQ(static_cast<MoviePlayerView*>(player.view())->pictureRect(),
              QRect(0, 0, AlphaBands::kWidth, AlphaBands::kHeight));
    {
        SCOPED_TRACE("the player's snapshot");
        AlphaBands::expectWrittenAsShown(output, seconds, snapshot(player, AlphaBands::kWidth, AlphaBands::kHeight));
    }
    {
        SCOPED_TRACE("the screen");
        // Format_ARGB32 holds B,G,R,A bytes on a little-endian machine, as the snapshot does.
        const QImage screen = host.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(screen.size(), QSize(AlphaBands::kWidth, AlphaBands::kHeight));
        std::vector<uint8_t> shown(static_cast<size_t>(AlphaBands::kWidth) * AlphaBands::kHeight * 4);
        for (int y = 0; y < AlphaBands::kHeight; ++y)
            std::copy_n(screen.constScanLine(y), AlphaBands::kWidth * 4, shown.begin() + y * AlphaBands::kWidth * 4);
        AlphaBands::expectWrittenAsShown(output, seconds, shown);
    }
}
