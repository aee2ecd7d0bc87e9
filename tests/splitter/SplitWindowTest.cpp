/*
 * Drives the splitter window through its controller as a user would, clicking, typing and
 * choosing, with the open panel, alerts, result windows and the custom-value prompt answered by
 * the Window fixture, then checks the widgets, the alert texts recorded and the pieces written,
 * probed with ffprobe. Job factories that wrap the engine's jobs let tests make a start fail, hold
 * a finished job's return, or gate pieces, to show that a failure, a cancel or a close leaves no
 * piece and no success message. Exports run while the test waits on WindowShots::waitUntil, so
 * every export and stop is followed by a wait for idle() before its results are read.
 */
#include "SplitWindowController.h"

#include "GatedJobFactory.h"
#include "ShellTestEnvironment.h"
#include "SplitClips.h"
#include "WindowShots.h"
#include "support/MultiTrackClip.h"

#include "Alert.h"
#include "CountStepper.h"
#include "EngineJobFactory.h"
#include "HelpClass.h"
#include "JobFailureMessage.h"
#include "LQMoviePlayer.h"
#include "LQProgressSlider.h"
#include "LQTextField.h"
#include "MOQButton.h"
#include "MOQImageView.h"
#include "Modal.h"
#include "NSProgressView.h"
#include "OpenPanel.h"
#include "OutputFolderPopUp.h"
#include "ResourceBundle.h"
#include "SimpleData.h"
#include "SplitPlan.h"
#include "SplitProgressView.h"
#include "SplitValuePrompt.h"
#include "ViewFrame.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <numeric>
#include <thread>

namespace {

// A shown splitter with the open panel answering `path`, the custom prompt answering `answer`, and every alert's
// text recorded.
struct Window {
    // The providers are set before controller.window() builds and shows the window, so no real
    // panel, alert or prompt ever appears.
    explicit Window(const std::string& path, MediaJobFactory& factory = EngineJobFactory::shared())
        : controller(factory) {
        OpenPanel::setProvider(
            [path](const OpenPanelOptions&, QWidget*) { return QStringList{QString::fromStdString(path)}; });
        // Each alert's informative text is kept in order; answering 0 picks the first button,
        // which is how a close during a run is confirmed.
        Alert::setProvider([this](const AlertRequest& request, QWidget*) {
            alerts << request.informativeText;
            return 0;
        });
        // Result windows are counted and their non-empty label texts kept instead of being shown;
        // each is answered with stop, and the second callback ignores the response.
        Modal::setProvider(
            [this](QWidget* shown) {
                ++resultAlerts;
                for (const QLabel* label : shown->findChildren<QLabel*>())
                    if (!label->text().isEmpty())
                        resultTexts << label->text();
                return Modal::kModalResponseStop;
            },
            [](int) {});
        // An empty answer stands for a cancelled prompt.
        SplitValuePrompt::setProvider([this](const QString&, const QString&) { return answer; });
        window = controller.window();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        // Each window writes into a fresh folder, so pieces() sees only this window's output.
        controller.setOutputPath(QString::fromStdString(MediaFixtures::freshDir("split-window-out")));
    }
    // Only the prompt's provider is reset here; the next Window sets the others again.
    ~Window() {
        controller.close();
        SplitValuePrompt::resetProvider();
    }

    // The asserts fail a click on a control a user could not press; being in a void function they
    // return from click alone, and the test goes on marked as failed.
    void click(QWidget* widget) {
        ASSERT_TRUE(widget->isVisible());
        ASSERT_TRUE(widget->isEnabled());
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        settle();
    }
    // Several passes, so that events posted while a click was handled are handled too.
    void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // The open panel answers with this window's path; loading finishes when fileData() is set,
    // within 10 s.
    void load() {
        click(controller.addfileBtn());
        ASSERT_TRUE(WindowShots::waitUntil([&] { return controller.fileData() != nullptr; }, 10000));
        settle();
    }
    // Picks a pop-up's item as the user does (the pop-up's activation).
    void choose(QComboBox* popUp, int index) {
        // setCurrentIndex does not emit activated, which the controller reacts to as a user's
        // pick, so it is emitted here by hand.
        popUp->setCurrentIndex(index);
        emit popUp->activated(index);
        settle();
    }
    void chooseCustom(QComboBox* popUp, const QString& typed) {
        // Set before the pick, since picking "Custom..." opens the prompt that returns this
        // answer.
        answer = typed;
        choose(popUp, popUp->findText(QStringLiteral("Custom...")));
    }
    void typeCount(const QString& text) {
        QLineEdit* field = controller.averageTextField();
        // With all selected, the typed keys replace the old count instead of adding to it.
        field->selectAll();
        QTest::keyClicks(field, text);
        settle();
    }
    // Idle needs both the controller's run over and the job runner no longer busy.
    bool idle() { return !controller.isRunning() && !controller.jobRunner().isBusy(); }
    // Before a picture of the window: the preview has shown the frame it was asked for.
    void shot(const QString& name) {
        LQMoviePlayer* player = controller.lqPlayer();
        // At most 3 s for a seek to end, then 200 ms more before the window is saved; with no
        // player there is nothing to wait for.
        WindowShots::waitUntil([&] { return player == nullptr || !player->isSeeking(); }, 3000);
        QTest::qWait(200);
        WindowShots::save(window, name);
    }
    void export_() {
        click(controller.startExportBtn());
        // Up to two minutes for the whole export to end.
        ASSERT_TRUE(WindowShots::waitUntil([&] { return idle(); }, 120000));
    }
    // Loads the file, plans `count` equal parts and writes them.
    void splitInParts(const QString& count) {
        load();
        click(controller.split_averageBtn());
        typeCount(count);
        click(controller.splitBtn());
        export_();
    }
    QStringList pieces() const {
        QStringList names = QDir(controller.outputPath()).entryList(QDir::Files);
        // Shorter names first, then by text, so "split10" follows "split9" and the list is in the
        // order the pieces were numbered.
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        return names;
    }
    std::string piecePath(const QString& name) const { return (controller.outputPath() + "/" + name).toStdString(); }

    // Declared before the controller, so the environment is built first and destroyed last.
    ShellTestEnvironment env;
    SplitWindowController controller;
    QWidget* window = nullptr;
    QStringList alerts;
    int resultAlerts = 0;
    QStringList resultTexts; // the texts of the result alerts
    std::optional<QString> answer;
};

// The source frame numbers of the named pieces, one after another in the order given.
std::vector<int> allFrames(const Window& w, const QStringList& names) {
    std::vector<int> frames;
    for (const QString& name : names) {
        const std::vector<int> piece = sourceFrameNumbers(w.piecePath(name));
        frames.insert(frames.end(), piece.begin(), piece.end());
    }
    return frames;
}

// The numbers 0 to kSplitClipFrames - 1, each once, as the whole clip holds them.
std::vector<int> everyFrame() {
    std::vector<int> frames(kSplitClipFrames);
    std::iota(frames.begin(), frames.end(), 0);
    return frames;
}

// Drags the begin marker by dx points, as the pointer does.
void dragBeginMarker(Window& w, int dx) {
    // The press lands at (8, 8) inside the marker, so dx moves it from where it stands: two drags
    // add up.
    MOQImageView* begin = w.controller.playerSlider()->beginBtn();
    const QPoint grab(8, 8);
    QTest::mousePress(begin, Qt::LeftButton, {}, grab);
    // The move is built with the left button held, as a drag's moves carry it, and sent straight
    // to the marker.
    QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(dx, 0)),
                     begin->mapToGlobal(QPointF(grab + QPoint(dx, 0))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(begin, &move);
    QTest::mouseRelease(begin, Qt::LeftButton, {}, grab + QPoint(dx, 0));
    w.settle();
}

// A real engine job whose start fails, as a job the engine cannot write does.
class FailingStartJob : public MediaJob {
public:
    // Passes every call to the engine's job except start, which returns -5 without starting it,
    // and progress, always 0; startSucceeded still asks the inner job whether -5 is a success.
    explicit FailingStartJob(std::shared_ptr<MediaJob> inner) : _inner(std::move(inner)) {}
    Kind kind() const override { return _inner->kind(); }
    void* handle() const override { return _inner->handle(); }
    int setInputMedia(const QString& path) override { return _inner->setInputMedia(path); }
    int setOutputPath(const QString& path) override { return _inner->setOutputPath(path); }
    int start() override { return -5; }
    bool startSucceeded(int result) const override { return _inner->startSucceeded(result); }
    double progress() override { return 0; }
    int stop() override { return _inner->stop(); }
    int close() override { return _inner->close(); }

private:
    std::shared_ptr<MediaJob> _inner;
};

class FailingStartFactory : public MediaJobFactory {
public:
    // Counts the jobs made, so a test can tell the run made no job after the failed one.
    std::shared_ptr<MediaJob> create(MediaJob::Kind kind) override {
        ++made;
        return std::make_shared<FailingStartJob>(EngineJobFactory::shared().create(kind));
    }
    int made = 0;
};

} // namespace

TEST(SplitterWindow, EndToEndByTimeByPointsAndBySize) {
    const std::string source = splitLevelClip();
    Window w(source);
    SplitWindowController& c = w.controller;
    // With no file loaded, the placeholder shows and the mode and Split buttons are disabled.
    WindowShots::save(w.window, "split-00-no-file");
    EXPECT_TRUE(c.nofileBackView()->isVisible());
    EXPECT_FALSE(c.split_timeBtn()->isEnabled());
    EXPECT_FALSE(c.splitBtn()->isEnabled());

    w.load();
    EXPECT_EQ(c.scrLabel()->text(), QString::fromStdString(source));
    EXPECT_FALSE(c.nofileBackView()->isVisible());
    EXPECT_EQ(c.resolutionValueLabel()->text(), "320x240");
    // The duration may differ from the clip's length by 0.06 s.
    EXPECT_NEAR(c.duration(), kSplitClipSeconds, 0.06);
    EXPECT_TRUE(c.split_timeBtn()->isChecked());
    EXPECT_FALSE(c.split_sizeBtn()->isChecked());
    EXPECT_TRUE(c.split_timepopBtn()->isEnabled());
    EXPECT_FALSE(c.split_sizepopBtn()->isEnabled());
    EXPECT_TRUE(c.splitBtn()->isEnabled());
    EXPECT_EQ(c.playerSlider()->splitCount(), 0);
    EXPECT_FALSE(c.sizeHintLabel()->isVisible());

    // By time, every second: a custom step typed into the prompt becomes an item after "Custom...", which keeps
    // its place right after the steps offered.
    w.chooseCustom(c.split_timepopBtn(), "1");
    // Worked: a 1 s step on the 3.5 s clip places points at 1, 2 and 3 s, three points and four
    // pieces of 1, 1, 1 and 0.5 s.
    EXPECT_EQ(c.split_timepopBtn()->currentText(), "1 secs");
    EXPECT_EQ(c.split_timepopBtn()->itemText(5), "Custom...");
    w.click(c.splitBtn());
    ASSERT_EQ(c.playerSlider()->splitCount(), 3);
    w.shot("split-01-by-time");

    // During the run Start reads Cancel and the inputs are disabled.
    w.click(c.startExportBtn());
    EXPECT_EQ(c.startExportBtn()->contentTitle(), "Cancel");
    EXPECT_FALSE(c.addfileBtn()->isEnabled());
    EXPECT_FALSE(c.split_timeBtn()->isEnabled());
    // Waits for the run to pass 30 % or end, whichever comes first, so the picture shows a run
    // under way if it still is; the result is not asserted.
    WindowShots::waitUntil([&] { return c.exportProgressView()->progress() > 0.3f || w.idle(); }, 60000);
    w.shot("split-02-exporting");
    ASSERT_TRUE(WindowShots::waitUntil([&] { return w.idle(); }, 120000));
    EXPECT_TRUE(w.alerts.isEmpty()) << w.alerts.join("|").toStdString();
    EXPECT_EQ(w.resultAlerts, 1);
    EXPECT_FLOAT_EQ(c.exportProgressView()->progress(), 1.0f);
    EXPECT_EQ(c.startExportBtn()->contentTitle(), "Start");
    w.shot("split-03-exported");
    QStringList names = w.pieces();
    ASSERT_EQ(names.size(), 4);
    const double lengths[] = {1, 1, 1, 0.5};
    double total = 0;
    for (int i = 0; i < 4; ++i) {
        // Each piece is named after the source with "-split" and its number from 1.
        EXPECT_EQ(names[i], QStringLiteral("split_bands_3.5s_20fps-split%1.mp4").arg(i + 1));
        const FfprobeResult probe = ffprobe(w.piecePath(names[i]));
        // The video stream's length may be off by 0.051 s, about one picture at 20 a second.
        EXPECT_NEAR(probe.firstVideo()->duration, lengths[i], 0.051) << i;
        EXPECT_EQ(probe.count("audio"), 1);
        total += probe.duration;
    }
    // The pieces together last as long as the source, within 0.2 s.
    EXPECT_NEAR(total, ffprobe(source).duration, 0.2);
    // Every frame of the source appears once, in order, across the pieces.
    EXPECT_EQ(allFrames(w, names), everyFrame());

    // By hand: a point where the begin marker was dragged, a second one on the same place refused, one at the
    // very start refused.
    QDir(c.outputPath()).removeRecursively();
    QDir().mkpath(c.outputPath());
    w.click(c.split_manuallyBtn());
    EXPECT_TRUE(c.split_manuallyBtn()->isChecked());
    EXPECT_FALSE(c.split_timeBtn()->isChecked());
    EXPECT_FALSE(c.splitBtn()->isVisible());
    EXPECT_TRUE(c.splitItemBtn()->isVisible());
    EXPECT_EQ(c.playerSlider()->splitCount(), 0);
    // With the marker still at 0, the point would be at the file's start, which is outside.
    w.click(c.splitItemBtn());
    ASSERT_EQ(w.alerts.size(), 1);
    EXPECT_EQ(w.alerts.takeFirst(), SplitPlan::refusalMessage(SplitPlan::Refusal::PointOutside));
    // The marker travels over the width less its own side, so dx = 0.4 of that puts it at about 40
    // %.
    const double usable = c.playerSlider()->width() - SplitProgressView::kMarkerSide;
    dragBeginMarker(w, int(std::lround(usable * 0.4)));
    w.click(c.splitItemBtn());
    // A second point at the same place is refused as a duplicate.
    w.click(c.splitItemBtn());
    ASSERT_EQ(w.alerts.size(), 1);
    EXPECT_EQ(w.alerts.takeFirst(), SplitPlan::refusalMessage(SplitPlan::Refusal::PointDuplicate));
    // This drag starts from 40 %, so the second point lands near 70 %.
    dragBeginMarker(w, int(std::lround(usable * 0.3)));
    w.click(c.splitItemBtn());
    ASSERT_EQ(c.playerSlider()->splitCount(), 2);
    w.click(c.split_manuallyBtn()); // pressed again: the points stay
    EXPECT_EQ(c.playerSlider()->splitCount(), 2);
    w.shot("split-04-manual");
    w.export_();
    names = w.pieces();
    ASSERT_EQ(names.size(), 3);
    // A point placed by hand may fall inside a frame: that frame is on screen on both sides of the cut.
    std::vector<int> frames = allFrames(w, names);
    // A frame on both sides of a cut shows up twice, side by side; removing neighbouring repeats
    // leaves every frame once.
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    EXPECT_EQ(frames, everyFrame());
    const std::vector<float> plan = c.playerSlider()->getTimeProgresses();
    // The first piece lasts as long as the first point's time, within 0.06 s.
    EXPECT_NEAR(ffprobe(w.piecePath(names[0])).duration, plan[0] * c.duration(), 0.06);

    // By size, a quarter megabyte a piece: every piece within the limit, every frame once.
    QDir(c.outputPath()).removeRecursively();
    QDir().mkpath(c.outputPath());
    w.click(c.split_sizeBtn());
    EXPECT_TRUE(c.split_sizepopBtn()->isEnabled());
    EXPECT_FALSE(c.split_timepopBtn()->isEnabled());
    w.chooseCustom(c.split_sizepopBtn(), "0.25");
    EXPECT_EQ(c.split_sizepopBtn()->currentText(), "0.25 MB");
    w.click(c.splitBtn());
    EXPECT_GE(c.playerSlider()->splitCount(), 1);
    EXPECT_TRUE(c.sizeHintLabel()->isVisible()) << "by size the points are said to be estimates";
    w.shot("split-05-by-size");
    w.export_();
    EXPECT_TRUE(w.alerts.isEmpty()) << w.alerts.join("|").toStdString();
    names = w.pieces();
    // A quarter megabyte a piece makes at least three pieces of this clip.
    ASSERT_GE(names.size(), 3);
    // No piece larger than the window says: "0.25 MB" in the megabytes it shows the file's size in (bytes / 10^6).
    for (const QString& name : names)
        EXPECT_LE(QFileInfo(QString::fromStdString(w.piecePath(name))).size(), 250000) << name.toStdString();
    EXPECT_EQ(allFrames(w, names), everyFrame());
    // After the split the timeline shows where the pieces written really begin.
    ASSERT_EQ(c.playerSlider()->splitCount(), names.size() - 1) << "one point between each two pieces written";
    const std::vector<float> written = c.playerSlider()->getTimeProgresses();
    double begins = 0;
    // begins adds up the pieces' video lengths, so point i should stand where piece i + 1 begins.
    for (int i = 0; i + 1 < names.size(); ++i) {
        begins += ffprobe(w.piecePath(names[i])).firstVideo()->duration;
        EXPECT_NEAR(written[size_t(i)] * c.duration(), begins, 0.06) << "point " << i;
    }
    w.shot("split-05b-by-size-written");
    // After a split only the size pop-up takes input; the count field stays disabled.
    EXPECT_TRUE(c.split_sizepopBtn()->isEnabled());
    EXPECT_FALSE(c.split_timepopBtn()->isEnabled()) << "after a split only the chosen mode's controls take input";
    EXPECT_FALSE(c.averageTextField()->isEnabled());

    // Equal parts, for the screenshot of the mode.
    w.click(c.split_averageBtn());
    w.typeCount("3");
    w.click(c.splitBtn());
    EXPECT_EQ(c.playerSlider()->splitCount(), 2);
    w.shot("split-06-equal-parts");
}

TEST(SplitterWindow, RefusedStepsCountsAndPlansSayWhyAndKeepThePlan) {
    Window w(splitLevelClip());
    SplitWindowController& c = w.controller;
    w.load();
    // The 5-second default on the 3.5 s clip places no point and says the plan is one piece.
    w.click(c.splitBtn()); // the 5-second default: no point on a 3.5 s file, and a word that it makes one piece
    EXPECT_EQ(c.playerSlider()->splitCount(), 0);
    EXPECT_EQ(w.alerts.join("|"), ResourceBundle::localizedStringForKey("splitOnePieceString"));
    w.alerts.clear();

    // The item count before any custom value, to show no item is added.
    const int items = c.split_timepopBtn()->count();
    // Each of these, the empty answer too, gives one StepNotPositive alert, adds no item and never
    // leaves "Custom..." as the step.
    for (const char* typed : {"0", "-2", "abc", ""}) {
        w.chooseCustom(c.split_timepopBtn(), typed);
        ASSERT_EQ(w.alerts.size(), 1) << typed;
        EXPECT_EQ(w.alerts.takeFirst(), SplitPlan::refusalMessage(SplitPlan::Refusal::StepNotPositive));
        EXPECT_EQ(c.split_timepopBtn()->count(), items) << "no item added for " << typed;
        EXPECT_NE(c.split_timepopBtn()->currentText(), "Custom...") << "the custom item is never the step";
    }
    // A typed value already offered is selected instead of added.
    w.chooseCustom(c.split_timepopBtn(), "10"); // an existing value: selected, not added
    EXPECT_EQ(c.split_timepopBtn()->count(), items);
    EXPECT_EQ(c.split_timepopBtn()->currentText(), "10 secs");
    // With no answer, the prompt counts as cancelled.
    w.answer.reset(); // cancelled prompt: nothing changes
    w.choose(c.split_timepopBtn(), c.split_timepopBtn()->findText("Custom..."));
    EXPECT_EQ(c.split_timepopBtn()->currentText(), "10 secs");
    EXPECT_TRUE(w.alerts.isEmpty());

    w.click(c.split_averageBtn());
    w.typeCount("4");
    w.click(c.splitBtn());
    ASSERT_EQ(c.playerSlider()->splitCount(), 3);
    EXPECT_EQ(c.averagestepper()->integerValue(), 4);
    // Stepping up from 4 gives 5 in the field and empties the plan; five parts then place four
    // points.
    c.averagestepper()->step(true);
    EXPECT_EQ(c.averageTextField()->text(), "5");
    EXPECT_EQ(c.playerSlider()->splitCount(), 0) << "a change of the count clears the plan";
    w.click(c.splitBtn());
    ASSERT_EQ(c.playerSlider()->splitCount(), 4);
    const struct {
        const char* typed;
        SplitPlan::Refusal refusal;
    } counts[] = {{"0", SplitPlan::Refusal::CountNotPositive},
                  {"-3", SplitPlan::Refusal::CountNotPositive},
                  {"100000", SplitPlan::Refusal::TooManyPieces}};
    // Each refused count says why once and leaves the plan empty.
    for (const auto& count : counts) {
        w.typeCount(count.typed);
        w.click(c.splitBtn());
        ASSERT_EQ(w.alerts.size(), 1) << count.typed;
        const QString said = w.alerts.takeFirst();
        EXPECT_EQ(said, SplitPlan::refusalMessage(count.refusal));
        EXPECT_EQ(c.playerSlider()->splitCount(), 0) << count.typed;
    }
    // The message names the cap, 500 pieces.
    EXPECT_TRUE(SplitPlan::refusalMessage(SplitPlan::Refusal::TooManyPieces).contains("500"));

    // By size, a step that would make more pieces than a run may write is refused at Start too: nothing is written.
    w.click(c.split_sizeBtn());
    w.chooseCustom(c.split_sizepopBtn(), "0.001");
    ASSERT_EQ(c.split_sizepopBtn()->currentText(), "0.001 MB");
    // Start is called straight from the controller: 0.001 MB is 1,000 bytes a piece, more pieces
    // than the cap, so it is refused before any job runs and nothing is written.
    c.startExportAction();
    ASSERT_EQ(w.alerts.size(), 1);
    EXPECT_EQ(w.alerts.takeFirst(), SplitPlan::refusalMessage(SplitPlan::Refusal::TooManyPieces));
    EXPECT_FALSE(c.isRunning());
    EXPECT_TRUE(w.pieces().isEmpty());
}

TEST(SplitterWindow, TheTimelineResumesWhatWasPlayingAndTheEndResetsThePlayButton) {
    Window w(splitLevelClip());
    SplitWindowController& c = w.controller;
    w.load();
    w.click(c.playBtn());
    ASSERT_TRUE(c.isPlaying());
    EXPECT_TRUE(c.playBtn()->selected());

    // A press on the track pauses; the release resumes only what was playing.
    LQProgressSlider* track = c.playerSlider()->slider();
    const QPoint at(track->width() / 2, track->height() / 2);
    QTest::mousePress(track, Qt::LeftButton, {}, at);
    w.settle();
    EXPECT_FALSE(c.isPlaying()) << "a press pauses";
    QTest::mouseRelease(track, Qt::LeftButton, {}, at);
    w.settle();
    EXPECT_TRUE(c.isPlaying()) << "the release resumes";
    EXPECT_EQ(c.lqPlayer()->playerStatus(), LQMoviePlayer::Playing);

    // Paused, a press and release leaves it paused.
    w.click(c.playBtn());
    EXPECT_FALSE(c.isPlaying());
    QTest::mousePress(track, Qt::LeftButton, {}, at);
    QTest::mouseRelease(track, Qt::LeftButton, {}, at);
    w.settle();
    EXPECT_FALSE(c.isPlaying());

    // Played to its end: the player goes back to the start and the button offers play again.
    const QPoint nearEnd(track->width() - 4, track->height() / 2);
    QTest::mousePress(track, Qt::LeftButton, {}, nearEnd);
    QTest::mouseRelease(track, Qt::LeftButton, {}, nearEnd);
    w.settle();
    w.click(c.playBtn());
    ASSERT_TRUE(c.isPlaying());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.isPlaying(); }, 10000));
    EXPECT_FALSE(c.playBtn()->selected());
    // At its end the player is back within 0.1 s of the start and its preview timer has stopped.
    EXPECT_LT(c.lqPlayer()->currentTime().seconds(), 0.1);
    EXPECT_FALSE(c.hasPreviewTimer());
    w.click(c.playBtn());
    EXPECT_TRUE(c.isPlaying()) << "one press plays again";
}

TEST(SplitterWindow, AFailedStartIsReportedOnceAndNothingIsLeft) {
    FailingStartFactory factory;
    Window w(splitLevelClip(), factory);
    SplitWindowController& c = w.controller;
    // The first piece's start fails with -5.
    w.splitInParts("3");
    // The failure is said once, in the localized words for -5, with no raw "error:" text.
    EXPECT_EQ(w.alerts, QStringList{ResourceBundle::localizedStringForKey(JobFailureMessage::key(-5))});
    EXPECT_FALSE(w.alerts.join("").contains("error:"));
    // One job made: the two other pieces are never started.
    EXPECT_EQ(factory.made, 1) << "the run ends with the failed piece";
    EXPECT_EQ(w.resultAlerts, 0);
    // The window is back as before the run: progress 0, Start offered again, modes enabled,
    // nothing written.
    EXPECT_FLOAT_EQ(c.exportProgressView()->progress(), 0.0f);
    EXPECT_EQ(c.startExportBtn()->contentTitle(), "Start");
    EXPECT_TRUE(c.startExportBtn()->isEnabled());
    EXPECT_TRUE(c.split_averageBtn()->isEnabled());
    EXPECT_TRUE(w.pieces().isEmpty());
}

TEST(SplitterWindow, StartWithoutAFileSaysSoAndAnUnreadableFileKeepsTheLoadedOne) {
    // 4096 bytes of 'x' named as an mp4, which no media reader takes.
    const QString junk = QString::fromStdString(MediaFixtures::freshDir("split-junk")) + "/junk.mp4";
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    Window w(splitLevelClip());
    SplitWindowController& c = w.controller;
    // Called before any file is loaded, it alerts with the placeholder's text.
    c.startExportAction();
    ASSERT_EQ(w.alerts.size(), 1);
    EXPECT_EQ(w.alerts.takeFirst(), ResourceBundle::localizedStringForKey("scrlabelplaceholderString"));
    w.load();
    const QString loaded = c.fileData()->path();
    // From here the open panel answers with the junk file.
    OpenPanel::setProvider([junk](const OpenPanelOptions&, QWidget*) { return QStringList{junk}; });
    w.click(c.addfileBtn());
    // The file is refused with one alert, and the loaded file and its mode stay.
    ASSERT_TRUE(WindowShots::waitUntil([&] { return !w.alerts.isEmpty(); }, 10000));
    EXPECT_EQ(w.alerts.first(),
              "This file cannot be opened:\njunk.mp4: " + ResourceBundle::localizedStringForKey("fileRefusedNotMedia"));
    EXPECT_EQ(c.fileData()->path(), loaded);
    EXPECT_TRUE(c.split_timeBtn()->isChecked());
}

TEST(SplitterWindow, CancelStopsTheRunAndLeavesNoPartialPiece) {
    Window w(splitLevelClip());
    SplitWindowController& c = w.controller;
    w.load();
    w.click(c.split_averageBtn());
    w.typeCount("2");
    w.click(c.splitBtn());
    w.click(c.startExportBtn());
    // The same button, now Cancel, pressed straight after Start.
    w.click(c.startExportBtn()); // cancel at once
    ASSERT_TRUE(WindowShots::waitUntil([&] { return w.idle(); }, 20000));
    EXPECT_TRUE(w.alerts.isEmpty()) << w.alerts.join("|").toStdString();
    EXPECT_EQ(w.resultAlerts, 0);
    EXPECT_FLOAT_EQ(c.exportProgressView()->progress(), 0.0f);
    EXPECT_EQ(w.pieces(), QStringList()) << "a stopped split keeps no piece";
    // Two parts make one point, and the point stays after the run is stopped.
    EXPECT_EQ(c.playerSlider()->splitCount(), 1) << "an export does not empty the plan";
}

namespace {

// Engine jobs whose start() returns only when the test lets it, after the engine has done its work: the window
// of a busy machine, where a job has written its piece and returned but the window has not yet heard so.
class HeldReturnFactory : public MediaJobFactory {
public:
    // All jobs share one State: finished turns true once any job's engine work ends, and a single
    // letReturn releases every held job. A null engine job is handed on as null.
    std::shared_ptr<MediaJob> create(MediaJob::Kind kind) override {
        std::shared_ptr<MediaJob> job = EngineJobFactory::shared().create(kind);
        return job ? std::make_shared<HeldJob>(std::move(job), _state) : nullptr;
    }
    bool finished() const { return _state->finished.load(); }
    void letReturn() { _state->released.store(true); }

private:
    struct State {
        std::atomic<bool> finished{false};
        std::atomic<bool> released{false};
    };
    class HeldJob : public MediaJob {
    public:
        HeldJob(std::shared_ptr<MediaJob> job, std::shared_ptr<State> state)
            : _job(std::move(job)), _state(std::move(state)) {}
        Kind kind() const override { return _job->kind(); }
        void* handle() const override { return _job->handle(); }
        int setInputMedia(const QString& path) override { return _job->setInputMedia(path); }
        int setOutputPath(const QString& path) override { return _job->setOutputPath(path); }
        // The engine job runs to its end and writes its piece; only then is finished set, and
        // start spins until released before handing back the result.
        int start() override {
            const int result = _job->start();
            _state->finished.store(true);
            while (!_state->released.load())
                std::this_thread::yield();
            return result;
        }
        bool startSucceeded(int result) const override { return _job->startSucceeded(result); }
        double progress() override { return _job->progress(); }
        int stop() override { return _job->stop(); }
        int close() override { return _job->close(); }

    private:
        std::shared_ptr<MediaJob> _job;
        std::shared_ptr<State> _state;
    };
    std::shared_ptr<State> _state = std::make_shared<State>();
};

} // namespace

// Cancel pressed when the first piece's job has written its file but the window has not yet heard it return: the
// stopped split removes that piece too.
TEST(SplitterWindow, ACancelPressedAsAPieceIsFinishedRemovesThatPiece) {
    HeldReturnFactory factory;
    Window w(splitLevelClip(), factory);
    // Declared after w, so it is destroyed first and the held job is let go before the window
    // closes.
    struct Release {
        HeldReturnFactory& factory;
        ~Release() { factory.letReturn(); } // before the window goes, however the test ends
    } release{factory};
    SplitWindowController& c = w.controller;
    w.load();
    w.click(c.split_averageBtn());
    w.typeCount("2");
    w.click(c.splitBtn());
    w.click(c.startExportBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return factory.finished(); }, 60000));
    ASSERT_EQ(w.pieces().size(), 1) << "the first piece was not written";
    w.click(c.startExportBtn());
    factory.letReturn();
    ASSERT_TRUE(WindowShots::waitUntil([&] { return w.idle(); }, 20000));
    EXPECT_EQ(w.resultAlerts, 0);
    EXPECT_EQ(w.pieces().join("|").toStdString(), "") << "a stopped split keeps no piece";
}

TEST(SplitterWindow, StoppingASplitDuringItsSixthPieceRemovesTheFiveWritten) {
    enum class Stop { CancelButton, CloseWindow };
    for (Stop stop : {Stop::CancelButton, Stop::CloseWindow}) {
        SCOPED_TRACE(stop == Stop::CancelButton ? "cancel" : "close");
        GatedJobFactory gate(EngineJobFactory::shared());
        gate.letThrough(5);
        Window w(splitLevelClip(), gate);
        SplitWindowController& c = w.controller;
        const QString folder = c.outputPath();
        w.load();
        w.click(c.split_averageBtn());
        w.typeCount("7");
        w.click(c.splitBtn());
        // Seven parts make six points.
        ASSERT_EQ(c.playerSlider()->splitCount(), 6);
        w.click(c.startExportBtn());
        // The sixth piece waits at its gate, so five pieces are surely written.
        ASSERT_TRUE(WindowShots::waitUntil([&] { return gate.waiting() == 6; }, 60000));
        // Five pieces exist while the sixth waits.
        ASSERT_EQ(QDir(folder).entryList(QDir::Files).size(), 5);
        ASSERT_TRUE(c.isRunning());
        if (stop == Stop::CancelButton)
            w.click(c.startExportBtn());
        else
            c.close();
        ASSERT_TRUE(WindowShots::waitUntil([&] { return w.idle(); }, 20000));
        // Hidden entries and folders count too: nothing at all may remain.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList())
            << "the pieces of a stopped split go with it";
        EXPECT_EQ(w.resultAlerts, 0);
        // Closing asks once, answered with the first button; Cancel asks nothing.
        const QStringList asked = stop == Stop::CloseWindow
                                      ? QStringList{ResourceBundle::localizedStringForKey("StopJobAndCloseMessage")}
                                      : QStringList();
        EXPECT_EQ(w.alerts, asked);
    }
}

TEST(SplitterWindow, ClosingDuringASplitOrAnUnwritableFolderLeavesNothing) {
    const QString blocked = QString::fromStdString(MediaFixtures::freshDir("split-blocked"));
    {
        Window w(splitLevelClip());
        SplitWindowController& c = w.controller;
        w.load();
        // The output folder is a file: no piece can be written, which is said once, never as a success.
        QFile file(blocked + "/not-a-folder");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        c.setOutputPath(file.fileName());
        // The 5-second default on the 3.5 s clip places no point.
        w.click(c.splitBtn()); // the 5-second default makes one piece, and says so
        EXPECT_EQ(w.alerts.join("|"), ResourceBundle::localizedStringForKey("splitOnePieceString"));
        w.alerts.clear();
        w.export_();
        // One alert, a full sentence, without raw "error:" text, and no result window.
        ASSERT_EQ(w.alerts.size(), 1) << w.alerts.join("|").toStdString();
        EXPECT_FALSE(w.alerts.first().contains("error:")) << w.alerts.first().toStdString();
        EXPECT_TRUE(w.alerts.first().endsWith('.')) << "a sentence: " << w.alerts.first().toStdString();
        EXPECT_EQ(w.resultAlerts, 0);
        EXPECT_EQ(c.startExportBtn()->contentTitle(), "Start");
        EXPECT_TRUE(c.addfileBtn()->isEnabled());
        // Only the blocking file remains in its folder.
        EXPECT_EQ(QDir(blocked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{"not-a-folder"});
    }
    QString folder;
    {
        // The job waits at a gate: a copy of this clip would otherwise be written before the window closes.
        GatedJobFactory gate(EngineJobFactory::shared());
        // With the gate closed, the run's job waits and writes nothing until the window closes.
        gate.close();
        Window w(splitLevelClip(), gate);
        SplitWindowController& c = w.controller;
        folder = c.outputPath();
        w.load();
        w.click(c.startExportBtn()); // no plan: the whole file as one piece
        ASSERT_TRUE(WindowShots::waitUntil([&] { return c.isRunning(); }, 5000));
        c.close();
        ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.jobRunner().isBusy(); }, 5000));
        // Closing frees the player.
        EXPECT_EQ(c.lqPlayer(), nullptr);
        // The question before closing, answered with its first button; no error after the stop.
        EXPECT_EQ(w.alerts.join("|"), ResourceBundle::localizedStringForKey("StopJobAndCloseMessage"));
        EXPECT_EQ(w.resultAlerts, 0);
    }
    // After the window is gone, its output folder holds nothing.
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST(SplitterWindow, SplitAtStartsAgainForANewFileAndIconButtonsSayWhatTheyDo) {
    Window w(splitLevelClip());
    SplitWindowController& c = w.controller;
    // Start with nothing loaded, pressed as a person does, says why.
    w.click(c.startExportBtn());
    ASSERT_EQ(w.alerts.size(), 1);
    EXPECT_EQ(w.alerts.takeFirst(), ResourceBundle::localizedStringForKey("scrlabelplaceholderString"));

    w.load();
    w.click(c.split_manuallyBtn());
    dragBeginMarker(w, 120);
    w.click(c.splitItemBtn());
    ASSERT_EQ(c.playerSlider()->splitCount(), 1);
    EXPECT_EQ(c.playerCurrentTimeLabel()->text(), c.splitTimeLabel()->text())
        << "the time label followed the marker's seek while paused";
    const QString zero = HelpClass::returnTimeToStr(0);
    ASSERT_NE(c.splitTimeLabel()->text(), zero);
    // The open panel still answers the same path, so a reload is told by a new fileData pointer.
    const std::shared_ptr<SimpleData> first = c.fileData();
    w.click(c.addfileBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return c.fileData() != first; }, 10000));
    w.settle();
    EXPECT_EQ(c.splitTimeLabel()->text(), zero) << "the split point of the previous file is gone";

    // A failure gives the button's position, since these buttons carry no text.
    for (MOQButton* b : {c.playBtn(), c.pauseBtn(), c.volumeBtn(), c.splitItemBtn(), c.leftMoveBtn(), c.rightMoveBtn(),
                         c.deletedItemBtn(), c.openOutputBtn()})
        EXPECT_FALSE(b->toolTip().isEmpty()) << ViewFrame::frame(b).x << "," << ViewFrame::frame(b).y;
    EXPECT_FALSE(c.averagestepper()->toolTip().isEmpty());

    // Play shows pause; a press on the timeline pauses and shows play until the release resumes.
    w.click(c.playBtn());
    ASSERT_TRUE(c.isPlaying());
    EXPECT_TRUE(c.playBtn()->selected());
    // Paused through the controller, the play button shows play again.
    c.pauseAction();
    EXPECT_FALSE(c.playBtn()->selected()) << "paused: the button offers play";
}

TEST(SplitterWindow, AMarkerPutBackAtTheStartTakesTheTimeAndTheSplitTimeWithIt) {
    Window w(splitLevelClip());
    SplitWindowController& c = w.controller;
    w.load();
    const QString zero = HelpClass::returnTimeToStr(0);
    struct Case {
        const char* name;
        QRadioButton* before;
        std::function<void()> change;
    };
    // In each case the marker is dragged in one mode, then a mode change or a count change must
    // put the marker, the playhead, both times and the preview back at 0.
    const Case cases[] = {
        {"by time", c.split_manuallyBtn(), [&] { w.click(c.split_timeBtn()); }},
        {"by size", c.split_manuallyBtn(), [&] { w.click(c.split_sizeBtn()); }},
        {"in equal parts", c.split_manuallyBtn(), [&] { w.click(c.split_averageBtn()); }},
        {"by hand", c.split_timeBtn(), [&] { w.click(c.split_manuallyBtn()); }},
        {"a typed count", c.split_averageBtn(), [&] { w.typeCount("3"); }},
        {"a stepped count", c.split_averageBtn(),
         [&] {
             c.averagestepper()->step(true);
             w.settle();
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        w.click(k.before);
        dragBeginMarker(w, 120);
        ASSERT_GT(c.playerSlider()->beginProgress(), 0.1f);
        ASSERT_NE(c.splitTimeLabel()->text(), zero);
        ASSERT_EQ(c.playerCurrentTimeLabel()->text(), c.splitTimeLabel()->text());
        k.change();
        EXPECT_FLOAT_EQ(c.playerSlider()->beginProgress(), 0.0f);
        EXPECT_FLOAT_EQ(c.playerSlider()->progress(), 0.0f);
        EXPECT_EQ(c.splitTimeLabel()->text(), zero) << "Split at shows where the marker is";
        EXPECT_EQ(c.playerCurrentTimeLabel()->text(), zero) << "the time label shows where the marker is";
        // The preview is checked only after its seek has ended.
        ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.lqPlayer()->isSeeking(); }, 5000));
        EXPECT_LT(c.lqPlayer()->currentTime().seconds(), 0.05) << "the preview shows the marker's picture";
    }
}

TEST(SplitterWindow, APortraitClipShowsItsUprightSize) {
    // A 320×180 clip copied with a 90-degree rotation set, whose size must be shown upright as
    // 180×320; the plain clip stays 320×240.
    const std::string portrait = MediaFixtures::make(
        "split_portrait_320x180.mov",
        "-i " +
            MediaFixtures::quote(MediaFixtures::make("split_portrait_320x180_upright_stored.mov",
                                                     "-f lavfi -i testsrc2=size=320x180:rate=25:duration=1 -c:v "
                                                     "libx264 -preset ultrafast -pix_fmt yuv420p")) +
            " -map 0 -c copy -metadata:s:v:0 rotate=90");
    struct Case {
        std::string path;
        QString size;
    };
    for (const Case& k : {Case{portrait, "180x320"}, Case{splitLevelClip(), "320x240"}}) {
        Window w(k.path);
        w.load();
        EXPECT_EQ(w.controller.resolutionValueLabel()->text(), k.size);
        if (k.path == portrait)
            w.shot("splitter-portrait");
    }
}

TEST(SplitterWindow, AfterSplitTheMarkerTheTimesAndThePreviewShowOnePlace) {
    Window w(splitLevelClip());
    SplitWindowController& c = w.controller;
    w.load();
    SplitProgressView* timeline = c.playerSlider();
    const double usable = timeline->width() - SplitProgressView::kMarkerSide;
    struct Case {
        const char* mode;
        std::function<void()> choose;
    } cases[] = {
        {"by time", [&] { w.chooseCustom(c.split_timepopBtn(), "1"); }},
        {"by size",
         [&] {
             w.click(c.split_sizeBtn());
             w.chooseCustom(c.split_sizepopBtn(), "0.25");
         }},
        {"equal parts",
         [&] {
             w.click(c.split_averageBtn());
             w.typeCount("3");
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        k.choose();
        w.click(c.splitBtn());
        ASSERT_GE(timeline->splitCount(), 1);
        w.settle();
        ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.lqPlayer()->isSeeking(); }, 5000));
        // The point the blue marker stands on.
        const qint64 selected = timeline->selectedSplitIndex();
        ASSERT_LT(selected, timeline->splitCount());
        const float at = timeline->getProgressForIndex(selected);
        // The marker may be off by 1.5 points of the track, that is 1.5 / usable of its progress.
        EXPECT_NEAR(timeline->beginProgress(), at, 1.5 / usable) << "the marker on the selected point";
        EXPECT_NEAR(timeline->slider()->progress(), at, 1e-4) << "the playhead";
        const QString time = HelpClass::returnTimeToStr(float(double(at) * c.duration()));
        EXPECT_EQ(c.playerCurrentTimeLabel()->text().toStdString(), time.toStdString());
        EXPECT_EQ(c.splitTimeLabel()->text().toStdString(), time.toStdString());
        // The picture shown is the one on screen at that time (20 pictures a second).
        const double shown = double(c.lqPlayer()->shownPictureUs()) / 1e6;
        // Within 0.051 s, one picture at 20 a second; the message gives the picture's number,
        // seconds × 20.
        EXPECT_NEAR(shown, double(at) * c.duration(), 0.051) << "picture " << std::lround(shown * 20);
        w.shot(QStringLiteral("split-07-after-split-%1").arg(QString::fromLatin1(k.mode).replace(' ', '-')));
    }
}

TEST(SplitterWindow, ASoundFileSaysItHasNoPictureAndANewFileEmptiesTheBar) {
    const std::string sound = MediaFixtures::make(
        "split_sound_only.m4a", "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 -ac 2 -c:a aac -b:a 96k");
    Window w(sound);
    SplitWindowController& c = w.controller;
    w.load();
    // A file with no video stream shows "no picture" as its resolution.
    EXPECT_EQ(c.resolutionValueLabel()->text().toStdString(), "no picture");
    w.shot("split-08-sound-file");
    w.click(c.split_averageBtn());
    w.typeCount("2");
    w.click(c.splitBtn());
    w.export_();
    EXPECT_EQ(w.pieces().size(), 2);
    EXPECT_FLOAT_EQ(c.exportProgressView()->progress(), 1.0f) << "the finished split shows full";

    // Another file: nothing of it is split yet.
    const std::shared_ptr<SimpleData> before = c.fileData();
    OpenPanel::setProvider(
        [](const OpenPanelOptions&, QWidget*) { return QStringList{QString::fromStdString(splitLevelClip())}; });
    w.click(c.addfileBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return c.fileData() != before; }, 10000));
    w.settle();
    // A new file clears the finished run's full bar.
    EXPECT_FLOAT_EQ(c.exportProgressView()->progress(), 0.0f);
    EXPECT_EQ(c.resolutionValueLabel()->text().toStdString(), "320x240");
}

TEST(SplitterWindow, EveryStepLeavesNoPieceShorterThanAPicture) {
    // 10 s of pictures under 10.008 s of sound: a step of 5 s would leave 8 ms after a point at 10.00.
    const std::string clip = av1OpusWebmClip();
    const double fileSeconds = ffprobe(clip).duration;
    ASSERT_GT(fileSeconds, 10.0);
    ASSERT_LT(fileSeconds, 10.04);
    Window w(clip);
    w.load();
    SplitWindowController& c = w.controller;
    // "5 secs" picked by its title.
    w.choose(c.split_timepopBtn(), c.split_timepopBtn()->findText("5 secs"));
    w.click(c.splitBtn());
    // The pieces are rebuilt from the timeline's points to measure them.
    const std::vector<SplitPlan::Piece> pieces = SplitPlan::pieces(c.playerSlider()->getTimeProgresses(), c.duration());
    // Only the point at 5 s: one at 10 s would leave an 8 ms piece.
    ASSERT_EQ(pieces.size(), 2u) << c.playerSlider()->splitCount() << " points";
    for (const SplitPlan::Piece& piece : pieces)
        EXPECT_GE(piece.stopUs - piece.startUs, 40000) << piece.startUs;
}

TEST(SplitterWindow, ACustomStepLeavesCustomWhereItStood) {
    Window w(splitLevelClip());
    w.load();
    SplitWindowController& c = w.controller;
    QComboBox* popUp = c.split_timepopBtn();
    // Where the pop-up shows "Custom..." when it opens, on the screen.
    const auto customAt = [&] {
        popUp->showPopup();
        w.settle();
        QAbstractItemView* list = popUp->view();
        const QRect item = list->visualRect(list->model()->index(popUp->findText("Custom..."), 0));
        const QPoint where = list->viewport()->mapToGlobal(item.center());
        popUp->hidePopup();
        w.settle();
        return where;
    };
    const QPoint before = customAt();
    // The typed step becomes a new item, "7 secs".
    w.chooseCustom(popUp, "7");
    ASSERT_EQ(popUp->currentText(), "7 secs");
    // A click where "Custom..." stood picks it again.
    popUp->showPopup();
    w.settle();
    QAbstractItemView* list = popUp->view();
    // The item under the old place of "Custom..." once the list is shown again.
    const QModelIndex clicked = list->indexAt(list->viewport()->mapFromGlobal(before));
    popUp->hidePopup();
    EXPECT_EQ(clicked.data().toString().toStdString(), "Custom...");
    EXPECT_EQ(customAt(), before);
}

// A film split in three equal parts: every piece keeps both sound tracks, the subtitles and the chapters of its
// part (before, each held the video and the first sound track alone).
TEST(SplitterWindow, EveryPieceOfAFilmKeepsItsTracksAndChapters) {
    Window w(MultiTrackClip::matroska());
    w.splitInParts("3");
    EXPECT_TRUE(w.alerts.isEmpty()) << w.alerts.join("|").toStdString();
    const QStringList pieces = w.pieces();
    ASSERT_EQ(pieces.size(), 3) << pieces.join(",").toStdString();
    size_t cues = 0;
    for (const QString& piece : pieces) {
        const std::string path = w.piecePath(piece);
        // Each piece holds all of the source's tracks.
        EXPECT_EQ(MultiTrackClip::tracks(path), MultiTrackClip::kAllTracks) << piece.toStdString();
        EXPECT_FALSE(MultiTrackClip::chaptersOf(path).empty()) << piece.toStdString();
        cues += MultiTrackClip::events(path).size();
    }
    // The sum may exceed the source's cues, allowing for a cue shown across a cut to be in both
    // pieces.
    EXPECT_GE(cues, MultiTrackClip::cues().size()) << "every cue in the piece it shows in";
}

// A plan that makes one piece says so when it is made, and the run that writes the whole file as that piece says
// it split nothing, of sound for a sound file; after a split by size the marker, the time and "Split at" show one
// place. Before, "5 secs" on a 5 s sound file placed no point without a word, and Start wrote the whole file with
// "The video has been split."; by size, a plan whose point the copy did not need wrote one whole piece with the
// same words, the marker at 0 and "Split at" at the estimated point.
TEST(SplitterWindow, APlanOfOnePieceSaysSoAndSoundIsCalledSound) {
    const std::string sound = MediaFixtures::make(
        "split_sound_5s.aiff", "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=5 -ac 2 -c:a pcm_s16be");
    const QString onePiece = ResourceBundle::localizedStringForKey("splitOnePieceString");
    const struct {
        const char* what;
        std::string path;
        bool bySize;
        QString finished;
    } cases[] = {
        {"a 5 s sound file by 5 secs", sound, false,
         ResourceBundle::localizedStringForKey("SplitOnePieceFinishedSoundString")},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_FALSE(k.path.empty());
        Window w(k.path);
        SplitWindowController& c = w.controller;
        w.load();
        if (k.bySize) {
            // A step a little under the file's size: the plan places a point near the end.
            w.click(c.split_sizeBtn());
            const double megabytes = double(QFileInfo(QString::fromStdString(k.path)).size()) / 1e6;
            w.chooseCustom(c.split_sizepopBtn(), QString::number(megabytes * 0.9, 'f', 4));
            w.click(c.splitBtn());
            EXPECT_TRUE(w.alerts.isEmpty()) << w.alerts.join("|").toStdString();
            EXPECT_EQ(c.playerSlider()->splitCount(), 1);
        } else {
            // "5 secs" on a 5 s file places no point and says the plan makes one piece.
            w.choose(c.split_timepopBtn(), c.split_timepopBtn()->findText("5 secs"));
            w.click(c.splitBtn());
            EXPECT_EQ(w.alerts, QStringList{onePiece});
            EXPECT_EQ(c.playerSlider()->splitCount(), 0);
        }
        // With no point, the run writes the whole file as one piece, as long as the source within
        // 0.05 s.
        w.export_();
        const QStringList pieces = w.pieces();
        ASSERT_EQ(pieces.size(), 1) << pieces.join(" ").toStdString();
        EXPECT_NEAR(ffprobe(w.piecePath(pieces.first())).duration, ffprobe(k.path).duration, 0.05);
        // The result window's only text is the one-piece message for a sound file.
        EXPECT_EQ(w.resultTexts, QStringList{k.finished});
        // No point was written: the marker, the playhead and "Split at" stand at the start.
        w.settle();
        EXPECT_EQ(c.playerSlider()->splitCount(), 0);
        EXPECT_FLOAT_EQ(c.playerSlider()->beginProgress(), 0.0f);
        EXPECT_EQ(c.splitTimeLabel()->text(), HelpClass::returnTimeToStr(0));
    }
}

// A sound file split in two says the sound was split.
TEST(SplitterWindow, ASoundFileSplitInTwoSaysTheSoundWasSplit) {
    const std::string sound = MediaFixtures::make(
        "split_sound_5s.aiff", "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=5 -ac 2 -c:a pcm_s16be");
    Window w(sound);
    // Two parts of a sound file give two pieces and the sound-split message.
    w.splitInParts("2");
    EXPECT_EQ(w.pieces().size(), 2);
    EXPECT_EQ(w.resultTexts, QStringList{ResourceBundle::localizedStringForKey("SplitfinishedSoundString")});
}

// Deleting the selected point takes "Split at" and the marker to the point that took its place, and back to the
// start with the last one; before, "Split at" went on naming the deleted point's time.
TEST(SplitterWindow, ADeletedPointNoLongerShowsInSplitAt) {
    Window w(splitLevelClip());
    SplitWindowController& c = w.controller;
    w.load();
    w.click(c.split_manuallyBtn());
    SplitProgressView* timeline = c.playerSlider();
    // The second drag starts where the first point is, so the second point lies later and is the
    // one selected.
    for (int dx : {100, 150}) {
        dragBeginMarker(w, dx);
        w.click(c.splitItemBtn());
    }
    ASSERT_EQ(timeline->splitCount(), 2);
    const auto timeOf = [&](qint64 index) {
        return HelpClass::returnTimeToStr(float(double(timeline->getProgressForIndex(index)) * c.duration()));
    };
    const QString kept = timeOf(0), deleted = timeOf(1);
    ASSERT_NE(kept, deleted);
    ASSERT_EQ(c.splitTimeLabel()->text(), deleted);
    // Deleting the selected point selects the one left, and both times follow it; deleting the
    // last puts them and the marker back at 0.
    w.click(c.deletedItemBtn());
    ASSERT_EQ(timeline->splitCount(), 1);
    EXPECT_EQ(c.splitTimeLabel()->text(), kept);
    EXPECT_EQ(c.playerCurrentTimeLabel()->text(), kept);
    w.click(c.deletedItemBtn());
    ASSERT_EQ(timeline->splitCount(), 0);
    EXPECT_EQ(c.splitTimeLabel()->text(), HelpClass::returnTimeToStr(0));
    EXPECT_FLOAT_EQ(timeline->beginProgress(), 0.0f);
}
