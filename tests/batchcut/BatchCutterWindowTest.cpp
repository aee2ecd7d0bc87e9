/*
 * Drives the batch cutter window through a driver that clicks, types, selects rows and waits on a
 * real controller, then checks what the window shows and what it writes. The tests cover the empty
 * window, list editing, cancelling and adding during a run, preview binding, scrolling,
 * thumbnails, failing files and folders, closing mid-batch, per-file ranges in keep and remove
 * mode, and multi-track films. The tests set w.paths before each add and pass the count the list
 * should reach. Alert texts are read back from w.alerts and finished dialogs from
 * w.finishedDialogs. Some tests give the window a job factory that controls when jobs end or
 * start; the rest use the real engine and check the written files with ffprobe or ffmpeg.
 */
#include "BatchCutterWindowController.h"

#include "AviClips.h"
#include "BatchClips.h"
#include "ClipListClearing.h"
#include "ClipListPanel.h"
#include "ClipWindowDriver.h"
#include "FakeMediaJob.h"
#include "GatedJobFactory.h"
#include "ShellTestEnvironment.h"
#include "WindowShots.h"
#include "support/Ffprobe.h"
#include "support/MultiTrackClip.h"

#include "Alert.h"
#include "ArrowStepper.h"
#include "ClipPreviewBar.h"
#include "ClipTrimActions.h"
#include "ClipTrimEditor.h"
#include "EngineJobFactory.h"
#include "JoinnerCell.h"
#include "LQCutProgressView.h"
#include "LQMoviePlayer.h"
#include "LQProgressSlider.h"
#include "LQTextField.h"
#include "LabelField.h"
#include "MOQButton.h"
#include "MOQImageView.h"
#include "Modal.h"
#include "NSProgressView.h"
#include "OpenPanel.h"
#include "ResourceBundle.h"
#include "SimpleData.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

using Window = ClipWindowDriver<BatchCutterWindowController>;

// `count` copies of one small clip under their own names, in a folder of their own.
QStringList copies(const std::string& clip, const QString& folderName, int count, const QString& prefix,
                   const QString& extension = QStringLiteral("mp4")) {
    // A fresh folder per name keeps copies from earlier runs out of the way; QFile::copy does not
    // overwrite an existing file, so a reused folder would fail the copy.
    const QString folder = QString::fromStdString(MediaFixtures::freshDir(folderName.toStdString()));
    QStringList list;
    for (int i = 0; i < count; ++i) {
        // The number is padded to two digits, so prefix "hint" gives "hint01.mp4", "hint02.mp4",
        // and up to "hint20" the names sort in the order they were made.
        const QString path =
            folder + QStringLiteral("/%1%2.%3").arg(prefix).arg(i + 1, 2, 10, QLatin1Char('0')).arg(extension);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void and this one returns the list.
        EXPECT_TRUE(QFile::copy(QString::fromStdString(clip), path));
        list << path;
    }
    return list;
}

// Selects a row and types its range into the trim fields: the start's hundredths, the stop's seconds and hundredths.
void typeRange(Window& w, int row, const QString& startHundredths, const QString& stopSeconds,
               const QString& stopHundredths) {
    // The field indices follow the helper's contract: index 3 holds hundredths and index 2 holds
    // seconds, so "50", "1", "50" sets 0.50 s to 1.50 s, stored as 500000 and 1500000.
    BatchCutterWindowController& c = w.controller;
    ClipTrimEditor* e = c.editArea()->editor();
    w.selectRow(row);
    // Typing before the preview binds the selected clip could land in the editor while it still
    // shows the previous row, so the helper waits up to five seconds for a player.
    ASSERT_TRUE(WindowShots::waitUntil([&] { return c.previewBar()->player() != nullptr; }, 5000));
    w.type(e->startFields()[3], startHundredths);
    w.type(e->stopFields()[2], stopSeconds);
    w.type(e->stopFields()[3], stopHundredths);
}

// Reads each cell's own selected flag instead of selectedRow(), so a second row left marked is
// caught; indices come out in ascending order.
QList<int> selectedRows(const BatchCutterWindowController& c) {
    QList<int> rows;
    const QList<JoinnerCell*>& cells = c.fileListTableView()->cells();
    for (int i = 0; i < cells.size(); ++i)
        if (cells[i]->selected())
            rows << i;
    return rows;
}

// Hidden files are included so a leftover temporary part whose name starts with '.' shows up, and
// the listing is sorted by name so it can be compared with literal lists.
QStringList everyFile(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

TEST(BatchCutterWindow, OpensEmptyWithTheBatchHintAndListsFilesWithoutJoinerControls) {
    Window w(copies(batchClip("hint.mp4", 2), "batch-hint", 2, "hint"));
    BatchCutterWindowController& c = w.controller;
    EXPECT_TRUE(c.listPanel()->emailIconView()->isVisible());
    EXPECT_EQ(c.listPanel()->gettingstatedlabel()->text(), ResourceBundle::localizedStringForKey("batch_desc"));
    // Each of the three description labels is its key batch_descN prefixed with its number and a
    // dot, e.g. "1." followed by the text for batch_desc1.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(c.listPanel()->descLabels()[size_t(i)]->isVisible());
        EXPECT_EQ(c.listPanel()->descLabels()[size_t(i)]->text(),
                  QStringLiteral("%1.").arg(i + 1) +
                      ResourceBundle::localizedStringForKey(QStringLiteral("batch_desc%1").arg(i + 1)));
    }
    EXPECT_FALSE(c.fileListTableView()->isVisible());
    EXPECT_FALSE(c.editArea()->actions()->selectTimeBtn()->isEnabled());
    EXPECT_FALSE(c.editArea()->actions()->unSelectTimeBtn()->isEnabled());
    EXPECT_TRUE(c.editArea()->cutProgressView()->disable());
    // With an empty list Start does nothing.
    w.click(c.startJoinnerBtn());
    // Start on an empty list leaves the window idle and the button still titled Start.
    EXPECT_FALSE(c.isRunning());
    EXPECT_EQ(c.startJoinnerBtn()->contentTitle(), "Start");

    // With both copies listed, the hint gives way to the table and the keep and remove radios
    // become usable.
    w.add(2);
    EXPECT_FALSE(c.listPanel()->emailIconView()->isVisible());
    EXPECT_TRUE(c.fileListTableView()->isVisible());
    EXPECT_TRUE(c.editArea()->actions()->selectTimeBtn()->isEnabled());
    EXPECT_TRUE(c.editArea()->actions()->unSelectTimeBtn()->isEnabled());
    // The rows share the joiner's cell type, but the default-format check and the transition
    // button must stay hidden in the batch window.
    for (JoinnerCell* cell : c.fileListTableView()->cells()) {
        EXPECT_FALSE(cell->defaultoutputformat()->isVisible()) << "no default-format check";
        EXPECT_FALSE(cell->effectBtn()->isVisible()) << "no transition";
    }

    // Up at the first row and Down at the last change nothing; Remove and Clear leave the overall bar alone.
    const QString first = w.clip(0)->name();
    w.click(c.listPanel()->upBtn());
    EXPECT_EQ(w.clip(0)->name(), first);
    // The overall bar is set to 0.4 by hand so the checks after Remove and Clear can tell that
    // neither one resets it.
    c.joinnerProgressView()->setProgress(0.4f);
    w.click(c.listPanel()->removeBtn());
    EXPECT_EQ(c.fileList()->size(), 1);
    EXPECT_TRUE(c.fileListTableView()->isVisible());
    w.click(c.listPanel()->clearBtn());
    EXPECT_TRUE(c.fileList()->isEmpty());
    EXPECT_TRUE(c.listPanel()->emailIconView()->isVisible());
    EXPECT_FLOAT_EQ(c.joinnerProgressView()->progress(), 0.4f);
    // After Clear the trim slider is back to the full 0 to 1 range and disabled, and the preview
    // holds no player.
    EXPECT_FLOAT_EQ(c.editArea()->cutProgressView()->lowerValue(), 0.0f);
    EXPECT_FLOAT_EQ(c.editArea()->cutProgressView()->upperValue(), 1.0f);
    EXPECT_TRUE(c.editArea()->cutProgressView()->disable());
    EXPECT_EQ(c.previewBar()->player(), nullptr);
}

TEST(BatchCutterWindow, ClearAsksBeforeItEmptiesTheList) {
    Window w(copies(batchClip("clear.mp4", 2), "batch-clear", 3, "clear"));
    ASSERT_NO_FATAL_FAILURE(w.add(3));
    // The shared clearing check from ClipListClearing.h, run here with three rows listed.
    expectClearAsksFirst(w, 3);
}

TEST(BatchCutterWindow, CancelDuringTheSecondFileStartsNoOtherAndSaysNothing) {
    FakeJobFactory factory;
    // The first file ends; the second runs until it is cancelled, however long the checks below take.
    factory.script.workMs = 300;
    factory.script.endsAllowed = std::make_shared<std::atomic<int>>(1);
    Window w(copies(batchClip("slow.mp4", 2), "batch-cancel", 5, "slow"), factory);
    BatchCutterWindowController& c = w.controller;
    ASSERT_NO_FATAL_FAILURE(w.add(5));
    c.setOutputPath(w.env.root + "/cancelled");
    w.click(c.startJoinnerBtn());
    // The export index moving to 1 shows the first file is done; the second wait makes sure the
    // second job exists and has started before the locked state is checked.
    ASSERT_TRUE(WindowShots::waitUntil([&] { return c.exportCurrentIndex() == 1; }, 10000));
    ASSERT_TRUE(WindowShots::waitUntil([&] { return factory.made.size() == 2 && factory.made[1]->started; }, 5000));
    EXPECT_EQ(c.startJoinnerBtn()->contentTitle(), "Cancel");
    EXPECT_FALSE(c.editArea()->actions()->selectTimeBtn()->isEnabled()) << "the radios are locked with the rest";
    EXPECT_FALSE(c.listPanel()->removeBtn()->isEnabled());
    // Add stays enabled during a run, unlike Remove and the trim controls.
    EXPECT_TRUE(c.addfileBtn()->isEnabled());
    EXPECT_TRUE(c.previewBar()->volumeSlider()->disable()) << "a file's volume is locked with the rest";
    EXPECT_EQ(c.fileListTableView()->selectedRow(), 1);
    EXPECT_TRUE(c.fileListTableView()->cells().at(1)->progress()->isVisible()) << "the row shows its progress";
    EXPECT_EQ(selectedRows(c), QList<int>{1});

    // A file added meanwhile joins the list, not the running batch; the list stays locked on the file written. A
    // file that cannot be read is named, and the start button still offers Cancel.
    const QString broken = QString::fromStdString(MediaFixtures::dir()) + "/batch-locked-broken.mp4";
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a media file");
    file.close();
    // One path already listed plus one junk file: the listed path is added again, so the list
    // reaches 6, and the junk file gives the one alert checked below.
    w.paths = {w.paths.first(), broken};
    w.click(c.addfileBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.isAdding() && c.fileList()->size() == 6; }, 10000));
    w.settle();
    // Adding during the run leaves the batch running and still shows Cancel, with the list and
    // editor locked on row 1.
    ASSERT_TRUE(c.isRunning());
    EXPECT_EQ(w.alerts.size(), 1);
    EXPECT_EQ(c.startJoinnerBtn()->contentTitle(), "Cancel");
    w.alerts.clear();
    EXPECT_FALSE(c.listPanel()->removeBtn()->isEnabled());
    EXPECT_FALSE(c.editArea()->actions()->selectTimeBtn()->isEnabled());
    EXPECT_FALSE(c.editArea()->editor()->startFields()[0]->isEnabled());
    EXPECT_FALSE(c.editArea()->editor()->startStepper()->isEnabled());
    EXPECT_TRUE(c.previewBar()->volumeSlider()->disable());
    EXPECT_TRUE(c.editArea()->cutProgressView()->disable());
    EXPECT_FALSE(c.fileListTableView()->enabele());
    EXPECT_EQ(c.fileListTableView()->selectedRow(), 1);
    EXPECT_TRUE(c.fileListTableView()->cells().at(1)->progress()->isVisible());

    // The start button is titled Cancel here, so this click stops the batch.
    w.click(c.startJoinnerBtn());
    EXPECT_FALSE(c.isRunning());
    EXPECT_FLOAT_EQ(c.joinnerProgressView()->progress(), 0.0f);
    EXPECT_EQ(c.startJoinnerBtn()->contentTitle(), "Start");
    EXPECT_TRUE(c.listPanel()->removeBtn()->isEnabled());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return w.idle(); }, 10000));
    // Only the two jobs made before the cancel exist; files 3 to 5 never got one.
    EXPECT_EQ(factory.made.size(), 2u) << "files 3 to 5 are not started";
    for (const auto& job : factory.made)
        EXPECT_EQ(job->closeCount, 1);
    EXPECT_FLOAT_EQ(c.joinnerProgressView()->progress(), 0.0f) << "the bar fills only on success";
    EXPECT_TRUE(w.alerts.isEmpty()) << w.alerts.join("|").toStdString();
    EXPECT_EQ(w.finishedDialogs, 0);
    EXPECT_FALSE(c.fileListTableView()->cells().at(1)->progress()->isVisible());
    EXPECT_TRUE(c.startJoinnerBtn()->isEnabled());
}

// Adding files leaves what is listed as it was: the rows already there are the same rows, the first stays selected
// with its range, and the preview of that clip is not bound again (it keeps playing) until another row is chosen.
TEST(BatchCutterWindow, AddingFilesKeepsTheListedRowsAndThePreviewOfTheSameClip) {
    // A range far longer than adding files takes on a loaded machine: the preview is still playing it after.
    const QStringList files = copies(batchClip("more_long.mp4", 20), "batch-more", 4, "more");
    Window w(files.mid(0, 2));
    BatchCutterWindowController& c = w.controller;
    ASSERT_NO_FATAL_FAILURE(w.add(2));
    // The range 0.50 s to 19.50 s of the 20 s clip keeps 19.00 s, which the kept row must show
    // after the add.
    w.clip(0)->setCutTimeRange_start(500000);
    w.clip(0)->setCutTimeRange_stop(19500000);
    const QList<JoinnerCell*> rowsBefore = c.fileListTableView()->cells();
    ASSERT_NE(c.previewBar()->player(), nullptr);
    // The player's view goes with the player: a pointer to it tells a new player from the old one.
    const QPointer<QWidget> shown = c.previewBar()->player()->view();
    ASSERT_FALSE(shown.isNull());
    c.previewBar()->play();

    // The next add picks the third and fourth copies, and the list should reach four rows.
    w.paths = files.mid(2);
    ASSERT_NO_FATAL_FAILURE(w.add(4));
    const QList<JoinnerCell*>& rows = c.fileListTableView()->cells();
    ASSERT_EQ(rows.size(), 4);
    // Compares cell pointers, so the first two rows must be the very same widgets, not rebuilt
    // ones.
    EXPECT_EQ(rows.mid(0, 2), rowsBefore) << "the rows already listed are kept";
    EXPECT_EQ(w.names(), (QStringList{"more01.mp4", "more02.mp4", "more03.mp4", "more04.mp4"}));
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i]->fileData(), w.clip(i)) << i;
    EXPECT_EQ(selectedRows(c), QList<int>{0});
    EXPECT_EQ(rows[0]->cuttedTimeLabel()->text(), "00:00:19.00") << "a kept row shows its clip as it is now";
    EXPECT_EQ(w.clip(0)->cutTimeRange_start(), 500000);
    EXPECT_EQ(w.clip(0)->cutTimeRange_stop(), 19500000);
    ASSERT_NE(c.previewBar()->player(), nullptr);
    EXPECT_EQ(c.previewBar()->player()->view(), shown.data()) << "the clip shown is still the one chosen";
    EXPECT_TRUE(c.previewBar()->isPlaying());

    // Choosing another row binds its clip.
    ASSERT_NO_FATAL_FAILURE(w.selectRow(2));
    // Selecting row 2 must destroy the old view; the new player starts paused.
    ASSERT_TRUE(WindowShots::waitUntil([&] { return shown.isNull(); }, 5000));
    EXPECT_NE(c.previewBar()->player(), nullptr);
    EXPECT_FALSE(c.previewBar()->isPlaying());
}

TEST(BatchCutterWindow, StartWithNothingSaysWhyTheWheelScrollsAndIconButtonsSayWhatTheyDo) {
    Window w(copies(batchClip("wheel.mp4", 1), "batch-wheel", 9, "wheel"));
    BatchCutterWindowController& c = w.controller;
    w.click(c.startJoinnerBtn());
    ASSERT_EQ(w.alerts.size(), 1);
    EXPECT_EQ(w.alerts.first(), ResourceBundle::localizedStringForKey("batchNoFilesstringValue"));
    EXPECT_FALSE(c.isRunning());
    // The test's own messages tell the empty and filled cases apart if a button lacks a tooltip.
    EXPECT_EQ(w.iconButtonsWithoutToolTip(), QStringList{}) << "empty";

    w.add(9);
    EXPECT_EQ(w.iconButtonsWithoutToolTip(), QStringList{}) << "with files";
    QScrollBar* bar = c.fileListTableView()->itemScrollview()->verticalScrollBar();
    // Nine rows must overflow the list, or the wheel checks below would prove nothing.
    ASSERT_GT(bar->maximum(), 0) << "nine rows do not fit";
    const QList<JoinnerCell*>& cells = c.fileListTableView()->cells();
    // The wheel is sent to a row and to a thumbnail inside a row; each must scroll the list
    // instead of swallowing the event.
    for (QWidget* target : std::vector<QWidget*>{cells.at(3), cells.at(4)->thumbImageView()}) {
        const int before = bar->value();
        Window::wheel(target, 1);
        EXPECT_GT(bar->value(), before) << target->metaObject()->className();
    }
    // Twenty steps are more than the nine rows need, so the bar must end at its maximum.
    Window::wheel(cells.at(5), 20);
    EXPECT_EQ(bar->value(), bar->maximum()) << "the last rows are reached";
}

TEST(BatchCutterWindow, AviFilesShowTheirFirstPictureInTheRowAndThePreview) {
    for (const AviClip& avi : aviClips()) {
        SCOPED_TRACE(avi.name);
        // ffmpeg's own decode is checked first, so a failure here points at the fixture rather
        // than the window.
        ASSERT_EQ(ffmpegFirstPictureColour(avi.path), "red") << "ffmpeg's own first picture";
        Window w({QString::fromStdString(avi.path)});
        BatchCutterWindowController& c = w.controller;
        w.add(1);
        w.waitForPreview();
        EXPECT_EQ(firstPictureColour(w.clip(0)->thumbImage()), "red");
        EXPECT_EQ(firstPictureColour(c.fileListTableView()->cells().at(0)->thumbImageView()->grab().toImage()), "red");
        ASSERT_NE(c.previewBar()->player(), nullptr);
        // The preview draws after the clip is bound, so its picture is polled for up to five
        // seconds.
        EXPECT_TRUE(WindowShots::waitUntil(
            [&] { return firstPictureColour(c.previewBar()->player()->view()->grab().toImage()) == "red"; }, 5000));
    }
}

TEST(BatchCutterWindow, ABrokenFileIsNamedAtTheEndAndTheOthersAreWritten) {
    const QStringList files = copies(batchClip("sound.mp4", 2), "batch-broken", 3, "part");
    Window w(files);
    BatchCutterWindowController& c = w.controller;
    w.add(3);
    {
        // The second file is overwritten after it was added, so it was accepted into the list but
        // can no longer be read when the batch writes it.
        QFile broken(files[1]);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("gone bad since it was added");
    }
    w.click(c.startJoinnerBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return w.idle(); }, 60000));
    // One alert sums up the run: it opens with the failed-files sentence and names only
    // part02.mp4, with a readable message rather than an error code.
    ASSERT_EQ(w.alerts.size(), 1) << w.alerts.join("|").toStdString();
    EXPECT_TRUE(w.alerts[0].startsWith(ResourceBundle::localizedStringForKey("batchFailedFilesstringValue")));
    EXPECT_TRUE(
        w.alerts[0].contains("part02.mp4: " + ResourceBundle::localizedStringForKey("JobFailedUnreadableMessage")))
        << w.alerts[0].toStdString();
    EXPECT_FALSE(w.alerts[0].contains("error:")) << "a sentence, never a bare code";
    EXPECT_FALSE(w.alerts[0].contains("part01.mp4"));
    EXPECT_EQ(w.finishedDialogs, 0);
    // The overall bar stays at 0 because the run did not succeed, and no finished dialog is shown.
    EXPECT_FLOAT_EQ(c.joinnerProgressView()->progress(), 0.0f);
    EXPECT_EQ(everyFile(c.outputPath()), (QStringList{"part01.mp4", "part03.mp4"}));
    EXPECT_EQ(w.clip(0)->exportPath(), c.outputPath() + "/part01.mp4");
    // The failed file gets no export path; the written ones keep their input names in the output
    // folder.
    EXPECT_TRUE(w.clip(1)->exportPath().isEmpty());
    for (JoinnerCell* cell : c.fileListTableView()->cells())
        EXPECT_FALSE(cell->progress()->isVisible());
}

TEST(BatchCutterWindow, EndToEndTwentyFilesEachWithItsOwnRange) {
    const QStringList inputs = copies(batchClip("twenty.mp4", 2), "batch-twenty", 20, "take");
    Window w(inputs);
    BatchCutterWindowController& c = w.controller;
    WindowShots::save(w.window, "batchcut-00-empty");
    ASSERT_NO_FATAL_FAILURE(w.add(20));
    EXPECT_TRUE(w.alerts.isEmpty()) << w.alerts.join("|").toStdString();
    EXPECT_EQ(c.fileListTableView()->cells().size(), 20);
    w.waitForPreview();
    WindowShots::save(w.window, "batchcut-01-twenty-files");

    // The first file keeps 0.50 s to 1.50 s; the second cuts 0.60 s to 1.40 s out.
    ClipTrimEditor* e = c.editArea()->editor();
    // Row 0 keeps 0.50 s to 1.50 s of its 2 s clip.
    ASSERT_NO_FATAL_FAILURE(typeRange(w, 0, "50", "1", "50"));
    EXPECT_EQ(w.clip(0)->cutTimeRange_start(), 500000);
    EXPECT_EQ(w.clip(0)->cutTimeRange_stop(), 1500000);
    ASSERT_NO_FATAL_FAILURE(typeRange(w, 1, "60", "1", "40"));
    // The remove radio puts row 1 in remove mode, shown by isTrimFanxuan, so 0.60 s to 1.40 s is
    // cut out.
    w.click(c.editArea()->actions()->unSelectTimeBtn());
    EXPECT_TRUE(w.clip(1)->isTrimFanxuan());
    // Removing 0.80 s of the 2 s file writes the other 1.20 s.
    EXPECT_EQ(c.fileListTableView()->cells().at(1)->cuttedTimeLabel()->text(), "00:00:01.20");
    // Choosing the files again leaves their ranges exactly as they were set.
    for (int round = 0; round < 3; ++round) {
        for (int row : {0, 1}) {
            w.selectRow(row);
            ASSERT_TRUE(WindowShots::waitUntil([&] { return c.previewBar()->player() != nullptr; }, 5000));
        }
    }
    EXPECT_EQ(w.clip(0)->cutTimeRange_start(), 500000);
    EXPECT_EQ(w.clip(0)->cutTimeRange_stop(), 1500000);
    EXPECT_EQ(w.clip(1)->cutTimeRange_start(), 600000);
    EXPECT_EQ(w.clip(1)->cutTimeRange_stop(), 1400000);
    // The fields show them as set (1.40 s is 1.39999998 as a float), so saving the fields again keeps them.
    EXPECT_EQ(e->stopFields()[2]->stringValue(), "01");
    EXPECT_EQ(e->stopFields()[3]->stringValue(), "40");
    w.waitForPreview();
    WindowShots::save(w.window, "batchcut-02-ranges-set");

    // An unrelated file already has the third file's name in the output folder.
    const QString folder = c.outputPath();
    {
        // A file that already holds the third output's name must be left alone; the window is
        // expected to write take03(2).mp4 instead.
        QFile mine(folder + "/take03.mp4");
        ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
        mine.write("mine");
    }

    w.click(c.startJoinnerBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return c.isRunning(); }, 5000));
    EXPECT_EQ(c.startJoinnerBtn()->contentTitle(), "Cancel");
    // No assertion: this wait only picks a moment mid-run for the screenshot, and it also returns
    // if the run ends first.
    WindowShots::waitUntil([&] { return c.exportCurrentIndex() >= 3 || w.idle(); }, 60000);
    WindowShots::save(w.window, "batchcut-03-cutting");
    ASSERT_TRUE(WindowShots::waitUntil([&] { return w.idle(); }, 180000));
    EXPECT_TRUE(w.alerts.isEmpty()) << w.alerts.join("|").toStdString();
    EXPECT_EQ(w.finishedDialogs, 1) << "the finished dialog";
    EXPECT_FLOAT_EQ(c.joinnerProgressView()->progress(), 1.0f);
    EXPECT_EQ(c.startJoinnerBtn()->contentTitle(), "Start");
    EXPECT_TRUE(c.listPanel()->removeBtn()->isEnabled());
    w.waitForPreview();
    WindowShots::save(w.window, "batchcut-04-done");
    // Removing 0.80 s of the 2 s file writes the other 1.20 s.
    EXPECT_EQ(c.fileListTableView()->cells().at(1)->cuttedTimeLabel()->text(), "00:00:01.20");
    EXPECT_GT(c.fileListTableView()->itemScrollview()->verticalScrollBar()->value(), 0)
        << "the list followed the file being written";
    // Only the last file written stays marked, and the list has scrolled down to follow it.
    EXPECT_EQ(selectedRows(c), QList<int>{19}) << "one row marked: the last one written";

    const QStringList written = everyFile(folder);
    // Twenty outputs plus the pre-existing take03.mp4 give 21 files.
    ASSERT_EQ(written.size(), 21) << written.join(",").toStdString();
    EXPECT_TRUE(written.contains("take03(2).mp4"));
    {
        QFile mine(folder + "/take03.mp4");
        ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
        EXPECT_EQ(mine.readAll(), "mine");
    }
    for (int i = 0; i < 20; ++i) {
        const QString out = w.clip(i)->exportPath();
        ASSERT_FALSE(out.isEmpty()) << i;
        EXPECT_EQ(QFileInfo(out).fileName(),
                  i == 2 ? QStringLiteral("take03(2).mp4") : QFileInfo(inputs[i]).fileName());
        const FfprobeResult probe = ffprobe(out.toStdString());
        ASSERT_TRUE(probe.ok) << out.toStdString();
        ASSERT_NE(probe.firstVideo(), nullptr);
        EXPECT_EQ(probe.firstVideo()->width, 160);
        EXPECT_EQ(probe.firstVideo()->height, 120);
        EXPECT_EQ(probe.count("audio"), 1);
        // Row 0 keeps 1.0 s, row 1 keeps 2.0 minus 0.8 = 1.2 s, the rest keep the whole 2 s; row
        // 1's two-piece output gets the wider tolerance.
        const double expected = i == 0 ? 1.0 : i == 1 ? 1.2 : 2.0;
        EXPECT_NEAR(probe.duration, expected, i == 1 ? 0.25 : 0.1) << out.toStdString();
    }

    // Again, cancelled at once: only whole files are left, each one new, and nothing is said.
    w.click(c.startJoinnerBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return c.isRunning(); }, 5000));
    w.click(c.startJoinnerBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return w.idle(); }, 20000));
    EXPECT_TRUE(w.alerts.isEmpty()) << w.alerts.join("|").toStdString();
    EXPECT_EQ(w.finishedDialogs, 1);
    const QStringList after = everyFile(folder);
    // 41 would be the 21 files plus a full second set of 20, so fewer shows the cancel stopped the
    // run.
    EXPECT_LT(after.size(), 41);
    for (const QString& name : after) {
        EXPECT_FALSE(name.startsWith('.')) << "no temporary part: " << name.toStdString();
        if (!written.contains(name)) {
            // Only files new since the first run are decoded; each must be whole.
            EXPECT_TRUE(ffmpegDecodesCleanly((folder + "/" + name).toStdString())) << name.toStdString();
        }
    }
}

TEST(BatchCutterWindow, AnOutputFolderThatCannotBeWrittenFailsEveryFileAndSaysSo) {
    Window w(copies(batchClip("blocked.mp4", 2), "batch-blocked", 2, "blocked"));
    BatchCutterWindowController& c = w.controller;
    w.add(2);
    // The output folder is a file: nothing can be written there.
    const QString notAFolder = w.env.root + "/not-a-folder";
    {
        QFile file(notAFolder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    c.setOutputPath(notAFolder);
    // Row 2 in remove mode makes the check cover both the keep and the remove way of writing.
    w.clip(1)->setIsTrimFanxuan(true);
    w.click(c.startJoinnerBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return w.idle(); }, 30000));
    ASSERT_EQ(w.alerts.size(), 1) << w.alerts.join("|").toStdString();
    EXPECT_TRUE(w.alerts[0].contains("blocked01.mp4: ")) << w.alerts[0].toStdString();
    EXPECT_TRUE(w.alerts[0].contains("blocked02.mp4: ")) << w.alerts[0].toStdString();
    EXPECT_FALSE(w.alerts[0].contains("error:")) << "sentences, never bare codes: " << w.alerts[0].toStdString();
    EXPECT_EQ(w.finishedDialogs, 0) << "never a success";
    EXPECT_FLOAT_EQ(c.joinnerProgressView()->progress(), 0.0f);
    // The env root holds only the blocking file afterwards, so a failed write leaves no partial
    // output behind.
    EXPECT_EQ(everyFile(w.env.root), QStringList{"not-a-folder"}) << "nothing left behind";
    EXPECT_EQ(c.startJoinnerBtn()->contentTitle(), "Start");
    EXPECT_TRUE(c.listPanel()->removeBtn()->isEnabled());
}

TEST(BatchCutterWindow, ClosingDuringABatchKeepsTheFinishedFilesAndSaysSo) {
    struct Case {
        int finished;
        QString question;
    };
    // The question depends on how many files were finished: none, one, or a count filled into the
    // message.
    const Case cases[] = {
        {0, ResourceBundle::localizedStringForKey("StopJobAndCloseMessage")},
        {1, ResourceBundle::localizedStringForKey("StopBatchAndCloseMessageOne")},
        {2, ResourceBundle::localizedStringForKey("StopBatchAndCloseMessage").arg(2)},
    };
    // Each case runs in its own scope so the window and gate are gone before the next case takes a
    // fresh output folder.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.finished);
        const QString folder = QString::fromStdString(MediaFixtures::freshDir("batch-closing-out"));
        QStringList written;
        {
            // The file after the finished ones waits at its gate, so the batch is surely running while it closes.
            GatedJobFactory gate(EngineJobFactory::shared());
            // The gate lets k.finished jobs through and holds the next one.
            gate.letThrough(k.finished);
            Window w(copies(batchClip("closing.mp4", 3), "batch-closing", 4, "closing"), gate);
            BatchCutterWindowController& c = w.controller;
            ASSERT_NO_FATAL_FAILURE(w.add(4));
            c.setOutputPath(folder);
            w.click(c.startJoinnerBtn());
            // The gate's waiting count reaching finished + 1 means the next file is held, so the
            // close happens during the run.
            ASSERT_TRUE(WindowShots::waitUntil([&] { return gate.waiting() == k.finished + 1; }, 60000));
            ASSERT_TRUE(c.isRunning());
            c.close();
            EXPECT_FALSE(c.isRunning());
            // The close stops the batch at once, but the runner may still be winding down, so the
            // test waits for it before reading the folder.
            ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.jobRunner().isBusy(); }, 20000));
            // The question before closing, answered with its first button; no error after the stop.
            EXPECT_EQ(w.alerts, QStringList{k.question});
            EXPECT_EQ(w.finishedDialogs, 0);
            written = everyFile(folder);
        }
        // Exactly the finished files remain, each named without a leading dot and each decodable.
        EXPECT_EQ(written.size(), k.finished) << written.join(",").toStdString();
        for (const QString& name : written) {
            EXPECT_FALSE(name.startsWith('.')) << "no temporary part: " << name.toStdString();
            EXPECT_TRUE(ffmpegDecodesCleanly((folder + "/" + name).toStdString())) << name.toStdString();
        }
    }
}

TEST(BatchCutterWindow, APortraitClipIsShownUprightInItsRow) {
    // A phone's clip: stored 320 x 180, shown turned a quarter (upright 180 x 320).
    const QString portrait = QString::fromStdString(MediaFixtures::make(
        "batch_portrait_320x180.mov",
        "-i " +
            MediaFixtures::quote(MediaFixtures::make("batch_portrait_320x180_upright_stored.mov",
                                                     "-f lavfi -i testsrc2=size=320x180:rate=25:duration=1 -c:v "
                                                     "libx264 -preset ultrafast -pix_fmt yuv420p")) +
            " -map 0 -c copy -metadata:s:v:0 rotate=90"));
    const QString landscape = QString::fromStdString(batchClip("landscape.mp4", 1));
    Window w({portrait, landscape});
    ASSERT_NO_FATAL_FAILURE(w.add(2));
    struct Case {
        int row;
        QString size;
        // E.g. 180 / 320 = 0.5625 for the upright portrait clip, 160 / 120 = 1.333 for the
        // landscape one.
        double shape; // width / height of the picture in the thumbnail
    };
    // The portrait fixture is stored 320 x 180 with rotate=90 metadata, so the row must report
    // 180x320.
    for (const Case& c : {Case{0, "180x320", 180.0 / 320.0}, Case{1, "160x120", 160.0 / 120.0}}) {
        SCOPED_TRACE(c.size.toStdString());
        JoinnerCell* cell = w.controller.fileListTableView()->cells().at(c.row);
        EXPECT_EQ(cell->sourceFrameLabel()->text(), c.size);
        // The thumbnail holds the picture in its own shape; what is left of its box shows nothing.
        const QImage thumb = w.clip(c.row)->thumbImage();
        ASSERT_FALSE(thumb.isNull());
        // The union of every non-transparent pixel gives the picture's bounding box inside the
        // thumbnail.
        QRect picture;
        for (int y = 0; y < thumb.height(); ++y)
            for (int x = 0; x < thumb.width(); ++x)
                if (qAlpha(thumb.pixel(x, y)) > 0)
                    picture |= QRect(x, y, 1, 1);
        ASSERT_FALSE(picture.isEmpty());
        // A tolerance of 0.03 on the width-to-height ratio allows for scaling to the thumbnail
        // size.
        EXPECT_NEAR(double(picture.width()) / picture.height(), c.shape, 0.03)
            << picture.width() << "x" << picture.height();
    }
    w.waitForPreview();
    WindowShots::save(w.window, "batchcut-portrait");
}

TEST(BatchCutterWindow, ASoundFileSaysItHasNoPictureAndTheBarStartsAfreshForNewFiles) {
    const QString sound = QString::fromStdString(
        MediaFixtures::make("batch_sound_only.m4a", "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 "
                                                    "-ac 2 -c:a aac -b:a 96k"));
    const QString video = QString::fromStdString(batchClip("landscape.mp4", 1));
    Window w({sound});
    BatchCutterWindowController& c = w.controller;
    ASSERT_NO_FATAL_FAILURE(w.add(1));
    // A sound-only file lists with "no picture" in place of a frame size.
    EXPECT_EQ(c.fileListTableView()->cells().at(0)->sourceFrameLabel()->text().toStdString(), "no picture");
    w.waitForPreview();
    WindowShots::save(w.window, "batchcut-sound-file");

    w.click(c.startJoinnerBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return w.idle(); }, 60000));
    EXPECT_TRUE(w.alerts.isEmpty()) << w.alerts.join("|").toStdString();
    // The sound file is written without alerts, so the bar fills to 1.
    EXPECT_FLOAT_EQ(c.joinnerProgressView()->progress(), 1.0f) << "the finished batch shows full";

    // A file added after the batch is not written yet: the bar no longer says it is.
    w.paths = {video};
    ASSERT_NO_FATAL_FAILURE(w.add(2));
    // Adding a file after a finished batch sets the bar back to 0.
    EXPECT_FLOAT_EQ(c.joinnerProgressView()->progress(), 0.0f);
    EXPECT_EQ(c.fileListTableView()->cells().at(1)->sourceFrameLabel()->text().toStdString(), "160x120");

    // One file that cannot be opened is spoken of as one.
    const QString junk = QString::fromStdString(MediaFixtures::freshDir("batch-one-junk")) + "/junk.mp4";
    {
        QFile file(junk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' are not media, so the add refuses the file and the list stays at two
        // rows.
        file.write(QByteArray(4096, 'x'));
    }
    w.paths = {junk};
    w.click(c.addfileBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.isAdding() && !w.alerts.isEmpty(); }, 10000));
    // With one refused file the alert uses the singular heading and names the file with the
    // not-media message.
    EXPECT_EQ(w.alerts.first().toStdString(),
              ("This file cannot be opened:\njunk.mp4: " + ResourceBundle::localizedStringForKey("fileRefusedNotMedia"))
                  .toStdString());
    EXPECT_EQ(c.fileList()->size(), 2);
}

TEST(BatchCutterWindow, TheLengthUnderThePreviewIsTheLengthTheRowShowsInBothModes) {
    Window w(copies(batchClip("length.mp4", 4), "batch-length", 1, "length"));
    BatchCutterWindowController& c = w.controller;
    w.add(1);
    w.selectRow(0);
    ClipTrimEditor& editor = *c.editArea()->editor();
    // On the 4 s clip the range becomes 1 s to 2 s, with the stop field typed before the start
    // field.
    w.type(editor.stopFields()[2], "02");
    w.type(editor.startFields()[2], "01");
    JoinnerCell* row = c.fileListTableView()->cells().at(0);
    // Keep: the range's second; Remove: the rest of the file around it. One length for one thing in each.
    QStringList shown;
    // Both modes are checked in turn: in each the editor's duration label must match the row's
    // label.
    for (QRadioButton* radio : {c.editArea()->actions()->unSelectTimeBtn(), c.editArea()->actions()->selectTimeBtn()}) {
        SCOPED_TRACE(radio->text().toStdString());
        w.click(radio);
        ASSERT_TRUE(radio->isChecked());
        EXPECT_EQ(editor.cutDurationValueLabel()->text().toStdString(),
                  row->cuttedTimeLabel()->stringValue().toStdString());
        shown << editor.cutDurationValueLabel()->text();
    }
    // Keep mode shows the 1 s range; remove mode shows the rest of the file, so the two texts
    // differ.
    EXPECT_EQ(shown.last(), "00:00:01.00");
    EXPECT_NE(shown.first(), shown.last()) << "Remove writes the file less the second";
}

// A film with a second sound track, subtitles and chapters keeps them in what the window writes: a kept range (a
// cut) and a removed one (a copy join of the rest).
TEST(BatchCutterWindow, AFilmKeepsEverySoundAndSubtitleTrackAndItsChapters) {
    const QStringList inputs = copies(MultiTrackClip::matroska(), "batch-multitrack", 2, "film", "mkv");
    Window w(inputs);
    BatchCutterWindowController& c = w.controller;
    ASSERT_NO_FATAL_FAILURE(w.add(2));
    // The first keeps 0.40 s to 1.60 s; the second cuts 0.60 s to 1.40 s out.
    ASSERT_NO_FATAL_FAILURE(typeRange(w, 0, "40", "1", "60"));
    ASSERT_NO_FATAL_FAILURE(typeRange(w, 1, "60", "1", "40"));
    w.click(c.editArea()->actions()->unSelectTimeBtn());
    ASSERT_TRUE(w.clip(1)->isTrimFanxuan());
    w.click(c.startJoinnerBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return w.idle(); }, 180000));
    EXPECT_TRUE(w.alerts.isEmpty()) << w.alerts.join("|").toStdString();
    const QStringList written = everyFile(c.outputPath());
    ASSERT_EQ(written.size(), 2) << written.join(",").toStdString();
    for (const QString& name : written) {
        const std::string path = (c.outputPath() + "/" + name).toStdString();
        // Each output must have every track of the source, both chapters and at least one subtitle
        // event.
        EXPECT_EQ(MultiTrackClip::tracks(path), MultiTrackClip::kAllTracks) << name.toStdString();
        EXPECT_EQ(MultiTrackClip::chaptersOf(path).size(), 2u) << name.toStdString() << ": both chapters reach in";
        EXPECT_FALSE(MultiTrackClip::events(path).empty()) << name.toStdString();
    }
}
