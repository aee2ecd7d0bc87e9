/*
 * Checks that PreviewPlayer::open builds a player from a MediaProbe record, for three files and
 * probe variants. The player's duration must equal the record's and come within 0.05 s of
 * ffprobe's. Once seeking has ended, a picture must be shown only for files that have video.
 */
#include "PreviewPlayer.h"

#include "Dispatch.h"
#include "LQMoviePlayer.h"
#include "MediaProbe.h"
#include "SimpleData.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <memory>

// A window's preview opened from its probe of the file: the player has the probe's length and shows the file.
TEST(PreviewPlayerTest, OpensFromTheProbeWithItsLength) {
    struct Case {
        std::string path;
        MediaProbe::Variant variant;
        bool pictures;
    };
    // The MP3 has a cover but is expected to show no picture.
    const Case cases[] = {{MediaFixtures::mp4(), MediaProbe::Variant::Plain, true},
                          {MediaFixtures::mp3WithCover(), MediaProbe::Variant::TrimEndAndIcon, false},
                          {MediaFixtures::twoAudioMkv(), MediaProbe::Variant::Editor, true}};
    for (const Case& c : cases) {
        const std::shared_ptr<SimpleData> record =
            MediaProbe::getVideoInfomation(QString::fromStdString(c.path), c.variant);
        ASSERT_TRUE(record) << c.path;
        std::unique_ptr<LQMoviePlayer> player = PreviewPlayer::open(*record, ViewRect{0, 0, 160, 120});
        EXPECT_NEAR(PreviewPlayer::duration(player.get()), record->sourceData()->duration(), 1e-6) << c.path;
        EXPECT_NEAR(PreviewPlayer::duration(player.get()), ffprobe(c.path).duration, 0.05) << c.path;
        // Waits up to 10 s for the opening seek, because shownPictureUs is negative until a
        // picture is shown.
        ASSERT_TRUE(Dispatch::runUntil([&] { return !player->isSeeking(); }, 10000)) << c.path;
        EXPECT_EQ(player->shownPictureUs() >= 0, c.pictures) << c.path;
    }
}
