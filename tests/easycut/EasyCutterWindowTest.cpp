/*
 * These are end-to-end tests of the easy cutter window, each driven through an EasyCutWindow that
 * feeds the open panel a generated clip and records every alert. A test marks segments in one of
 * three ways: by typing times into the start and stop rows, by setting the cut progress view's
 * handles, or by calling controller actions directly. It then checks the handles, fields, labels,
 * tiles and buttons. Exports run in the background, so a test waits with WindowShots::waitUntil
 * for isRunning or idle before reading the output folder. The written files are then measured with
 * the ffprobe and ffmpeg helpers. Alerts return w.answer: 0 is the first button and 1 is the
 * second.
 */
#include "EasyCutterWindowcontroller.h"

#include "EasyCutClips.h"
#include "EasyCutWindow.h"
#include "ShellTestEnvironment.h"
#include "WindowShots.h"
#include "support/Ffprobe.h"
#include "support/MultiTrackClip.h"
#include "support/PaintCounter.h"

#include "Alert.h"
#include "CutItemView.h"
#include "HelpClass.h"
#include "LQCutProgressView.h"
#include "LQMoviePlayer.h"
#include "LQProgressSlider.h"
#include "LQTextField.h"
#include "MOQButton.h"
#include "MOQImageView.h"
#include "MOQScrollView.h"
#include "MOQView.h"
#include "NSProgressView.h"
#include "OpenPanel.h"
#include "ResourceBundle.h"
#include "SegmentExportPlan.h"
#include "ShownTime.h"
#include "StringsTable.h"
#include "TimeStepper.h"
#include "ViewFrame.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>
#include <memory>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One picture of the 20 fps level clips (1/20 s), used both as a tolerance and as the step when
// rounding times to frame starts.
constexpr double kFrame = 0.05;

using Window = EasyCutWindow;

// Gives -1 when the file has no video stream, so a missing stream fails the nearness checks
// instead of crashing.
double videoDuration(const std::string& path) {
    const FfprobeResult probe = ffprobe(path); // the stream below points into it
    const FfprobeStream* video = probe.firstVideo();
    return video ? video->duration : -1;
}

// The mean absolute difference of two RGB pictures, one taken from each file at its own time; w
// and h are just overwritten by each read.
double frameDifference(const std::string& a, double at, const std::string& b, double bt) {
    int w = 0, h = 0;
    return meanAbsoluteDifference(ffmpegFrameRgb(a, at, &w, &h), ffmpegFrameRgb(b, bt, &w, &h));
}

} // namespace

TEST(EasyCutterWindow, EndToEndTwelveSegmentsMergedThenSeparate) {
    const std::string source = levelClip();
    Window w(source);
    WindowShots::save(w.window, "easycut-00-no-file");
    EXPECT_TRUE(w.controller.addfileBtn()->isVisible());

    w.load();
    EasyCutterWindowcontroller& c = w.controller;
    EXPECT_EQ(c.scrLabel()->text(), QString::fromStdString(source));
    EXPECT_FALSE(c.addfileBtn()->isVisible());
    EXPECT_NEAR(c.duration(), 4.0, 0.06);
    // On the 4 s level clip, the end row's seconds field starts at the file's end.
    EXPECT_EQ(c.stopRow().fields[2]->stringValue(), "04");
    // The volume slider starts at its middle, which MuteSilencesThePreviewAndTheMergedClips shows
    // maps to full volume.
    EXPECT_FLOAT_EQ(c.volumeSlider()->progress(), 0.5f);
    WindowShots::save(w.window, "easycut-01-loaded");

    // A dozen segments of 0.25 s, 0.3 s apart, marked by typing the range and pressing Cut.
    std::vector<std::pair<double, double>> marked;
    for (int i = 0; i < 12; ++i) {
        const double start = 0.3 * i;
        const double end = start + 0.25;
        // The end is typed before the start so that neither ever passes the other. For segment 3,
        // the end moves from 0.85 s to 1.15 s while the start is still 0.6 s, then the start goes
        // to 0.9 s. Typing the start first would put 0.9 s past the old end of 0.85 s.
        w.typeTime(c.stopRow(), end, false);
        w.typeTime(c.startRow(), start, true);
        // Times are single precision and shown truncated to hundredths, so a typed time may read back a hundredth
        // lower (1.80 shows as 1.79).
        EXPECT_NEAR(c.cutprogressView()->lowerValue() * c.duration(), start, 0.011) << i;
        EXPECT_NEAR(c.cutprogressView()->upperValue() * c.duration(), end, 0.011) << i;
        w.click(c.cutStartBtn());
        marked.emplace_back(start, end);
    }
    EXPECT_TRUE(w.alerts.isEmpty()) << w.alerts.join("|").toStdString();
    w.alerts.clear();
    ASSERT_EQ(c.segments().count(), 12);
    ASSERT_EQ(c.cutItemViews().size(), 12u);
    // Each Cut selects the segment it adds, so after twelve cuts the last one (index 11) is
    // selected.
    EXPECT_EQ(c.segments().selectedCutIndex(), 11);
    EXPECT_TRUE(c.cutItemViews().back()->selected());
    // Times are kept in single precision and shown truncated to hundredths.
    const SegmentList::Item fourth = c.segments().at(3);
    EXPECT_NEAR(fourth->startTime(), 0.9, 0.011);
    EXPECT_NEAR(fourth->endTime(), 1.15, 0.011);
    EXPECT_EQ(c.cutItemViews()[3]->title(),
              ShownTime::text(fourth->startTime()) + "-" + ShownTime::text(fourth->endTime()));
    // The fourth segment starts at 0.9 s, so its title begins with a zero whole second.
    EXPECT_TRUE(c.cutItemViews()[3]->title().startsWith("00:00:00.")) << c.cutItemViews()[3]->title().toStdString();
    EXPECT_TRUE(WindowShots::waitUntil([&] { return !c.cutItemViews()[3]->iconView()->pixmap().isNull(); }, 10000))
        << "each tile shows its picture once it is read";
    // A bottom tile shown more than 100 pixels tall means the list scrolled down to it, not just
    // that it exists.
    EXPECT_TRUE(c.cutItemViews().back()->visibleRegion().boundingRect().height() > 100)
        << "the list scrolled to the new segment";
    WindowShots::save(w.window, "easycut-02-twelve-segments");

    // The segment editor under the selected tile, through the overlay's Modify.
    w.click(c.itemModifyBtn());
    EXPECT_TRUE(c.selectedItemTimeChangeView()->isVisible());
    // The editor opens on selected segment 11 (3.30 s to 3.55 s), so the end row reads 03 seconds
    // and 55 hundredths, give or take one for truncation.
    EXPECT_EQ(c.stopItemRow().fields[2]->stringValue(), "03");
    EXPECT_NEAR(c.stopItemRow().fields[3]->integerValue(), 55, 1);
    WindowShots::save(w.window, "easycut-03-segment-editor");
    // A second click on Modify closes the editor again.
    w.click(c.itemModifyBtn());
    EXPECT_FALSE(c.selectedItemTimeChangeView()->isVisible());

    // Merged into one file.
    w.click(c.merageBtn());
    EXPECT_TRUE(c.merageBtn()->selected());
    w.click(c.startExportBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return c.isRunning(); }, 5000));
    // While exporting, the Start button becomes the Cancel button, and adding or cutting is
    // locked.
    EXPECT_EQ(c.startExportBtn()->contentTitle(), "Cancel");
    EXPECT_FALSE(c.addfileBtn()->isEnabled());
    EXPECT_FALSE(c.updateFileAddBtn()->isEnabled());
    EXPECT_FALSE(c.cutStartBtn()->isEnabled());
    EXPECT_FALSE(c.cutItemViews()[0]->isEnabled());
    WindowShots::save(w.window, "easycut-04-merging");
    ASSERT_TRUE(WindowShots::waitUntil([&] { return w.idle(); }, 60000));
    EXPECT_TRUE(w.alerts.isEmpty()) << w.alerts.join("|").toStdString();
    EXPECT_EQ(c.startExportBtn()->contentTitle(), "Start");
    EXPECT_TRUE(c.cutStartBtn()->isEnabled());
    WindowShots::save(w.window, "easycut-05-merged");

    const QString folder = c.outputPath();
    const QStringList merged = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(merged.size(), 1);
    const std::string joined = (folder + "/" + merged.first()).toStdString();
    EXPECT_TRUE(merged.first().endsWith(".mp4"));
    // Twelve segments of 0.25 s make 3 s, within two frames.
    EXPECT_NEAR(videoDuration(joined), 12 * 0.25, 2 * kFrame);
    const FfprobeResult probe = ffprobe(joined);
    EXPECT_EQ(probe.count("audio"), 1);
    ASSERT_NE(probe.firstVideo(), nullptr);
    EXPECT_EQ(probe.firstVideo()->width, 320);
    // Every seam: the joined file's frame is the segment's first frame.
    for (int i = 0; i < 12; ++i) {
        // The segment's first frame is the first one that starts at or after its start in whole microseconds.
        const qint64 us = SegmentExportPlan::microseconds(c.segments().at(i)->startTime());
        // This is an integer ceiling of the start over 50 000 µs, which gives the first 20 fps
        // frame starting at or after it. For example, a start stored as 0.8999999 s is 899 999 µs;
        // (899 999 + 49 999) / 50 000 is 18, and frame 18 starts at 0.9 s.
        const double firstFrame = double((us + 49999) / 50000) * kFrame;
        // So a start stored slightly low in single precision still lands on the frame that was
        // typed.
        EXPECT_NEAR(firstFrame, marked[size_t(i)].first, 1e-6) << "segment " << i;
        // Segment i begins at i × 0.25 s in the joined file, and its picture must match the
        // source's picture at the segment's first frame.
        EXPECT_LT(frameDifference(joined, frameStartingAt(i * 0.25), source, frameStartingAt(firstFrame)), 3.0)
            << "segment " << i;
    }

    // Then each segment as a file of its own.
    w.click(c.merageBtn());
    EXPECT_FALSE(c.merageBtn()->selected());
    w.click(c.startExportBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return c.isRunning(); }, 5000));
    // The wait's result is ignored: the screenshot and the checks below are taken wherever the
    // chain has got to.
    WindowShots::waitUntil([&] { return c.jobRunner().currentStep() >= 5; }, 30000);
    WindowShots::save(w.window, "easycut-06-separate-exporting");
    // Once the runner reports step 5 or later, the test expects the selection to have followed the
    // writing to index 4 or later.
    EXPECT_GE(c.segments().selectedCutIndex(), 4) << "the segment being written is the selected one";
    EXPECT_FALSE(c.upMoveItemBtn()->isEnabled()) << "selecting the segment being written keeps the lock";
    EXPECT_FALSE(c.downMoveItemBtn()->isEnabled());
    EXPECT_FALSE(c.cutItemViews()[0]->isEnabled());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return w.idle(); }, 90000));
    EXPECT_TRUE(w.alerts.isEmpty()) << w.alerts.join("|").toStdString();
    // A separate export leaves the progress bar at 0, whereas the failing-job test in
    // EasyCutterTruthTest sees it at 1.
    EXPECT_FLOAT_EQ(c.exportProgressView()->progress(), 0.0f);
    WindowShots::save(w.window, "easycut-07-separate-done");
    const QStringList files = QDir(folder).entryList(QDir::Files);
    // The folder holds the merged file from before plus the 12 separate ones.
    EXPECT_EQ(files.size(), 13);
    // Each file is named after its range, with six digits of whole seconds and two of hundredths:
    // 0 s to 0.25 s gives 000000.00-000000.25.
    EXPECT_TRUE(files.contains("000000.00-000000.25.mp4"));
    for (const SegmentList::Item& item : c.segments().items()) {
        const QString name = SegmentExportPlan::baseName(item->startTime(), item->endTime()) + ".mp4";
        ASSERT_TRUE(files.contains(name)) << name.toStdString();
        EXPECT_NEAR(videoDuration((folder + "/" + name).toStdString()), 0.25, kFrame + 0.001) << name.toStdString();
    }
}

TEST(EasyCutterWindow, AnExportKeepsTheSegmentsTakenAtStartAndLocksTheAddButtons) {
    const std::string source = levelClip();
    Window w(source);
    w.load();
    EasyCutterWindowcontroller& c = w.controller;
    for (int i = 0; i < 3; ++i) {
        // The segments start at 0, 1 and 2 s, and each is 0.125 of the 4 s file, that is 0.5 s,
        // which gives the three names checked below.
        c.cutprogressView()->setLowerValueUpperValue(float(i) / 4, float(i) / 4 + 0.125f);
        c.cutAction();
    }
    ASSERT_EQ(c.segments().count(), 3);
    // This nested folder does not exist yet, and the export is expected to create it.
    const QString folder = w.env.root + "/not/yet/there";
    c.setOutputPath(folder);
    w.click(c.startExportBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return c.isRunning(); }, 5000));
    EXPECT_FALSE(c.addfileBtn()->isEnabled());
    EXPECT_FALSE(c.updateFileAddBtn()->isEnabled());
    EXPECT_TRUE(c.startExportBtn()->isEnabled()) << "Start is the Cancel";
    // Whatever happens to the list meanwhile, the export writes what was there at Start.
    c.segments().clear();
    ASSERT_TRUE(WindowShots::waitUntil([&] { return w.idle(); }, 60000));
    EXPECT_TRUE(c.addfileBtn()->isEnabled());
    EXPECT_TRUE(c.updateFileAddBtn()->isEnabled());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              (QStringList{"000000.00-000000.50.mp4", "000001.00-000001.50.mp4", "000002.00-000002.50.mp4"}))
        << "the output folder is created";
    EXPECT_TRUE(w.alerts.isEmpty());
}

TEST(EasyCutterWindow, CancelStopsTheChainAndLeavesTheWindowReady) {
    // The AVI source is encoded rather than copied, so the export runs long enough for the second
    // click to land while it is still running.
    const std::string source = encodedLevelClip();
    Window w(source);
    w.load();
    EasyCutterWindowcontroller& c = w.controller;
    for (int i = 0; i < 3; ++i) {
        // Three segments each covering the whole file.
        c.cutprogressView()->setLowerValueUpperValue(0, 1);
        c.cutAction();
    }
    const QString folder = w.env.root + "/cancelled";
    c.setOutputPath(folder);
    w.click(c.startExportBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return c.isRunning(); }, 5000));
    // The second click on Start, now showing Cancel, stops the chain and resets the button and the
    // bar at once.
    w.click(c.startExportBtn());
    EXPECT_FALSE(c.isRunning());
    EXPECT_EQ(c.startExportBtn()->contentTitle(), "Start");
    EXPECT_FLOAT_EQ(c.exportProgressView()->progress(), 0.0f);
    ASSERT_TRUE(WindowShots::waitUntil([&] { return w.idle(); }, 10000));
    EXPECT_TRUE(w.alerts.isEmpty()) << "a cancel is never an error";
    // At most the one file that may have finished before the cancel.
    EXPECT_LE(QDir(folder).entryList(QDir::Files).size(), 1) << "the chain stopped";
    EXPECT_TRUE(c.startExportBtn()->isEnabled());
    EXPECT_TRUE(c.cutStartBtn()->isEnabled());
}

TEST(EasyCutterWindow, EditingAfterClearChangesNothingAndNeverFails) {
    Window w(levelClip());
    w.load();
    EasyCutterWindowcontroller& c = w.controller;
    c.cutprogressView()->setLowerValueUpperValue(0.25f, 0.5f);
    c.cutAction();
    // Two identical segments, so that Clear asks a question about more than one (answered with its
    // first button, Clear).
    c.cutAction();
    w.click(c.itemModifyBtn());
    ASSERT_TRUE(c.selectedItemTimeChangeView()->isVisible());
    w.click(c.deletedItemBtn());
    EXPECT_EQ(c.segments().count(), 0);
    EXPECT_TRUE(c.cutItemViews().empty());
    EXPECT_TRUE(c.selectedItemTimeChangeView()->isVisible()) << "Clear leaves the editor as it was";

    // Every way of writing the open segment now finds none and only moves the handles and the fields.
    c.setStartAction();
    c.setEndAction();
    w.type(c.startItemRow().fields[2], "2");
    w.type(c.stopRow().fields[2], "3");
    // Typing 3 into the end's seconds moves the upper handle to 3 s, which is 0.75 of the 4 s
    // file.
    EXPECT_EQ(c.stopRow().fields[2]->stringValue(), "03") << "a typed range time moves the handle";
    EXPECT_NEAR(c.cutprogressView()->upperValue(), 0.75f, 0.01);
    c.actionMouseDownForTextFieldBlock(c.stopItemRow().fields[1]);
    c.stopItemRow().stepper->step(true);
    c.kuaijinAction();
    c.kuaituiAction();
    // A drag sets the handles first and only then reports, so the report here matches a real drag.
    c.cutprogressView()->setLowerValueUpperValue(0.1f, 0.6f); // what a drag does before it reports
    c.actionMouseMovedForCutProgressViewBlock(c.cutprogressView(), 0.1f, 0.6f, 2);
    c.refresSelectTrimTime(true, true);
    EXPECT_EQ(c.segments().count(), 0);
    // The drag's upper value of 0.6 is 2.4 s, which the end seconds field shows as "02".
    EXPECT_NEAR(c.cutprogressView()->upperValue(), 0.6f, 1e-6);
    EXPECT_EQ(c.stopRow().fields[2]->stringValue(), "02");
}

TEST(EasyCutterWindow, NudgesMoveTheActiveHandleTheSameStepBothWays) {
    Window w(levelClip());
    w.load();
    EasyCutterWindowcontroller& c = w.controller;
    const double d = c.duration();
    // The seek takes a fraction of the file, so 1 s becomes 1/d.
    c.actionSeekToTimeForCutProgressViewBlock(c.cutprogressView(), float(1.0 / d));
    ASSERT_TRUE(
        WindowShots::waitUntil([&] { return std::abs(c.lqPlayer()->currentTime().seconds() - 1.0) < 0.01; }, 3000));
    // Right after loading the start handle is the active one.
    c.kuaijinAction();
    // One kuaijinAction moves the start handle 0.1 s later, from 1.0 s to 1.1 s, and the player
    // follows it.
    EXPECT_NEAR(c.cutprogressView()->lowerValue() * d, 1.1, 0.001);
    EXPECT_NEAR(c.lqPlayer()->currentTime().seconds(), 1.1, 0.001) << "the playhead stays on the handle it moved";
    c.kuaijinAction();
    EXPECT_NEAR(c.cutprogressView()->lowerValue() * d, 1.2, 0.001);
    c.kuaituiAction();
    c.kuaituiAction();
    // Two kuaituiAction calls undo the two forward steps exactly, back to 1.0 s.
    EXPECT_NEAR(c.cutprogressView()->lowerValue() * d, 1.0, 0.001);
    EXPECT_EQ(c.startRow().fields[2]->stringValue(), "01");

    // After set end the end handle moves; forward at the end of the file stops at 1.
    c.actionSeekToTimeForCutProgressViewBlock(c.cutprogressView(), float((d - 0.05) / d));
    c.setEndAction();
    c.kuaijinAction();
    // A forward step from d − 0.05 would pass the end, so it stops at 1; a step back then lands
    // 0.1 s before the end.
    EXPECT_FLOAT_EQ(c.cutprogressView()->upperValue(), 1.0f);
    c.kuaituiAction();
    EXPECT_NEAR(c.cutprogressView()->upperValue() * d, d - 0.1, 0.001);
}

TEST(EasyCutterWindow, TypedTimesStayInOrderAndInsideTheFile) {
    Window w(levelClip());
    w.load();
    EasyCutterWindowcontroller& c = w.controller;
    const double d = c.duration();
    // Nine seconds on a 4 s file gives a warning and clamps the end to the file's end.
    w.type(c.stopRow().fields[2], "9");
    ASSERT_EQ(w.alerts.size(), 1);
    EXPECT_TRUE(w.alerts[0].contains("beyond the end"));
    EXPECT_FLOAT_EQ(c.cutprogressView()->upperValue(), 1.0f) << "the end is the file's end, never beyond";
    // The field then shows the file's whole seconds, so a 4 s file reads "04".
    EXPECT_EQ(c.stopRow().fields[2]->stringValue(), QString::asprintf("%02d", int(std::floor(d))));

    w.type(c.stopRow().fields[2], "2");
    // A start of 3 s with the end at 2 s is past the end: it is warned about and the start comes
    // back to 2 s.
    w.type(c.startRow().fields[2], "3");
    ASSERT_EQ(w.alerts.size(), 2);
    EXPECT_TRUE(w.alerts[1].contains("after the end"));
    EXPECT_NEAR(c.cutprogressView()->lowerValue() * d, 2.0, 0.001) << "the start comes back to the end as a whole";
    EXPECT_EQ(c.startRow().fields[2]->stringValue(), "02");

    // A negative start is refused: the field keeps the text and nothing moves.
    c.cutprogressView()->setLowerValue(0);
    w.type(c.startRow().fields[2], "-5");
    EXPECT_EQ(w.alerts.size(), 3);
    EXPECT_TRUE(c.startRow().fields[2]->isEditing());
    EXPECT_FLOAT_EQ(c.cutprogressView()->lowerValue(), 0.0f);
}

TEST(EasyCutterWindow, RangePreviewLoopsInsideTheRangeWithoutHoldingTheWindow) {
    Window w(levelClip());
    w.load();
    EasyCutterWindowcontroller& c = w.controller;
    // The fractions 0.25 and 0.375 of the 4 s file give the 1 s to 1.5 s range.
    c.cutprogressView()->setLowerValueUpperValue(0.25f, 0.375f); // 1 s to 1.5 s
    w.click(c.playOrpauseSelectBtn());
    ASSERT_TRUE(c.isPlaySelectedCut());
    // While the range preview plays, the ordinary play button is disabled.
    EXPECT_FALSE(c.playOrpauseBtn()->isEnabled());
    const double d = c.duration();
    double latest = 0;
    int looped = 0;
    double previous = 0;
    QElapsedTimer clock;
    clock.start();
    // The event loop keeps running (the wait returns) while the range plays over and over.
    while (clock.elapsed() < 2500) {
        // A predicate that is never true turns waitUntil into a 50 ms wait that keeps the event
        // loop running.
        WindowShots::waitUntil([] { return false; }, 50);
        const double now = c.lqPlayer()->currentTime().seconds();
        latest = std::max(latest, now);
        // A jump back of more than 0.2 s between samples counts as one return to the start handle.
        if (now + 0.2 < previous)
            ++looped;
        previous = now;
    }
    EXPECT_GE(looped, 1) << "the playhead went back to the start handle";
    // 0.35 s past the end handle allows for sampling every 50 ms and the time a seek back takes.
    EXPECT_LT(latest, 0.375 * d + 0.35) << "it never ran far past the end handle";
    w.click(c.playOrpauseSelectBtn());
    EXPECT_FALSE(c.isPlaySelectedCut());
    EXPECT_TRUE(c.playOrpauseBtn()->isEnabled());
}

TEST(EasyCutterWindow, AFileThatCannotBeReadLeavesTheWindowAsItWas) {
    const std::string source = levelClip();
    const std::string broken = MediaFixtures::freshDir("easycut-broken") + "/noise.mp4";
    {
        QFile f(QString::fromStdString(broken));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Four kilobytes of the letter x: a file with a media name that no reader can open.
        f.write(QByteArray(4096, 'x'));
    }
    Window w(source);
    w.load();
    EasyCutterWindowcontroller& c = w.controller;
    // One segment in the list, so replacing the file asks the question worded for a single
    // segment.
    c.cutAction();
    OpenPanel::setProvider(
        [broken](const OpenPanelOptions&, QWidget*) { return QStringList{QString::fromStdString(broken)}; });
    // Asked first whether the list may go (it may), then told why the file cannot be used.
    w.click(c.updateFileAddBtn());
    // The wait's result is ignored; the exact count is asserted on the next line.
    WindowShots::waitUntil([&] { return w.alerts.size() > 1; }, 5000);
    ASSERT_EQ(w.alerts.size(), 2);
    EXPECT_EQ(w.alerts[0], ResourceBundle::localizedStringForKey("EasyCutReplaceQuestionOne"));
    EXPECT_TRUE(w.alerts[1].contains("noise.mp4"));
    EXPECT_EQ(c.scrLabel()->text(), QString::fromStdString(source));
    EXPECT_EQ(c.segments().count(), 1);
    EXPECT_TRUE(c.cutStartBtn()->isVisible());
}

TEST(EasyCutterWindow, ClosingDuringAnExportStopsItAndLeavesNothingBehind) {
    const std::string source = levelClip();
    auto w = std::make_unique<Window>(source);
    w->load();
    EasyCutterWindowcontroller& c = w->controller;
    c.cutprogressView()->setLowerValueUpperValue(0, 1);
    c.cutAction();
    w->click(c.merageBtn());
    const QString folder = w->env.root + "/closing";
    c.setOutputPath(folder);
    w->click(c.startExportBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return c.isRunning(); }, 5000));
    // Closing mid-export asks first (answered 0) and then stops the job and the player.
    c.close();
    EXPECT_FALSE(c.isRunning());
    EXPECT_EQ(c.lqPlayer(), nullptr) << "the preview is stopped and dropped";
    ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.jobRunner().isBusy(); }, 10000));
    // The question before closing, answered with its first button; no error after the stop.
    EXPECT_EQ(w->alerts.join("|"), ResourceBundle::localizedStringForKey("StopJobAndCloseMessage"));
    // Hidden files are listed too, so no partial output may remain either.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(EasyCutterWindow, AnOutputFolderThatCannotBeWrittenGivesAnErrorAndNoFile) {
    Window w(levelClip());
    w.load();
    EasyCutterWindowcontroller& c = w.controller;
    c.cutprogressView()->setLowerValueUpperValue(0, 0.25f);
    c.cutAction();
    const QString blocker = w.env.root + "/a-file";
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    c.setOutputPath(blocker + "/inside"); // a folder under a plain file can never be made
    w.click(c.startExportBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return w.idle() && !w.alerts.isEmpty(); }, 10000));
    ASSERT_EQ(w.alerts.size(), 1);
    // The alert must read as a sentence: no raw "error:" code, and a full stop at the end.
    EXPECT_FALSE(w.alerts[0].contains("error:")) << "a sentence, never a bare code: " << w.alerts[0].toStdString();
    EXPECT_TRUE(w.alerts[0].endsWith('.')) << w.alerts[0].toStdString();
    EXPECT_EQ(c.startExportBtn()->contentTitle(), "Start");
    EXPECT_TRUE(c.cutStartBtn()->isEnabled());
}

TEST(EasyCutterWindow, TheOverlayActsOnTheTileUnderThePointer) {
    Window w(levelClip());
    w.load();
    EasyCutterWindowcontroller& c = w.controller;
    w.cutParts(3, 4);
    ASSERT_EQ(c.cutItemViews().size(), 3u);
    QCoreApplication::processEvents();
    // Clicking a tile selects it and moves the handles to its segment.
    w.click(c.cutItemViews()[0]);
    EXPECT_EQ(c.segments().selectedCutIndex(), 0);
    // Tile 0 covers the first quarter, so its upper handle sits at 0.25.
    EXPECT_NEAR(c.cutprogressView()->upperValue(), 0.25f, 1e-4);
    // The first tile cannot move up, but it can move down.
    EXPECT_FALSE(c.upMoveItemBtn()->isEnabled());
    EXPECT_TRUE(c.downMoveItemBtn()->isEnabled());
    // The pointer over tile 1 carries the overlay there; Copy then copies segment 1, before itself.
    QTest::mouseMove(c.cutItemViews()[1], c.cutItemViews()[1]->rect().center());
    // The overlay moves to a tile on pointer hover; the wait's result is checked by the ASSERT
    // that follows.
    WindowShots::waitUntil([&] { return c.itemSelectView()->parentWidget() == c.cutItemViews()[1]; }, 2000);
    ASSERT_EQ(c.itemSelectView()->parentWidget(), c.cutItemViews()[1]);
    EXPECT_EQ(c.segments().overlayIndex(), 1);
    w.click(c.itemCopyBtn());
    ASSERT_EQ(c.segments().count(), 4);
    // Copy inserts the copy before the original, so indexes 1 and 2 share a start.
    EXPECT_FLOAT_EQ(c.segments().at(1)->startTime(), c.segments().at(2)->startTime());
    // Move down carries the selection; Delete on the overlay's tile removes that segment.
    w.click(c.downMoveItemBtn());
    EXPECT_EQ(c.segments().selectedCutIndex(), 1);
    // Move down carried the selected segment (the first, starting at 0 s) to index 1, and the
    // selection went with it.
    EXPECT_NEAR(c.segments().at(1)->startTime(), 0.0, 1e-4);
    EXPECT_TRUE(c.cutItemViews()[1]->selected());
    const qint64 before = c.segments().count();
    w.click(c.itemDeletedBtn());
    EXPECT_EQ(c.segments().count(), before - 1);
}

TEST(EasyCutterWindow, SetStartAndSetEndFollowThePlayheadsPlace) {
    Window w(levelClip());
    w.load();
    EasyCutterWindowcontroller& c = w.controller;
    EXPECT_FALSE(c.selectedLeftBtn()->isEnabled()) << "both off after loading";
    EXPECT_FALSE(c.selectedRightBtn()->isEnabled());
    struct Case {
        float lower;
        float upper;
        float playhead;
        bool setStart;
        bool setEnd;
    };
    // With handles at 0.25 and 0.75: a playhead at or before the start handle enables only set
    // start, one strictly between enables both, and one at or after the end handle enables only
    // set end.
    const std::vector<Case> cases = {
        {0.25f, 0.75f, 0.25f, true, false}, // on the start handle: only set start
        {0.25f, 0.75f, 0.1f, true, false},  {0.25f, 0.75f, 0.5f, true, true},
        {0.25f, 0.75f, 0.75f, false, true}, // on the end handle: only set end
        {0.25f, 0.75f, 0.9f, false, true},
    };
    for (const Case& k : cases) {
        c.cutprogressView()->setLowerValueUpperValue(k.lower, k.upper);
        c.actionSeekToTimeForCutProgressViewBlock(c.cutprogressView(), k.playhead);
        EXPECT_EQ(c.selectedLeftBtn()->isEnabled(), k.setStart) << k.playhead;
        EXPECT_EQ(c.selectedRightBtn()->isEnabled(), k.setEnd) << k.playhead;
    }
    // Set start at the playhead (0.9 of the file) moves only the start handle and its fields.
    ASSERT_TRUE(WindowShots::waitUntil(
        [&] { return std::abs(c.lqPlayer()->currentTime().seconds() - 0.9 * c.duration()) < 0.01; }, 3000));
    // The last case left the playhead at 0.9 of the file (3.6 s), so set start moves only the
    // lower handle there and its field reads "03". Set start never adds a segment.
    c.setStartAction();
    EXPECT_NEAR(c.cutprogressView()->lowerValue(), 0.9f, 1e-3);
    EXPECT_EQ(c.startRow().fields[2]->stringValue(), "03");
    EXPECT_EQ(c.segments().count(), 0);
}

TEST(EasyCutterWindow, MuteSilencesThePreviewAndTheMergedClips) {
    Window w(levelClip());
    w.load();
    EasyCutterWindowcontroller& c = w.controller;
    c.muteAction();
    EXPECT_FLOAT_EQ(c.volumeSlider()->progress(), 0.0f);
    // mergeVolume maps the slider's 0 to silence and its middle (0.5) to the source's own level,
    // the same as the player's volume.
    EXPECT_DOUBLE_EQ(SegmentExportPlan::mergeVolume(c.volumeSlider()->progress()), 0);
    EXPECT_DOUBLE_EQ(c.lqPlayer()->volume(), 0);
    c.muteAction();
    EXPECT_FLOAT_EQ(c.volumeSlider()->progress(), 0.5f);
    EXPECT_DOUBLE_EQ(SegmentExportPlan::mergeVolume(c.volumeSlider()->progress()), 1);
    EXPECT_DOUBLE_EQ(c.lqPlayer()->volume(), 1);
}

TEST(EasyCutterWindow, SteppersWriteTheClickedFieldAndMoveOnlyTheirHandle) {
    Window w(levelClip());
    w.load();
    EasyCutterWindowcontroller& c = w.controller;
    const double d = c.duration();
    // Before any field was clicked a stepper writes no field; it re-applies its row's time to its handle.
    c.cutprogressView()->setLowerValueUpperValue(0.5f, 1);
    // No field has been clicked yet, so the stepper writes nothing and puts the start handle back
    // to the row's 00 time, which moves it from 0.5 to 0.
    c.startRow().stepper->step(true);
    EXPECT_EQ(c.startRow().fields[2]->stringValue(), "00");
    EXPECT_FLOAT_EQ(c.cutprogressView()->lowerValue(), 0.0f);

    // A click on the end seconds binds the steppers to it: the start stepper then writes into that end field.
    QTest::mouseClick(c.stopRow().fields[2], Qt::LeftButton, {}, c.stopRow().fields[2]->rect().center());
    EXPECT_EQ(c.stopRow().stepper->integerValue(), 4) << "the end stepper starts from the clicked field's number";
    EXPECT_EQ(c.startRow().stepper->integerValue(), 1);
    // After the click, the start row's stepper writes into the clicked end field ("00"), yet it
    // moves only the start handle, so the upper handle stays at 1.
    c.startRow().stepper->step(false);
    EXPECT_EQ(c.stopRow().fields[2]->stringValue(), "00");
    EXPECT_FLOAT_EQ(c.cutprogressView()->upperValue(), 1.0f) << "only the start handle is moved";
    // Stepping up from 2 gives 3 s, which is 0.75 of the file.
    c.stopRow().stepper->setIntegerValue(2);
    c.stopRow().stepper->step(true);
    EXPECT_EQ(c.stopRow().fields[2]->stringValue(), "03");
    EXPECT_NEAR(c.cutprogressView()->upperValue() * d, 3.0, 0.001);

    // The end stepper past the file: a warning, and the end stays the file's end.
    c.stopRow().stepper->setIntegerValue(30);
    c.stopRow().stepper->step(true);
    ASSERT_EQ(w.alerts.size(), 1);
    EXPECT_TRUE(w.alerts[0].contains("beyond the end"));
    EXPECT_LE(c.cutprogressView()->upperValue(), 1.0f);
}

TEST(EasyCutterWindow, TheEndOfTheFileReturnsToPausedAtTheStart) {
    Window w(levelClip());
    w.load();
    EasyCutterWindowcontroller& c = w.controller;
    // Play starts 0.3 s before the end, so it runs out within the 5 s wait.
    c.actionSeekToTimeForCutProgressViewBlock(c.cutprogressView(), float((c.duration() - 0.3) / c.duration()));
    w.click(c.playOrpauseBtn());
    ASSERT_TRUE(c.isPlaying());
    EXPECT_TRUE(c.playOrpauseBtn()->selected());
    EXPECT_FALSE(c.playOrpauseSelectBtn()->isEnabled()) << "playing and the range preview exclude each other";
    ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.isPlaying(); }, 5000));
    EXPECT_FALSE(c.playOrpauseBtn()->selected());
    EXPECT_TRUE(c.playOrpauseSelectBtn()->isEnabled());
    // After running out, the playhead is expected back at the start, within one frame.
    EXPECT_TRUE(WindowShots::waitUntil([&] { return c.lqPlayer()->currentTime().seconds() < 0.05; }, 3000));
}

TEST(EasyCutterWindow, ClearAsksFirstAndAnEmptyListHasNothingToMove) {
    Window w(levelClip());
    w.load();
    EasyCutterWindowcontroller& c = w.controller;
    EXPECT_FALSE(c.deletedItemBtn()->toolTip().isEmpty()) << "the clear button says what it does";
    w.cutParts(3, 4);
    w.click(c.cutItemViews()[1]);
    ASSERT_TRUE(c.upMoveItemBtn()->isEnabled());
    ASSERT_TRUE(c.downMoveItemBtn()->isEnabled());

    // Answered with Cancel: the list stays.
    w.answer = 1;
    w.click(c.deletedItemBtn());
    ASSERT_EQ(w.alerts.size(), 1);
    // The question names the number of segments, 3.
    EXPECT_TRUE(w.alerts[0].contains("3")) << w.alerts[0].toStdString();
    EXPECT_EQ(c.segments().count(), 3);
    EXPECT_EQ(c.cutItemViews().size(), 3u);

    // Answered with Clear: the list goes, and the move buttons have nothing to move.
    w.answer = 0;
    w.click(c.deletedItemBtn());
    EXPECT_EQ(w.alerts.size(), 2);
    EXPECT_EQ(c.segments().count(), 0);
    EXPECT_TRUE(c.cutItemViews().empty());
    EXPECT_FALSE(c.upMoveItemBtn()->isEnabled());
    EXPECT_FALSE(c.downMoveItemBtn()->isEnabled());

    // An empty list is cleared without a question.
    w.click(c.deletedItemBtn());
    EXPECT_EQ(w.alerts.size(), 2);

    // One segment is asked about as one.
    w.cutParts(1, 4);
    w.click(c.deletedItemBtn());
    ASSERT_EQ(w.alerts.size(), 3);
    // With a single segment, the question uses its singular wording.
    EXPECT_EQ(w.alerts[2], ResourceBundle::localizedStringForKey("EasyCutClearQuestionOne"));
    EXPECT_EQ(c.segments().count(), 0);
}

TEST(EasyCutterWindow, IconButtonsHaveTooltipsAndStartWithNothingSaysWhy) {
    Window w(levelClip());
    EasyCutterWindowcontroller& c = w.controller;
    // No file is loaded yet, so Start answers with the placeholder text that asks for one.
    w.click(c.startExportBtn());
    ASSERT_EQ(w.alerts.size(), 1) << "Start with no file says why";
    EXPECT_EQ(w.alerts[0], ResourceBundle::localizedStringForKey("scrlabelplaceholderString"));

    w.load();
    w.click(c.startExportBtn());
    ASSERT_EQ(w.alerts.size(), 2) << "Start with no segment says why";
    EXPECT_EQ(w.alerts[1], ResourceBundle::localizedStringForKey("EasyCutNoSegments"));
    EXPECT_FALSE(c.isRunning());

    // Each control listed must have a tooltip; a failure prints its class and x position to tell
    // which one is missing it.
    for (QWidget* b : std::initializer_list<QWidget*>{
             c.updateFileAddBtn(), c.playOrpauseBtn(), c.playOrpauseSelectBtn(), c.selectedLeftBtn(),
             c.selectedRightBtn(), c.upMoveItemBtn(), c.downMoveItemBtn(), c.deletedItemBtn(), c.volumeSlider(),
             c.startRow().stepper, c.stopItemRow().stepper})
        EXPECT_FALSE(b->toolTip().isEmpty()) << b->metaObject()->className() << " " << ViewFrame::frame(b).x;
}

TEST(EasyCutterWindow, TheMergeIsWrittenAtTheLevelThePreviewPlays) {
    const std::string source = levelClip();
    Window w(source);
    w.load();
    EasyCutterWindowcontroller& c = w.controller;
    // The thumb dragged a little left of the middle: the preview plays at 0.8 of the source's level.
    c.volumeSlider()->setProgress(0.4f);
    // The delegate is called directly, as a drag of the slider would call it.
    c.volumeSlider()->delegate()->actionProgressForProgressSliderBlock(c.volumeSlider(), 0.4f);
    EXPECT_NEAR(c.lqPlayer()->volume(), 0.8, 1e-6);
    c.cutprogressView()->setLowerValueUpperValue(0.25f, 0.75f);
    c.cutAction();
    w.click(c.merageBtn());
    c.setOutputPath(w.env.root + "/level");
    w.click(c.startExportBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return w.idle(); }, 60000));
    ASSERT_TRUE(w.alerts.isEmpty()) << w.alerts.join("|").toStdString();
    const QStringList files = QDir(c.outputPath()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // The merged segment runs from 1 s to 3 s, so 0.3 s into the output matches 1.3 s in the
    // source. Both levels are measured over the same 1.2 s of sound.
    const double written = ffmpegMeanVolume((c.outputPath() + "/" + files[0]).toStdString(), 0.3, 1.2);
    const double original = ffmpegMeanVolume(source, 1.3, 1.2);
    // A gain of 0.8 is 20·log10(0.8), about −1.94 dB, allowed 0.6 dB either way.
    EXPECT_NEAR(written - original, 20 * std::log10(0.8), 0.6) << written << " vs " << original;
}

TEST(EasyCutterWindow, ShownTimesAgreeWithTypedOnesAndFollowSeeksWhilePaused) {
    Window w(levelClip());
    w.load();
    EasyCutterWindowcontroller& c = w.controller;
    struct Typed {
        double start;
        double end;
        const char* duration;
    };
    // Ends whose fraction of the duration multiplied back lands just below the hundredth typed.
    for (const Typed& t : {Typed{0.1, 0.7, "00:00:00.60"}, Typed{1.3, 3.1, "00:00:01.80"},
                           Typed{0.7, 2.9, "00:00:02.20"}, Typed{1.1, 3.7, "00:00:02.60"}}) {
        w.typeTime(c.stopRow(), t.end, false);
        w.typeTime(c.startRow(), t.start, true);
        w.typeTime(c.stopRow(), t.end, false);
        // The duration is taken from the typed times, so 0.1 s to 0.7 s reads .60 and not the .59
        // that a truncated single precision difference could show.
        EXPECT_EQ(c.durationValueLabel()->text(), t.duration) << t.start << "-" << t.end;
        w.click(c.cutStartBtn());
        const CutItemView* tile = c.cutItemViews().back();
        EXPECT_EQ(tile->title(), ShownTime::text(t.start) + "-" + ShownTime::text(t.end)) << "as typed";
    }
    EXPECT_TRUE(w.alerts.isEmpty()) << w.alerts.join("|").toStdString();

    // A seek while paused moves the time label at once, a drag of a handle too.
    ASSERT_FALSE(c.isPlaying());
    c.actionSeekToTimeForCutProgressViewBlock(c.cutprogressView(), 0.5f);
    // While paused, a seek updates the time label at once, without waiting for playback.
    EXPECT_EQ(c.currentTimeLabel()->text(), ShownTime::text(0.5 * c.duration()));
    c.cutprogressView()->setLowerValueUpperValue(0.25f, 0.75f);
    c.actionMouseMovedForCutProgressViewBlock(c.cutprogressView(), 0.25f, 0.75f, 2);
    // After a drag of the handles, the time label follows the upper handle at 0.75 of the file.
    EXPECT_EQ(c.currentTimeLabel()->text(), ShownTime::text(double(0.75f) * c.duration()));
}

TEST(EasyCutterWindow, AnInvalidTimeTypedWithReturnWarnsOnce) {
    Window w(levelClip());
    w.load();
    EasyCutterWindowcontroller& c = w.controller;
    w.type(c.stopRow().fields[2], "9");
    // The 200 ms wait gives any second warning from the same entry time to arrive before counting.
    WindowShots::waitUntil([] { return false; }, 200); // any second check would come now
    EXPECT_EQ(w.alerts.size(), 1) << w.alerts.join("|").toStdString();
    w.type(c.startRow().fields[2], "-3");
    WindowShots::waitUntil([] { return false; }, 200);
    EXPECT_EQ(w.alerts.size(), 2) << w.alerts.join("|").toStdString();
    // The refused negative time leaves its field still being edited.
    EXPECT_TRUE(c.startRow().fields[2]->isEditing()) << "a refused time stays in editing";
}

TEST(EasyCutterWindow, ThePlayButtonShowsPauseWhateverStartedThePlay) {
    Window w(levelClip());
    w.load();
    EasyCutterWindowcontroller& c = w.controller;
    // Space goes to the window, not to a button, so the play button's look must follow the player
    // whatever started it.
    QTest::keyClick(w.window, Qt::Key_Space);
    QCoreApplication::processEvents();
    ASSERT_TRUE(c.isPlaying());
    EXPECT_TRUE(c.playOrpauseBtn()->selected()) << "Space: the button shows pause";
    QTest::keyClick(w.window, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_FALSE(c.isPlaying());
    EXPECT_FALSE(c.playOrpauseBtn()->selected());
    w.click(c.playOrpauseBtn());
    EXPECT_TRUE(c.isPlaying());
    EXPECT_TRUE(c.playOrpauseBtn()->selected());
    QTest::keyClick(w.window, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_FALSE(c.playOrpauseBtn()->selected()) << "paused by Space after the button started it";
    // Space also ends the range preview.
    w.click(c.playOrpauseSelectBtn());
    ASSERT_TRUE(c.isPlaySelectedCut());
    QTest::keyClick(w.window, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_FALSE(c.isPlaying());
    EXPECT_FALSE(c.playOrpauseSelectBtn()->selected());
    EXPECT_TRUE(c.playOrpauseBtn()->isEnabled());
}

TEST(EasyCutterWindow, TheEditorMakesRoomTheWheelScrollsAndAnIdleListPaintsNothing) {
    Window w(levelClip());
    w.load();
    EasyCutterWindowcontroller& c = w.controller;
    // Six segments of one eighth each, so the list is long enough to scroll.
    w.cutParts(6, 8);
    ASSERT_EQ(c.cutItemViews().size(), 6u);
    // Each tile's picture arrives once it has been read from the file.
    EXPECT_TRUE(WindowShots::waitUntil(
        [&] {
            return std::all_of(c.cutItemViews().begin(), c.cutItemViews().end(),
                               [](const CutItemView* t) { return !t->iconView()->pixmap().isNull(); });
        },
        10000));
    w.click(c.cutItemViews()[1]);
    QTest::mouseMove(c.cutItemViews()[1], c.cutItemViews()[1]->rect().center());
    WindowShots::waitUntil([&] { return c.itemSelectView()->parentWidget() == c.cutItemViews()[1]; }, 2000);
    w.click(c.itemModifyBtn());
    ASSERT_TRUE(c.selectedItemTimeChangeView()->isVisible());
    const QRect editor = c.selectedItemTimeChangeView()->geometry();
    // While open, the editor must lie between tiles and overlap none of them.
    for (size_t i = 0; i < c.cutItemViews().size(); ++i)
        EXPECT_FALSE(editor.intersects(c.cutItemViews()[i]->geometry())) << "the editor covers tile " << i;
    const qint64 open = c.segments().selectedCutIndex();
    ASSERT_GE(open, 0);
    EXPECT_EQ(editor.top(), c.cutItemViews()[size_t(open)]->geometry().bottom() + 1) << "right below its tile";
    WindowShots::save(w.window, "easycut-08-editor-makes-room");
    // Closing it (a click on a tile) closes the gap again.
    w.click(c.cutItemViews()[3]);
    EXPECT_EQ(c.cutItemViews()[2]->geometry().top(), c.cutItemViews()[1]->geometry().bottom() + 1);

    // The wheel over a tile scrolls the list: the tile leaves the wheel to the list behind it (Qt hands an event
    // left unaccepted on to the parents, up to the list's viewport), where it moves the hidden scroll bar.
    QScrollBar* bar = c.itemsScrollview()->verticalScrollBar();
    // The list must be scrollable, or the wheel checks below would prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    for (QWidget* target : {static_cast<QWidget*>(c.cutItemViews()[0]), c.itemsScrollview()->viewport()}) {
        const QPoint at = target->rect().center();
        // A delta of −120 is one notch of the wheel turned toward the user, which scrolls down.
        QWheelEvent wheel(QPointF(at), QPointF(target->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        if (target != c.itemsScrollview()->viewport()) {
            // The tile must leave the event unaccepted, so that Qt passes it on to the list.
            EXPECT_FALSE(wheel.isAccepted()) << "a tile passes the wheel on";
        }
    }
    EXPECT_GT(bar->value(), 0) << "the list scrolled down";

    // Nothing moves: the list paints nothing.
    PaintCounter counter;
    counter.watch(c.filesContentView());
    // Pending paints are let through first, so only paints during the idle 300 ms are counted.
    counter.settle();
    QTest::qWait(300);
    EXPECT_EQ(counter.paints, 0) << "an idle list paints nothing";
}

TEST(EasyCutterWindow, EveryEasyCutterTextHasItsChineseText) {
    const QString bundle = ResourceBundle::bundlePath();
    QFile english(bundle + "/en.lproj/Main.strings");
    ASSERT_TRUE(english.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(english.readAll()).split('\n');
    const StringsTable chinese = StringsTable::load(bundle + "/zh-Hans.lproj/Main.strings");
    // The easy cutter's section of the English table runs from its heading to the next blank line.
    const qsizetype first = lines.indexOf("// Easy cutter");
    ASSERT_GE(first, 0);
    // Searching from the heading for an empty line finds the blank line that ends the section.
    const qsizetype end = lines.indexOf(QString(), first);
    int keys = 0;
    for (const QString& line : lines.mid(first, end - first)) {
        // The key is the text between the first two quote marks; comment lines have none and give
        // an empty key, which is skipped.
        const QString key = line.section('"', 1, 1);
        if (key.isEmpty())
            continue;
        ++keys;
        EXPECT_TRUE(chinese.contains(key)) << key.toStdString();
    }
    // More than 25 keys shows the section was actually found and read, not cut short.
    EXPECT_GT(keys, 25);
}

// A film's segments, written each on its own, keep both sound tracks, the subtitles and the chapters of their range
// (before: the video and the first sound track alone).
TEST(EasyCutterWindow, AFilmsSegmentsKeepEveryTrackAndTheirChapters) {
    Window w(MultiTrackClip::matroska());
    w.load();
    EasyCutterWindowcontroller& c = w.controller;
    // Two halves of the film, each exported as a separate file.
    w.cutParts(2, 2);
    ASSERT_EQ(c.segments().count(), 2);
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("easycut-multitrack"));
    c.setOutputPath(folder);
    w.click(c.startExportBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return w.idle(); }, 120000));
    EXPECT_TRUE(w.alerts.isEmpty()) << w.alerts.join("|").toStdString();
    const QStringList written = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(written.size(), 2) << written.join(",").toStdString();
    for (const QString& name : written) {
        const std::string path = (folder + "/" + name).toStdString();
        EXPECT_EQ(MultiTrackClip::tracks(path), MultiTrackClip::kAllTracks) << name.toStdString();
        // Each half must carry the chapter that falls within it and exactly the two subtitle cues
        // shown in it.
        EXPECT_FALSE(MultiTrackClip::chaptersOf(path).empty()) << name.toStdString() << ": the chapter of its half";
        EXPECT_EQ(MultiTrackClip::events(path).size(), 2u) << name.toStdString() << ": the cues shown in its half";
    }
}
