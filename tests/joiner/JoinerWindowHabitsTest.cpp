/*
 * Tests the joiner window's behaviour in less common situations. While a join runs, controls that
 * change the clips stay locked and come back after a cancel. The mouse wheel scrolls the clip list
 * without changing a transition. Start with no clips explains why, and the play button and time
 * label follow the preview. AVI thumbnails show the first picture, and undecodable clips get no
 * picture. Join set-up runs off the main thread and survives the window closing, and row text fits
 * its labels. Each test wraps a JoinnerWindowController in a ClipWindowDriver that supplies the
 * chosen paths and records alerts, then polls with WindowShots::waitUntil because probing, preview
 * and joining finish asynchronously.
 */
#include "JoinnerWindowController.h"

#include "AviClips.h"
#include "ClipWindowDriver.h"
#include "JoinClips.h"
#include "OpenPanel.h"
#include "WindowShots.h"
#include "support/Ffprobe.h"

#include "ArrowStepper.h"
#include "ClipPreviewBar.h"
#include "ClipTrimActions.h"
#include "ClipTrimEditor.h"
#include "EngineJobFactory.h"
#include "HelpClass.h"
#include "JoinnerCell.h"
#include "LQCutProgressView.h"
#include "LQMoviePlayer.h"
#include "LQProgressSlider.h"
#include "LQTextField.h"
#include "LabelField.h"
#include "MOQButton.h"
#include "MOQImageView.h"
#include "MediaProbe.h"
#include "ResourceBundle.h"
#include "SimpleData.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using Window = ClipWindowDriver<JoinnerWindowController>;

// Every control of the joiner that changes the list or a clip, with whether it is usable now.
std::vector<std::pair<std::string, bool>> editingControls(JoinnerWindowController& c) {
    // The fixed controls come first. Each row then adds three more entries, so the list grows with
    // the clip count. A test comparing against its full size therefore covers every row as well.
    // Of the start time fields only index 2 is checked here.
    std::vector<std::pair<std::string, bool>> controls = {
        {"add", c.addfileBtn()->isEnabled()},
        {"remove", c.removeBtn()->isEnabled()},
        {"clear", c.clearBtn()->isEnabled()},
        {"up", c.upBtn()->isEnabled()},
        {"down", c.downBtn()->isEnabled()},
        {"rows", c.fileListTableView()->enabele()},
        {"trim slider", !c.cutProgressView()->disable()},
        {"volume", !c.previewBar()->volumeSlider()->disable()},
        {"keep", c.trimActions()->selectTimeBtn()->isEnabled()},
        {"remove range", c.trimActions()->unSelectTimeBtn()->isEnabled()},
        {"reset", c.trimActions()->resetCutterBtn()->isEnabled()},
        {"apply to all", c.trimActions()->applytoallBtn()->isEnabled()},
        {"start field", c.trimEditor()->startFields()[2]->isEnabled()},
        {"start stepper", c.trimEditor()->startStepper()->isEnabled()},
        {"stop stepper", c.trimEditor()->stopStepper()->isEnabled()},
        {"[", c.previewBar()->startCutTimeBtn()->isEnabled()},
    };
    // Row entries are named from the cell's own index, so two rows never share a name, even while
    // the table is being re-fed.
    for (JoinnerCell* cell : c.fileListTableView()->cells()) {
        const std::string row = "row " + std::to_string(cell->index());
        controls.emplace_back(row + " click", cell->enabele());
        controls.emplace_back(row + " default format", cell->defaultoutputformat()->isEnabled());
        controls.emplace_back(row + " transition", cell->effectBtn()->isEnabled());
    }
    return controls;
}

// Keeps the names of enabled controls in editingControls order. An empty result means the whole
// editing surface is locked, and a result as long as editingControls means all of it is usable.
std::vector<std::string> usable(JoinnerWindowController& c) {
    std::vector<std::string> names;
    for (const auto& [name, enabled] : editingControls(c))
        if (enabled)
            names.push_back(name);
    return names;
}

} // namespace

TEST(JoinerWindowHabits, EverythingThatChangesTheClipsStaysLockedWhileAJoinRuns) {
    // One 12 s 640x360 clip used twice makes the join run long enough for the locked state to be
    // observed before it ends.
    const QString longer = QString::fromStdString(colourClip("yellow", 640, 360, 12));
    Window w({longer, longer});
    JoinnerWindowController& c = w.controller;
    w.add(2);
    w.clip(0)->setTransitionEffect(3); // encoded: the join takes a while
    w.click(c.startJoinnerBtn());
    // Waits up to 5 s for the run to begin. The empty vector then requires that not one control,
    // row entries included, is enabled.
    ASSERT_TRUE(WindowShots::waitUntil([&] { return c.isRunning(); }, 5000));
    EXPECT_EQ(usable(c), std::vector<std::string>{});

    // The add button is locked: a click opens no panel and adds nothing.
    int panels = 0;
    // The provider counts its calls and would hand back a path. If the locked button still opened
    // the panel, the count would rise and a clip would be added.
    OpenPanel::setProvider([&](const OpenPanelOptions&, QWidget*) {
        ++panels;
        return QStringList{longer};
    });
    QTest::mouseClick(c.addfileBtn(), Qt::LeftButton);
    w.settle();
    EXPECT_EQ(panels, 0);

    // Clips whose probe began before the join arrive while it runs, with a file that cannot be read: they are
    // listed, the alert is shown, and nothing unlocks; the start button still offers Cancel.
    const QString broken = QString::fromStdString(MediaFixtures::dir()) + "/joiner-locked-broken.mp4";
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a media file");
    file.close();
    // addFiles is called directly rather than through the locked button. The red clip is readable
    // and joins the two rows already there, while the text file is refused.
    c.addFiles({QString::fromStdString(colourClip("red", 160, 120, 2)), broken});
    // The list reaches 3 rows: the 2 from before plus the red clip, with the broken file not
    // counted.
    ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.isAdding() && c.fileList()->size() == 3; }, 10000));
    w.settle();
    // If the join had already finished, the lock checks below would pass trivially, so the test
    // stops here instead.
    ASSERT_TRUE(c.isRunning()) << "the join ended before the lock could be seen";
    // The single alert is for the refused broken file; the join itself raises none.
    EXPECT_EQ(w.alerts.size(), 1);
    EXPECT_EQ(c.startJoinnerBtn()->contentTitle(), "Cancel");
    EXPECT_EQ(usable(c), std::vector<std::string>{});
    // A re-feed of the rows (their format followed a change) keeps them locked too.
    c.outputClipsChanged();
    EXPECT_EQ(usable(c), std::vector<std::string>{});

    // The start button, now titled Cancel, stops the join on this second click.
    w.click(c.startJoinnerBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return w.idle(); }, 10000));
    const std::vector<std::string> unlocked = usable(c);
    // The two sizes match only when every control, including each of the three rows' entries, is
    // enabled again.
    EXPECT_EQ(unlocked.size(), editingControls(c).size()) << "every control comes back after the cancel";
}

TEST(JoinerWindowHabits, TheWheelScrollsTheListAndLeavesTheTransitionsAlone) {
    QStringList chosen;
    // Nine 1 s clips need more rows than the list's viewport shows, which gives the vertical
    // scroll bar a positive maximum.
    for (int i = 0; i < 9; ++i)
        chosen << QString::fromStdString(colourClip("red", 160, 120, 1));
    Window w(chosen);
    JoinnerWindowController& c = w.controller;
    w.add(9);
    QScrollBar* bar = c.fileListTableView()->itemScrollview()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "nine rows do not fit";
    ASSERT_EQ(bar->value(), 0);
    const QList<JoinnerCell*>& cells = c.fileListTableView()->cells();
    // Over a row, a row's picture, and a row's transition choice: the list moves, no transition changes.
    for (QWidget* target :
         std::vector<QWidget*>{cells.at(3), cells.at(4)->thumbImageView(), cells.at(5)->effectBtn()}) {
        // The three targets are row 3 itself, row 4's thumbnail and row 5's transition combo box.
        // For each, one notch must raise the scroll value.
        const int before = bar->value();
        Window::wheel(target, 1);
        EXPECT_GT(bar->value(), before) << target->metaObject()->className();
    }
    // Each clip's transition effect must still be 0, so the combo box under the pointer did not
    // take the wheel.
    for (const auto& clip : *c.fileList())
        EXPECT_EQ(clip->transitionEffect(), 0);
    // Enough turns reach the last row and its neighbour's transition choice.
    Window::wheel(c.fileListTableView()->cells().at(3), 20);
    // Twenty notches clamp at the maximum. Forty the other way over row 8 must clamp back at 0, so
    // the wheel keeps scrolling with the pointer over the last rows.
    EXPECT_EQ(bar->value(), bar->maximum());
    Window::wheel(c.fileListTableView()->cells().at(8), -40);
    EXPECT_EQ(bar->value(), 0);
}

TEST(JoinerWindowHabits, StartWithNothingSaysWhyAndIconButtonsSayWhatTheyDo) {
    Window w({QString::fromStdString(colourClip("red", 320, 240, 2))});
    JoinnerWindowController& c = w.controller;
    w.click(c.startJoinnerBtn());
    ASSERT_EQ(w.alerts.size(), 1);
    EXPECT_EQ(w.alerts.first(), ResourceBundle::localizedStringForKey("joinNoClipsstringValue"));
    // Without this check, two empty strings would satisfy the equality above.
    EXPECT_FALSE(w.alerts.first().isEmpty());
    EXPECT_FALSE(c.isRunning());
    EXPECT_EQ(c.startJoinnerBtn()->contentTitle(), "Start");

    // The driver's list of icon-only buttons lacking a tooltip must be empty both before and after
    // a clip is bound.
    EXPECT_EQ(w.iconButtonsWithoutToolTip(), QStringList{}) << "empty";
    w.add(1);
    EXPECT_EQ(w.iconButtonsWithoutToolTip(), QStringList{}) << "with a clip";
}

TEST(JoinerWindowHabits, ThePlayButtonAndTheTimeLabelFollowThePreview) {
    Window w({QString::fromStdString(colourClip("green", 160, 120, 4))});
    JoinnerWindowController& c = w.controller;
    w.add(1);
    ClipPreviewBar* bar = c.previewBar();
    // Paused, a seek moves the time label: the handles, the playhead buttons and typed times all seek.
    bar->seekTo(1.5);
    // Seeked while paused, the left label shows the time in HelpClass's format.
    EXPECT_EQ(bar->leftTimeLabel()->text(), HelpClass::returnTimeToStr(1.5f));
    LQCutProgressView* range = c.cutProgressView();
    range->setLowerValueUpperValue(0.5f, 1.0f);
    // The expected label is half the clip's duration, about 2 s for this 4 s clip.
    c.trimEditor()->actionMouseMovedForCutProgressViewBlock(range, 0.5f, 1.0f, 1);
    EXPECT_EQ(bar->leftTimeLabel()->text(), HelpClass::returnTimeToStr(float(0.5 * bar->duration())));
    // Typing 3 into start field 2 sets a 3 s start, and the preview seeks there.
    w.type(c.trimEditor()->startFields()[2], "3");
    EXPECT_EQ(bar->leftTimeLabel()->text(), HelpClass::returnTimeToStr(3.0f));

    // Space on the play button plays and shows pause; a press on the range while playing keeps the pause look.
    bar->playBtn()->setFocus();
    // Focus was given to the play button first, so the Space key is delivered to it.
    QTest::keyClick(bar->playBtn(), Qt::Key_Space);
    w.settle();
    // Playback starts asynchronously, hence the wait before the selected look is checked.
    ASSERT_TRUE(WindowShots::waitUntil([&] { return bar->isPlaying(); }, 2000));
    EXPECT_TRUE(bar->playBtn()->selected());
    // A release on the range at 0.25 while playing must neither pause playback nor reset the
    // button's pause look.
    c.trimEditor()->actionMouseUpForCutProgressViewBlock(range, 0.25f);
    EXPECT_TRUE(bar->isPlaying());
    EXPECT_TRUE(bar->playBtn()->selected());
    QTest::keyClick(bar->playBtn(), Qt::Key_Space);
    w.settle();
    ASSERT_TRUE(WindowShots::waitUntil([&] { return !bar->isPlaying(); }, 2000));
    EXPECT_FALSE(bar->playBtn()->selected());
}

TEST(JoinerWindowHabits, AviClipsShowTheirFirstPictureInTheRowAndThePreview) {
    for (const AviClip& avi : aviClips()) {
        SCOPED_TRACE(avi.name);
        // ffmpeg's own first picture fixes the expected colour. The model's thumbnail, the drawn
        // row and the preview must then all agree with it.
        ASSERT_EQ(ffmpegFirstPictureColour(avi.path), "red") << "ffmpeg's own first picture";
        Window w({QString::fromStdString(avi.path)});
        JoinnerWindowController& c = w.controller;
        w.add(1);
        w.waitForPreview();
        EXPECT_EQ(firstPictureColour(w.clip(0)->thumbImage()), "red") << "the row's picture";
        const QImage shown = c.fileListTableView()->cells().at(0)->thumbImageView()->grab().toImage();
        EXPECT_EQ(firstPictureColour(shown), "red") << "the row's picture as drawn";
        ASSERT_NE(c.previewBar()->player(), nullptr);
        // The preview may draw some time after loading, so this polls up to 5 s. On failure it
        // grabs again to report the colour actually shown.
        ASSERT_TRUE(WindowShots::waitUntil(
            [&] { return firstPictureColour(c.previewBar()->player()->view()->grab().toImage()) == "red"; }, 5000))
            << "the preview before Play shows "
            << firstPictureColour(c.previewBar()->player()->view()->grab().toImage());
        EXPECT_FALSE(c.previewBar()->isPlaying());
    }
}

TEST(JoinerWindowHabits, AClipWhosePicturesCannotBeDecodedGetsNoPictureRatherThanABlackOne) {
    const std::string undecodable =
        rewrittenAvi(aviClips().front().path, "avi_undecodable_ac3.avi", AviRewrite::UndecodablePictures);
    // The rewritten copy keeps a readable container, but its pictures cannot be decoded, so ffmpeg
    // yields no red first picture either.
    ASSERT_NE(ffmpegFirstPictureColour(undecodable), "red") << "ffmpeg decodes no first picture either";
    // The probe is called directly with the TrimEndAndIcon variant. The result must exist with a
    // positive width and a null thumbnail, not a black image.
    const std::shared_ptr<SimpleData> clip =
        MediaProbe::getVideoInfomation(QString::fromStdString(undecodable), MediaProbe::Variant::TrimEndAndIcon);
    ASSERT_NE(clip, nullptr) << "the file itself is readable";
    EXPECT_GT(clip->sourceData()->width(), 0);
    EXPECT_TRUE(clip->thumbImage().isNull()) << firstPictureColour(clip->thumbImage());
}

namespace {

// The engine's jobs, noting whether each was made on the main thread.
// What the jobs of a ThreadNotingFactory met; shared with them, as a job may outlive its window.
struct SetUpNotes {
    std::vector<bool> onMainThread; // for each job set up
    std::atomic<bool> hold{false};  // while set, a set-up waits after adding the clips, as a slow probe would
    std::atomic<int> waiting{0};    // set-ups waiting there
    std::atomic<int> closed{0};     // jobs closed
};

// The engine's jobs, noting on which thread each was set up (its output path is its set-up's last call, after the
// clips were added).
struct ThreadNotingJob : MediaJob {
    // Wraps a real engine job and the factory's shared notes, holding both for the job's whole
    // lifetime.
    ThreadNotingJob(std::shared_ptr<MediaJob> inner, std::shared_ptr<SetUpNotes> notes)
        : inner(std::move(inner)), notes(std::move(notes)) {}
    // Every call is forwarded to the inner job; only setOutputPath and close also record into the
    // notes.
    Kind kind() const override { return inner->kind(); }
    void* handle() const override { return inner->handle(); }
    int setInputMedia(const QString& path) override { return inner->setInputMedia(path); }
    int setOutputPath(const QString& path) override {
        // Records whether the set-up runs on the application's main thread by comparing thread
        // objects.
        notes->onMainThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
        // The counter rises before the 2 ms polling loop, so the test can see a set-up parked
        // there. It falls again before the output path is forwarded.
        ++notes->waiting;
        while (notes->hold.load())
            QThread::msleep(2);
        --notes->waiting;
        return inner->setOutputPath(path);
    }
    int start() override { return inner->start(); }
    bool startSucceeded(int result) const override { return inner->startSucceeded(result); }
    double progress() override { return inner->progress(); }
    int stop() override { return inner->stop(); }
    // Counts each close before forwarding, so a test can check that a job's handle is closed
    // exactly once.
    int close() override {
        ++notes->closed;
        return inner->close();
    }

    std::shared_ptr<MediaJob> inner;
    std::shared_ptr<SetUpNotes> notes;
};

struct ThreadNotingFactory : MediaJobFactory {
    // Takes jobs from the shared engine factory. A null job stays null; any other is wrapped with
    // this factory's notes.
    std::shared_ptr<MediaJob> create(MediaJob::Kind kind) override {
        std::shared_ptr<MediaJob> job = EngineJobFactory::shared().create(kind);
        return job ? std::make_shared<ThreadNotingJob>(std::move(job), notes) : nullptr;
    }
    // The notes are held by shared pointer, so jobs that outlive the window or factory can still
    // write into them.
    std::shared_ptr<SetUpNotes> notes = std::make_shared<SetUpNotes>();
};

} // namespace

TEST(JoinerWindowHabits, TheClipsAreGivenToTheJoinOffTheMainThread) {
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("joiner-prepared"));
    const QString gone = folder + "/gone.mp4";
    // This copy is added later and deleted before its join, so it must be a separate file from the
    // fixture.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(patternClip("testsrc2", 2)), gone));
    ThreadNotingFactory factory;
    Window w({QString::fromStdString(patternClip("testsrc2", 2)), QString::fromStdString(patternClip("testsrc", 2))},
             factory);
    JoinnerWindowController& c = w.controller;
    w.add(2);
    c.setOutputPath(folder + "/out");
    w.click(c.startJoinnerBtn());
    // The wait needs both idle and exactly one finished dialog, so it ends only after a successful
    // join.
    ASSERT_TRUE(WindowShots::waitUntil([&] { return w.idle() && w.finishedDialogs == 1; }, 60000));
    // Exactly one set-up is recorded, made on a thread other than the main one.
    EXPECT_EQ(factory.notes->onMainThread, std::vector<bool>{false}) << "opening each clip's file holds no window";
    const QStringList written = QDir(folder + "/out").entryList(QDir::Files);
    ASSERT_EQ(written.size(), 1);
    // Two 2 s clips joined give about 4 s.
    EXPECT_NEAR(ffprobe((folder + "/out/" + written.first()).toStdString()).duration, 4.0, 0.1);
    EXPECT_TRUE(w.alerts.isEmpty()) << w.alerts.join("|").toStdString();

    // A clip whose file went after it was added: the engine refuses it, which is said, and nothing is written.
    w.paths = {gone};
    // The argument is the row count expected afterwards: the two from before plus the copy.
    w.add(3);
    // The file is removed after being added, so the window holds the clip but the engine cannot
    // open it.
    ASSERT_TRUE(QFile::remove(gone));
    w.click(c.startJoinnerBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return w.idle() && !w.alerts.isEmpty(); }, 20000));
    // The refusal must read as a sentence rather than raw engine text containing "error:".
    EXPECT_FALSE(w.alerts.first().contains("error:")) << w.alerts.first().toStdString();
    EXPECT_TRUE(w.alerts.first().endsWith('.')) << "a sentence: " << w.alerts.first().toStdString();
    // The dialog count stays at 1 and the folder keeps only the first join's file, so the refused
    // join wrote nothing.
    EXPECT_EQ(w.finishedDialogs, 1);
    EXPECT_EQ(QDir(folder + "/out").entryList(QDir::Files), written);
    EXPECT_EQ(c.startJoinnerBtn()->contentTitle(), "Start");
    EXPECT_TRUE(c.startJoinnerBtn()->isEnabled());
    EXPECT_EQ(usable(c).size(), editingControls(c).size()) << "the window is ready again";
}

TEST(JoinerWindowHabits, AWindowClosedWhileItsJoinIsSetUpGoesQuietly) {
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("joiner-closed-in-set-up"));
    const QString clip = QString::fromStdString(patternClip("testsrc2", 2));
    ThreadNotingFactory factory;
    // Hold is set before any join, so each set-up parks inside setOutputPath.
    factory.notes->hold = true;
    // The first pass closes through the window, with the driver answering the stop question. The
    // second pass only destroys the window at the end of the scope while set-up is held.
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "closed by the person" : "window gone");
        // The notes persist across both passes, so each pass counts closes from its own baseline.
        const int closedBefore = factory.notes->closed.load();
        {
            Window w({clip, clip}, factory);
            JoinnerWindowController& c = w.controller;
            w.add(2);
            c.setOutputPath(folder);
            w.click(c.startJoinnerBtn());
            // A waiting count of 1 means the join's set-up has reached setOutputPath and is parked
            // there.
            ASSERT_TRUE(WindowShots::waitUntil([&] { return factory.notes->waiting.load() == 1; }, 20000));
            if (answered) {
                // Asked whether to stop the job and close: yes. The job, still being set up, never starts.
                c.close();
                // The hold is released only after close, so set-up finishes after the window has
                // asked to stop the job.
                factory.notes->hold = false;
                ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.jobRunner().isBusy(); }, 20000));
                EXPECT_EQ(w.alerts.join("|"), ResourceBundle::localizedStringForKey("StopJobAndCloseMessage"));
                EXPECT_EQ(w.finishedDialogs, 0);
                // Hold is restored before the window is destroyed, so both passes leave the scope
                // with set-up held.
                factory.notes->hold = true;
            }
        }
        factory.notes->hold = false;
        // Released after the window is gone, set-up ends and exactly one more close is counted for
        // this pass.
        ASSERT_TRUE(WindowShots::waitUntil([&] { return factory.notes->closed.load() == closedBefore + 1; }, 20000))
            << "the job's handle is closed once its set-up is over";
        factory.notes->hold = true;
    }
    // Neither pass leaves anything, hidden files included, in the output folder.
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST(JoinerWindowHabits, RowTextKeepsItsUnderscoresAndDescenders) {
    Window w({QString::fromStdString(colourClip("gray", 160, 120, 1))});
    w.add(1);
    JoinnerCell* row = w.controller.fileListTableView()->cells().at(0);
    // The source label must show an underscore for the height check below to cover it.
    ASSERT_TRUE(row->scrLabel()->text().contains('_'));
    // Only visible labels are checked. Each must be at least one font line tall and lie wholly
    // inside the row, or underscores and descenders would be cut off.
    for (LabelField* label : row->findChildren<LabelField*>()) {
        if (!label->isVisible())
            continue;
        SCOPED_TRACE(label->text().toStdString());
        // The line is drawn from the label's top: it must be as tall as the font's line, and inside the row.
        EXPECT_GE(label->height(), QFontMetrics(label->font()).height());
        EXPECT_TRUE(row->rect().contains(label->geometry())) << label->y() << "+" << label->height();
    }
}
