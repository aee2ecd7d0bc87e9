/*
 * Drives the video editor window end to end through the EditorWindow fixture. Each test opens a
 * window on one tool, adds real media through the Add button and the scripted open panel, and then
 * checks what the controller's widgets, player and stored file record show. expectMode is the
 * shared check that a mode shows only its own panel and selected button, and kModes lists the
 * modes that it and the fit test walk. garbageFile supplies a file that is not media for the
 * refusal cases. Exports run on a FakeJobFactory whose scripted timings keep a job working or
 * lingering long enough to watch locking, cancelling and closing.
 */
#include "EditorWindowTestSupport.h"

#include "../../shell/FakeMediaJob.h"
#include "CropRotateEditor.h"
#include "LQCutProgressView.h"
#include "LQMoviePlayer.h"
#include "LQProgressSlider.h"
#include "LayoutCheck.h"
#include "MOQImageView.h"
#include "MiddleElidedComboBox.h"
#include "MusicEditor.h"
#include "MusicPanel.h"
#include "ResourceBundle.h"
#include "TrimPanel.h"
#include "ViewFrame.h"
#include "WatermarkEditor.h"
#include "WatermarkPanel.h"
#include "support/MediaFixtures.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>

namespace {

// The seven tool modes. expectMode checks every panel and button against the current mode through
// this list, so a mode left out here would go unchecked.
const qint64 kModes[] = {ToolItemTypeTrim,      ToolItemTypeRotate,   ToolItemTypeCrop, ToolItemTypeEffect,
                         ToolItemTypeWatermark, ToolItemTypeSubtitle, ToolItemTypeMusic};

// Only the mode's own panel is shown, its button alone selected, and the player area shows what the mode needs.
void expectMode(const EditVideoWindowController& c, qint64 mode) {
    // Both the current and the previous tool type must equal the mode, so after a switch the old
    // value has caught up too.
    EXPECT_EQ(c.toolItemType(), mode);
    EXPECT_EQ(c.oldToolItemType(), mode);
    for (qint64 other : kModes) {
        QWidget* panel = c.panelForMode(other);
        // An ASSERT in a void helper returns only from expectMode, so the failing test still runs
        // on, with the mode named in the message.
        ASSERT_NE(panel, nullptr) << other;
        EXPECT_EQ(panel->isVisible(), other == mode) << "panel of " << other << " in mode " << mode;
        EXPECT_EQ(c.toolButton(other)->selected(), other == mode) << "button of " << other << " in mode " << mode;
    }
    // Music mode swaps the whole player back view for the music panel's right column. The trim and
    // seek controls are therefore compared only outside it.
    const bool music = mode == ToolItemTypeMusic;
    EXPECT_EQ(c.playerBackView()->isVisible(), !music);
    EXPECT_EQ(c.musicRightView()->isVisible(), music);
    if (!music) {
        // Outside music mode exactly one of the two shows: the trim range view in Trim and the
        // seek slider in every other mode.
        EXPECT_EQ(c.cutProgressView()->isVisible(), mode == ToolItemTypeTrim);
        EXPECT_EQ(c.progressSlider()->isVisible(), mode != ToolItemTypeTrim);
    }
}

// Writes the same 4096 bytes on every run, and its content is never playable media. The refusal
// test expects the not-media reason for it.
std::string garbageFile() {
    const std::string path = MediaFixtures::dir() + "/editor_garbage.mp4";
    QFile file(QString::fromStdString(path));
    if (file.open(QIODevice::WriteOnly)) {
        QByteArray bytes;
        for (int i = 0; i < 4096; ++i)
            bytes.append(char((i * 7919 + 13) % 251));
        file.write(bytes);
    }
    return path;
}

} // namespace

TEST(EditorWindow, EachToolOpensOnItsPanel) {
    struct Case {
        qint64 requested, expected;
    } cases[] = {{1, 1}, {2, 2}, {4, 4}, {8, 8}, {16, 16}, {32, 32}, {64, 64}, {3, 1}, {0, 1}, {128, 1}};
    for (const Case& c : cases) {
        // A fresh window for each case; the fixture's destructor closes the controller and drops
        // the open-panel and alert providers before the next case.
        EditorWindow w(c.requested);
        SCOPED_TRACE(c.requested);
        expectMode(*w.controller, c.expected);
        // Nothing is open: the tools wait for a file, Add does not.
        for (MOQButton* button : w.controller->toolButtons())
            EXPECT_FALSE(button->isEnabled());
        EXPECT_TRUE(w.controller->addfileButton()->isEnabled());
        // No player exists until a file is loaded, yet an output folder is already set.
        EXPECT_EQ(w.controller->lqPlayer(), nullptr);
        EXPECT_FALSE(w.controller->outputPath().isEmpty());
    }
}

TEST(EditorWindow, LoadingAClipFillsTheWindowAndEveryToolButtonSwitchesItsPanel) {
    EditorWindow w(ToolItemTypeEffect);
    EditVideoWindowController& c = *w.controller;
    const std::string clip = MediaFixtures::mp4();
    // add returns only once the probe has finished and either the file record changed or an alert
    // came.
    w.add(clip);
    ASSERT_NE(c.fileData(), nullptr);
    EXPECT_TRUE(w.alerts.isEmpty());
    EXPECT_TRUE(c.startExportBtn()->isEnabled()) << "a loaded file can be exported";
    EXPECT_EQ(c.scrLabel()->text(), QString::fromStdString(clip));
    EXPECT_EQ(c.filePath(), QString::fromStdString(clip));
    ASSERT_NE(c.lqPlayer(), nullptr);
    EXPECT_NEAR(c.duration(), 2.0, 0.05);
    // Only hh:mm:ss is compared, so the fraction of a second in the label may vary.
    EXPECT_EQ(c.totalTimeLabel()->text().left(8), "00:00:02");
    EXPECT_TRUE(c.currentTimeLabel()->text().startsWith("00:00:00.0")); // the first frame
    EXPECT_EQ(c.videoSize(), (ViewSize{320, 240}));
    // The trim stop is kept in microseconds: a 2.0 s clip gives 2,000,000, within 1.
    EXPECT_NEAR(c.cutTimeRange_stop(), c.duration() * 1e6, 1);
    EXPECT_EQ(c.cutTimeRange_start(), 0);
    ASSERT_EQ(c.audiochanelPopBtn()->count(), 1);
    EXPECT_EQ(c.audiochanelPopBtn()->itemText(0), "Track 1: AAC, stereo, 44.1 kHz");
    // The selection is the first audio track's stream index, not its row in the pop-up.
    EXPECT_EQ(c.selectedAudioStreamIndex(), c.fileData()->audioStreamInfos()->first()->index());
    // The target follows the stored choices (none: the source's size).
    EXPECT_EQ(c.fileData()->targetData()->width(), 320);
    expectMode(c, ToolItemTypeEffect);
    // The picture sits aspect-fit in the player's view.
    const ViewRect rect = c.videoRect();
    const ViewRect view = ViewFrame::bounds(c.playerView());
    // Aspect fit keeps 320/240 = 1.333, and one side fills the view exactly.
    EXPECT_NEAR(rect.width / rect.height, 320.0 / 240.0, 0.01);
    EXPECT_TRUE(rect.width == view.width || rect.height == view.height);

    // Music appears twice and Effect comes last, so the player view moves into the music column
    // and back more than once.
    for (qint64 mode : {ToolItemTypeTrim, ToolItemTypeCrop, ToolItemTypeMusic, ToolItemTypeWatermark,
                        ToolItemTypeSubtitle, ToolItemTypeRotate, ToolItemTypeMusic, ToolItemTypeEffect}) {
        w.click(c.toolButton(mode));
        SCOPED_TRACE(mode);
        expectMode(c, mode);
        // The player's view follows into the music panel's right column and back.
        QWidget* host = mode == ToolItemTypeMusic ? static_cast<QWidget*>(c.musicRightPlayerView())
                                                  : static_cast<QWidget*>(c.playerView());
        EXPECT_EQ(c.lqPlayer()->view()->parentWidget(), host);
        // The player's view fills its host, whichever host it has just moved into.
        EXPECT_EQ(ViewFrame::frame(c.lqPlayer()->view()), ViewFrame::bounds(host));
    }
    // The watermark overlay shows only in its own mode.
    w.click(c.toolButton(ToolItemTypeWatermark));
    ASSERT_NE(c.watermarks()->watermarkView(), nullptr);
    EXPECT_TRUE(c.watermarks()->watermarkView()->isVisible());
    w.click(c.toolButton(ToolItemTypeCrop));
    EXPECT_FALSE(c.watermarks()->watermarkView()->isVisible());
}

TEST(EditorWindow, AFileThatCannotBeUsedLeavesTheWindowAsItWasAndSaysWhy) {
    EditorWindow w(ToolItemTypeTrim);
    EditVideoWindowController& c = *w.controller;
    const std::string clip = MediaFixtures::mp4();
    w.add(clip);
    ASSERT_NE(c.fileData(), nullptr);
    // The loaded state is captured here, and each refused file below must leave all of it
    // unchanged.
    const auto record = c.fileData();
    LQMoviePlayer* player = c.lqPlayer();
    const QString label = c.scrLabel()->text();
    const int tracks = c.audiochanelPopBtn()->count();

    const std::string folder = MediaFixtures::freshDir("editor_folder");
    // Builds the expected message: the fixed prefix, the file name alone (for example
    // "editor_missing.mp4"), ": " and the localized reason for the key.
    const auto refused = [](const std::string& path, const char* why) {
        return "This file cannot be opened:\n" + QFileInfo(QString::fromStdString(path)).fileName() + ": " +
               ResourceBundle::localizedStringForKey(why);
    };
    struct Case {
        std::string path;
        QString why;
    } cases[] = {
        {garbageFile(), refused(garbageFile(), "fileRefusedNotMedia")},
        {MediaFixtures::dir() + "/editor_missing.mp4",
         refused(MediaFixtures::dir() + "/editor_missing.mp4", "fileRefusedMissing")},
        {folder, refused(folder, "fileRefusedFolder")},
        {MediaFixtures::mp3WithCover(), ResourceBundle::localizedStringForKey("Pleaseselectedvideo'sfilestring")},
    };
    for (const Case& bad : cases) {
        SCOPED_TRACE(bad.path);
        // Cleared for each case, so exactly one alert must come from this file alone.
        w.alerts.clear();
        w.add(bad.path);
        ASSERT_EQ(w.alerts.size(), 1);
        // Only the prefix of the alert's length is compared, so text after the reason is allowed.
        EXPECT_EQ(w.alerts.first().left(bad.why.size()), bad.why) << "the file is named with why";
        EXPECT_EQ(c.fileData(), record);
        EXPECT_EQ(c.lqPlayer(), player);
        EXPECT_EQ(c.scrLabel()->text(), label);
        EXPECT_EQ(c.filePath(), QString::fromStdString(clip));
        EXPECT_EQ(c.audiochanelPopBtn()->count(), tracks);
        // A file is still loaded, so the tools stay enabled after the refusal.
        for (MOQButton* button : c.toolButtons())
            EXPECT_TRUE(button->isEnabled());
    }

    // Before any file: a bad file leaves the window empty.
    EditorWindow fresh(ToolItemTypeCrop);
    // With no file yet, the refusal must not half-load anything: the record stays null and the
    // tools stay disabled.
    fresh.add(garbageFile());
    EXPECT_EQ(fresh.controller->fileData(), nullptr);
    EXPECT_EQ(fresh.alerts.size(), 1);
    for (MOQButton* button : fresh.controller->toolButtons())
        EXPECT_FALSE(button->isEnabled());
}

TEST(EditorWindow, TheAudioTrackIsAlwaysAStreamOfTheFile) {
    EditorWindow w(ToolItemTypeTrim);
    EditVideoWindowController& c = *w.controller;
    w.add(MediaFixtures::twoAudioMkv());
    ASSERT_NE(c.fileData(), nullptr);
    const AudioStreamInfoList& tracks = *c.fileData()->audioStreamInfos();
    ASSERT_EQ(tracks.size(), 2);
    ASSERT_EQ(c.audiochanelPopBtn()->count(), 2);
    // Each row says which track it is.
    EXPECT_EQ(c.audiochanelPopBtn()->itemText(0), "Track 1: AAC, stereo, 44.1 kHz, English");
    EXPECT_EQ(c.audiochanelPopBtn()->itemText(1), "Track 2: Second (AAC, mono, 48 kHz, French)");
    // Each row maps through the track list to that track's own stream index.
    for (int row = 0; row < 2; ++row) {
        c.audiochanelPopBtn()->setCurrentIndex(row);
        EXPECT_EQ(c.selectedAudioStreamIndex(), tracks.at(row)->index());
    }
    // Passing the row number as the stream would therefore name the wrong stream.
    EXPECT_NE(tracks.at(1)->index(), 1); // the second track is stream 2 (stream 0 is the picture)

    // Without sound there is no stream to name: none is sent.
    w.add(MediaFixtures::noAudio());
    EXPECT_TRUE(c.fileData()->audioStreamInfos()->isEmpty());
    EXPECT_EQ(c.audiochanelPopBtn()->count(), 0);
    EXPECT_EQ(c.selectedAudioStreamIndex(), -1);
    // Preview must still play when the file has no audio stream.
    c.play();
    EXPECT_TRUE(c.isPlaying());
    c.pause();
}

TEST(EditorWindow, TheClosedAudioPopUpShowsTheWholeTrackTitle) {
    // Builds a 1 s, 320x240 clip with two AAC tracks: stereo at 44.1 kHz tagged eng, and mono at
    // 22.05 kHz tagged por.
    const std::string clip =
        MediaFixtures::make("editor_two_tracks_languages.mkv",
                            "-f lavfi -i testsrc2=size=320x240:rate=25:duration=1 "
                            "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 "
                            "-f lavfi -i sine=frequency=880:sample_rate=22050:duration=1 "
                            "-map 0:v -map 1:a -map 2:a -c:v libx264 -preset ultrafast -pix_fmt yuv420p "
                            "-c:a aac -ac:a:0 2 -ac:a:1 1 -metadata:s:a:0 language=eng -metadata:s:a:1 language=por");
    EditorWindow w(ToolItemTypeTrim);
    EditVideoWindowController& c = *w.controller;
    w.add(clip);
    ASSERT_NE(c.fileData(), nullptr);
    // qobject_cast yields null unless the pop-up really is the middle-eliding kind, which the next
    // assert checks.
    auto* popUp = qobject_cast<MiddleElidedComboBox*>(c.audiochanelPopBtn());
    ASSERT_NE(popUp, nullptr);
    ASSERT_EQ(popUp->count(), 2);
    // Rows 1, 0 and then 1 again, so the tooltip must follow the selection both ways.
    for (int row : {1, 0, 1}) {
        popUp->setCurrentIndex(row);
        const QString title = popUp->itemText(row);
        SCOPED_TRACE(title.toStdString());
        EXPECT_EQ(popUp->toolTip(), title) << "pointing at the closed pop-up shows the whole title";
        EXPECT_EQ(popUp->itemData(row, Qt::ToolTipRole).toString(), title);
        const QString shown = popUp->shownText();
        // The start and the end (the language) are both in the closed box; what does not fit goes from the middle.
        EXPECT_TRUE(shown.startsWith("Track " + QString::number(row + 1))) << shown.toStdString();
        // The last three characters of the title (for example "ese" of "Portuguese") must survive
        // the eliding.
        EXPECT_TRUE(shown.endsWith(title.right(3))) << shown.toStdString();
    }
    EXPECT_EQ(popUp->itemText(1), "Track 2: AAC, mono, 22.05 kHz, Portuguese");
}

TEST(EditorWindow, TheVideoSizeTurnsWithTheStreamsOwnRotation) {
    EditorWindow w(ToolItemTypeCrop);
    EditVideoWindowController& c = *w.controller;
    w.add(MediaFixtures::rotated90());
    ASSERT_NE(c.fileData(), nullptr);
    // The stream's own 90° turn swaps the reported size.
    EXPECT_EQ(c.videoSize(), (ViewSize{240, 320}));
    const ViewRect rect = c.videoRect();
    EXPECT_LT(rect.width, rect.height);
}

TEST(EditorWindow, StillFramesKeepTheirFormatInAnyLanguageAndNeverReplaceAFile) {
    EditorWindow w(ToolItemTypeMusic);
    EditVideoWindowController& c = *w.controller;
    // The still-frame action returns the path it wrote, and returns an empty path when no file is
    // open.
    EXPECT_TRUE(c.actionCarameraBtn().isEmpty()); // nothing open: nothing written
    w.add(MediaFixtures::mp4());
    ASSERT_NE(c.lqPlayer(), nullptr);
    // Waits for the seek to settle so the still is taken from a decoded picture.
    ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.lqPlayer()->isSeeking(); }, 5000));
    // The style is picked while another language is active and checked after switching back, so
    // the stored format must not come from a localized label.
    ResourceBundle::setLanguage("zh-Hans");
    c.chooseCoverStyle(1);
    ResourceBundle::setLanguage("");
    EXPECT_EQ(c.coverStyle(), "jpg");
    const QString first = c.actionCarameraBtn();
    const QString second = c.actionCarameraBtn();
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    // Two shots in a row get different paths, so one never replaces the other.
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.endsWith(".jpg"));
    EXPECT_TRUE(second.endsWith(".jpg"));
    QImage picture(first);
    // The still keeps the source's 320x240 size.
    EXPECT_EQ(picture.size(), QSize(320, 240));
    // Appending "/x" and taking its folder yields the output folder itself, which the still must
    // lie in.
    EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(c.outputPath() + "/x").absolutePath());
}

TEST(EditorWindow, WhileAnExportRunsAddTheToolsAndTheEditControlsAreLocked) {
    FakeJobFactory factory;
    // 3 s of scripted work keeps the job running while the locks are checked, and the 1 s linger
    // keeps the worker busy after the cancel.
    factory.script.workMs = 3000;
    factory.script.lingerAfterStopMs = 1000;
    EditorWindow w(ToolItemTypeTrim, &factory);
    EditVideoWindowController& c = *w.controller;
    w.add(MediaFixtures::mp4());
    ASSERT_NE(c.fileData(), nullptr);
    w.exportOneJobNamed("locked");
    w.click(c.startExportBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return c.isRunning(); }, 5000));
    EXPECT_FALSE(c.addfileButton()->isEnabled());
    for (MOQButton* button : c.toolButtons())
        EXPECT_FALSE(button->isEnabled());
    // disable() is the slider's own locked flag, separate from QWidget enabling.
    EXPECT_TRUE(c.progressSlider()->disable());
    EXPECT_TRUE(c.cutProgressView()->disable());
    EXPECT_FALSE(c.audiochanelPopBtn()->isEnabled());
    // Nor can the watermark list change, nor "Remove Original music" be ticked for the next preview and export.
    WatermarkPanel& marks = *c.watermarks()->waterView();
    MOQButton* removeOriginal = c.music()->panel()->removeOriginalmusicBtn;
    for (MOQButton* button : {marks.textmarkBtn, marks.imagemarkBtn, marks.deletedmarkBtn, removeOriginal})
        EXPECT_FALSE(button->isEnabled());
    // Entering the music mode does not unlock them, nor does a file added meanwhile reach the window.
    c.addmusicAction();
    EXPECT_TRUE(c.progressSlider()->disable());
    EXPECT_FALSE(c.audiochanelPopBtn()->isEnabled());
    EXPECT_FALSE(removeOriginal->isEnabled());
    const auto record = c.fileData();
    // loadFile is called directly because Add is disabled; the probe still runs, but its result
    // must not replace the record.
    c.loadFile(QString::fromStdString(MediaFixtures::noAudio()));
    ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.isProbing(); }, 10000));
    EXPECT_EQ(c.fileData(), record);

    w.click(c.startExportBtn()); // cancel
    ASSERT_TRUE(c.jobRunner().isBusy());
    // The Start button stays off while the runner is busy, and everything unlocks only once the
    // worker has returned.
    EXPECT_FALSE(c.startExportBtn()->isEnabled()) << "until the stopped job's worker has returned";
    ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.jobRunner().isBusy(); }, 10000));
    EXPECT_TRUE(c.startExportBtn()->isEnabled());
    EXPECT_TRUE(c.addfileButton()->isEnabled());
    for (MOQButton* button : c.toolButtons())
        EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(c.progressSlider()->disable());
    EXPECT_TRUE(c.audiochanelPopBtn()->isEnabled());
    EXPECT_TRUE(marks.textmarkBtn->isEnabled());
    EXPECT_TRUE(removeOriginal->isEnabled());
}

TEST(EditorWindow, ClosingStopsThePreviewAndAnExport) {
    FakeJobFactory factory;
    factory.script.workMs = 3000;
    EditorWindow w(ToolItemTypeEffect, &factory);
    EditVideoWindowController& c = *w.controller;
    w.add(MediaFixtures::mp4());
    w.exportOneJobNamed("closing");
    c.play();
    w.click(c.startExportBtn());
    // The job is set up on a worker first; a close before it starts never starts it. Here it runs.
    ASSERT_TRUE(WindowShots::waitUntil(
        [&] { return c.isRunning() && !factory.made.empty() && factory.made[0]->started; }, 10000));
    c.close();
    // Closing ends the run, drops the player and stops the preview timer at once; the worker may
    // still be returning.
    EXPECT_FALSE(c.isRunning());
    EXPECT_EQ(c.lqPlayer(), nullptr);
    EXPECT_FALSE(c.hasPreviewTimer());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.jobRunner().isBusy(); }, 10000));
    ASSERT_EQ(factory.made.size(), 1u);
    // Exactly one job was made, and its worker returned after the close.
    EXPECT_TRUE(factory.made[0]->returned);
}

TEST(EditorWindow, ThePreviewPlaysFollowsAndReturnsToTheTrimStartAtTheEnd) {
    EditorWindow w(ToolItemTypeEffect);
    EditVideoWindowController& c = *w.controller;
    w.add(MediaFixtures::mp4());
    ASSERT_NE(c.lqPlayer(), nullptr);
    w.click(c.playOrpauseBtn());
    EXPECT_TRUE(c.isPlaying());
    EXPECT_TRUE(c.hasPreviewTimer());
    // The follow timer moves the seek slider and the time label with the player.
    ASSERT_TRUE(WindowShots::waitUntil([&] { return c.progressSlider()->progress() > 0.2f; }, 5000));
    EXPECT_NE(c.currentTimeLabel()->text(), "00:00:00.00");

    // A press on the seek slider holds the picture and keeps the play state; the release plays on.
    c.actionMouseDownForProgressSliderBlock(c.progressSlider(), 0.1f);
    EXPECT_TRUE(c.isPlaying());
    // While the knob is held, the follow timer is stopped so it cannot fight the drag, but the
    // play state stays on.
    EXPECT_FALSE(c.hasPreviewTimer());
    c.actionProgressForProgressSliderBlock(c.progressSlider(), 0.1f);
    // A drag to 0.1 of 2.0 s is 0.2 s, shown as "00:00:00.20".
    EXPECT_EQ(c.currentTimeLabel()->text(), "00:00:00.20");
    c.actionMouseUpForProgressSliderBlock(c.progressSlider(), 0.1f);
    EXPECT_TRUE(c.hasPreviewTimer());

    // At the end the preview pauses and goes back to the trim start.
    ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.isPlaying(); }, 10000));
    EXPECT_FALSE(c.hasPreviewTimer());
    // The reset to the trim start may land a moment after the pause, so it is waited for.
    EXPECT_TRUE(WindowShots::waitUntil([&] { return c.lqPlayer()->currentTime().seconds() < 0.05; }, 3000));
    EXPECT_FLOAT_EQ(c.progressSlider()->progress(), 0.0f);

    w.click(c.playOrpauseBtn());
    EXPECT_TRUE(c.isPlaying());
    w.click(c.playOrpauseBtn());
    EXPECT_FALSE(c.isPlaying());
    EXPECT_FALSE(c.hasPreviewTimer());
}

TEST(EditorWindow, ResizingLaysTheWindowOutAgain) {
    EditorWindow w(ToolItemTypeTrim);
    EditVideoWindowController& c = *w.controller;
    w.add(MediaFixtures::mp4());
    // 908x780 is also the minimum size that is fitted to the screen below.
    for (const QSize size : {QSize(1200, 900), QSize(908, 780), QSize(1040, 800)}) {
        w.window->resize(size);
        QCoreApplication::processEvents();
        const ViewRect frame = ViewFrame::frame(w.window);
        // Expected frames come from the same layout function, fed the window's actual width and
        // height, with the background as wide as the window.
        EditorLayout::Input in;
        in.width = frame.width;
        in.height = frame.height;
        in.backGroundWidth = frame.width;
        const EditorLayout::Frames f = EditorLayout::compute(in);
        EXPECT_EQ(ViewFrame::frame(c.contentLeftView()), f.contentLeftView) << size.width();
        EXPECT_EQ(ViewFrame::frame(c.playerBackView()), f.playerBackView) << size.width();
        EXPECT_EQ(ViewFrame::frame(c.playerView()), f.playerView) << size.width();
        EXPECT_EQ(ViewFrame::frame(c.lqPlayer()->view()), ViewFrame::bounds(c.playerView()));
        // Applying toolPanelFrame to the cut view's current frame must change nothing, so the
        // panel already sits where the layout puts it.
        EXPECT_EQ(ViewFrame::frame(c.cutView()),
                  EditorLayout::toolPanelFrame(ViewFrame::frame(c.cutView()), f.contentLeftView));
        const ViewSize minimum = EditorLayout::fittedSize({908, 780}, c.screenRoom());
        EXPECT_EQ(w.window->minimumSize(), QSize(int(minimum.width), int(minimum.height)));
        // The watermark overlay lies on the picture.
        EXPECT_EQ(ViewFrame::frame(c.watermarks()->watermarkView()), c.videoRect()) << size.width();
    }
}

TEST(EditorWindow, ASecondFileKeepsTheRotationAndStartsTheRestAfresh) {
    EditorWindow w(ToolItemTypeRotate);
    EditVideoWindowController& c = *w.controller;
    w.add(MediaFixtures::mp4());
    // A quarter turn and a 0.5 to 1.5 s trim, in microseconds, are set before the second file.
    c.crop()->rotateRightAction();
    c.trimPanel()->setCutTimeRange(500000, 1500000);
    w.add(MediaFixtures::noAudio());
    ASSERT_EQ(c.filePath(), QString::fromStdString(MediaFixtures::noAudio()));
    // The quarter turn carries over to the new file, and the reported size turns with it.
    EXPECT_EQ(c.fileData()->convertRateAngle(), 90);
    EXPECT_EQ(c.videoSize(), (ViewSize{240, 320}));
    // The trim resets to cover the whole new clip, and the watermark list is emptied.
    EXPECT_EQ(c.cutTimeRange_start(), 0);
    EXPECT_NEAR(c.cutTimeRange_stop(), c.duration() * 1e6, 1);
    EXPECT_TRUE(c.watermarks()->waterMarkList().isEmpty());
    EXPECT_EQ(c.toolItemType(), ToolItemTypeRotate);
}

TEST(EditorWindow, EveryToolsControlsFitTheWindowAtItsDefaultSize) {
    EditorWindow w(ToolItemTypeTrim);
    EditVideoWindowController& c = *w.controller;
    w.add(MediaFixtures::mp4());
    ASSERT_NE(c.fileData(), nullptr);
    for (qint64 mode : kModes) {
        SCOPED_TRACE(mode);
        w.click(c.toolButton(mode));
        // expectFits returns how many controls do not fit; both the mode's panel and the whole
        // window must report none.
        EXPECT_EQ(LayoutCheck::expectFits(c.panelForMode(mode)), 0);
        EXPECT_EQ(LayoutCheck::expectFits(w.window), 0);
    }
}
