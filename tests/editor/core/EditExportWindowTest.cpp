/*
 * Tests that Start in the trim editor exports only the range and keep/delete choice read when
 * Start was pressed, and that it refuses ranges that leave nothing to write. A cancel or a failed
 * setup must leave no output and no piece folders. LoadedEditor opens the level clip in trim mode
 * and waits for the player to settle, and exportOne clicks Start, waits for idle and hands back
 * the single written file. Where a test must act while an export runs, a GatedJobFactory wraps the
 * shared engine factory and is closed before Start. Outputs are judged by ffprobe durations and by
 * mean frame differences against the source.
 */
#include "EditorWindowTestSupport.h"

#include "EditExportClips.h"
#include "EditExportRun.h"
#include "EngineJobFactory.h"
#include "GatedJobFactory.h"
#include "LQCutProgressView.h"
#include "LQMoviePlayer.h"
#include "LQTextField.h"
#include "ResourceBundle.h"
#include "TrimPanel.h"
#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"

#include <QComboBox>
#include <QDir>
#include <QTimer>

namespace {

// Exactly four values are read by index, so a shorter list would read past its end. The third
// field takes seconds and the fourth hundredths: start "01","00" and stop "02","50" give the 1.5 s
// file expected below.
void setFields(const std::array<LQTextField*, 4>& fields, const QStringList& values) {
    for (int i = 0; i < 4; ++i)
        fields[size_t(i)]->setStringValue(values[i]);
}

// Hidden files are listed as well, so a leftover file that starts with a dot still fails the
// "nothing written" checks.
QStringList written(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Both frames are decoded as RGB and compared by mean absolute difference, and the tests treat a
// result under 3.0 as the same picture. The size outputs are shared, so the second decode
// overwrites the first one's width and height.
double frameDifference(const std::string& a, double at, const std::string& b, double bt) {
    int w = 0, h = 0;
    return meanAbsoluteDifference(ffmpegFrameRgb(a, at, &w, &h), ffmpegFrameRgb(b, bt, &w, &h));
}

struct LoadedEditor : EditorWindow {
    // The clip is added in the constructor, so each test starts with a loaded file, and it waits
    // up to 5 s for the player to exist and stop seeking. A null factory is passed on to
    // EditorWindow as given.
    explicit LoadedEditor(MediaJobFactory* factory = nullptr) : EditorWindow(ToolItemTypeTrim, factory) {
        add(editLevelClip());
        EXPECT_NE(controller->fileData(), nullptr);
        EXPECT_TRUE(WindowShots::waitUntil(
            [&] { return controller->lqPlayer() && !controller->lqPlayer()->isSeeking(); }, 5000));
    }
    TrimPanel& trim() { return *controller->trimPanel(); }
    // Idle needs both the controller to have stopped and the job runner to have no work, since
    // either one can still be finishing after the other.
    bool waitIdle(int ms = 90000) {
        return WindowShots::waitUntil([&] { return !controller->isRunning() && !controller->jobRunner().isBusy(); },
                                      ms);
    }
    // Start, the export's end without a word, and its one file (`out`).
    void exportOne(std::string& out) {
        click(controller->startExportBtn());
        // A fatal assertion here only returns from exportOne, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test too.
        ASSERT_TRUE(waitIdle());
        EXPECT_TRUE(alerts.isEmpty()) << alerts.join(" | ").toStdString();
        const QStringList files = written(controller->outputPath());
        ASSERT_EQ(files.size(), 1);
        out = (controller->outputPath() + "/" + files.first()).toStdString();
    }
};

} // namespace

TEST(EditExportWindow, StartWithTheEndBeforeTheStartIsRefusedAndExportsNothing) {
    LoadedEditor w;
    EditVideoWindowController& c = *w.controller;
    // Mark-out may put the end before the start; Start must not export that, nor the range of an earlier Start.
    setFields(w.trim().startFields(), {"00", "00", "03", "00"});
    // Start at 3 s and stop at 1 s put the end before the start.
    setFields(w.trim().stopFields(), {"00", "00", "01", "00"});
    w.click(c.startExportBtn());
    EXPECT_FALSE(c.isRunning());
    ASSERT_EQ(w.alerts.size(), 1);
    EXPECT_EQ(w.alerts.first(), QStringLiteral("The end must lie after the start."));
    EXPECT_TRUE(c.startExportBtn()->isEnabled());
    // After the refusal, both the Start and the add-file buttons must still be enabled.
    EXPECT_TRUE(c.addfileButton()->isEnabled()) << "the window stays usable";
    EXPECT_TRUE(written(c.outputPath()).isEmpty());

    // Deleting the whole file leaves nothing to write: refused as well.
    setFields(w.trim().startFields(), {"00", "00", "00", "00"});
    // 0 s to 4 s covers the whole level clip, and index 1 below picks delete, so nothing would
    // remain.
    setFields(w.trim().stopFields(), {"00", "00", "04", "00"});
    w.trim().actionPreferencesBtn(1);
    w.click(c.startExportBtn());
    EXPECT_FALSE(c.isRunning());
    // Alerts accumulate over the test, so the second refusal makes two.
    ASSERT_EQ(w.alerts.size(), 2);
    EXPECT_EQ(w.alerts.last(), QStringLiteral("Deleting this section would leave nothing to export."));
    EXPECT_TRUE(written(c.outputPath()).isEmpty());
}

TEST(EditExportWindow, TheRunningExportKeepsTheTrimTakenAtStart) {
    // The job waits at a gate: a copy cut of this clip would otherwise end before the edits below.
    GatedJobFactory gate(EngineJobFactory::shared());
    gate.close();
    LoadedEditor w(&gate);
    EditVideoWindowController& c = *w.controller;
    setFields(w.trim().startFields(), {"00", "00", "01", "00"});
    // Range 1.00 s to 2.50 s: the expected file is 1.5 s long and starts on the source's frame at
    // 1 s.
    setFields(w.trim().stopFields(), {"00", "00", "02", "50"});
    w.click(c.startExportBtn());
    ASSERT_TRUE(c.isRunning());
    // Edits after Start (the fields, the keep/delete choice) belong to the next export.
    setFields(w.trim().startFields(), {"00", "00", "00", "00"});
    setFields(w.trim().stopFields(), {"00", "00", "03", "90"});
    // This turns on delete through the progress view, on top of the wider range typed just above.
    // Either change would alter the file's length if the export read it.
    c.cutProgressView()->setIsFanxuan(true);
    gate.open();
    ASSERT_TRUE(w.waitIdle());
    EXPECT_TRUE(w.alerts.isEmpty()) << w.alerts.join(" | ").toStdString();
    const QStringList files = written(c.outputPath());
    ASSERT_EQ(files.size(), 1);
    const std::string out = (c.outputPath() + "/" + files.first()).toStdString();
    // A file 1.5 s long shows the 1.00–2.50 keep range taken at Start was used, and not 0–3.90
    // with delete.
    EXPECT_NEAR(ffprobe(out).firstVideo()->duration, 1.5, 0.051);
    EXPECT_LT(frameDifference(out, 0, editLevelClip(), editFrameAt(1.0)), 3.0);
}

TEST(EditExportWindow, DeletingASectionOfAnUntouchedFileIsOneJoinOfItsRangesAndACancelLeavesNothing) {
    const PrivateTempFolder temp;
    // The join waits at the gate, so the cancel surely comes while it is on.
    GatedJobFactory gate(EngineJobFactory::shared());
    gate.close();
    LoadedEditor w(&gate);
    EditVideoWindowController& c = *w.controller;
    setFields(w.trim().startFields(), {"00", "00", "01", "00"});
    setFields(w.trim().stopFields(), {"00", "00", "02", "00"});
    // This deletes 1 s to 2 s of the 4 s clip.
    w.trim().actionPreferencesBtn(1);
    w.click(c.startExportBtn());
    ASSERT_TRUE(c.isRunning());
    // No panel changes anything: the engine cuts the source's ranges itself, with no pieces of the window's.
    EXPECT_EQ(c.exportRun()->stepCount(), 1);
    EXPECT_TRUE(c.exportRun()->pieceFolder().isEmpty());
    // The test waits until a job exists and the gate holds exactly one waiting call, so the second
    // click lands while the join is in progress.
    ASSERT_TRUE(WindowShots::waitUntil([&] { return c.jobRunner().currentJob() && gate.waiting() == 1; }, 60000));
    // Clicking Start while an export runs cancels it.
    w.click(c.startExportBtn());
    EXPECT_FALSE(c.isRunning());
    ASSERT_TRUE(w.waitIdle());
    EXPECT_TRUE(w.alerts.isEmpty()) << "a cancel is no error: " << w.alerts.join(" | ").toStdString();
    EXPECT_TRUE(temp.pieceFolders().isEmpty());
    EXPECT_TRUE(written(c.outputPath()).isEmpty()) << written(c.outputPath()).join(",").toStdString();
    EXPECT_TRUE(c.startExportBtn()->isEnabled());
    EXPECT_TRUE(c.addfileButton()->isEnabled());

    // Again without the gate: the file without the second from 1 s to 2 s.
    gate.open();
    std::string out;
    ASSERT_NO_FATAL_FAILURE(w.exportOne(out));
    EXPECT_NEAR(ffprobe(out).firstVideo()->duration, 3.0, 0.051);
    EXPECT_LT(frameDifference(out, editFrameAt(1.0), editLevelClip(), editFrameAt(2.0)), 3.0);
}

TEST(EditExportWindow, AnExportThatCannotBeSetUpSaysSoAndLeavesTheWindowIdle) {
    const PrivateTempFolder temp;
    // A file that goes away after it was opened: the engine refuses it when the job is set up.
    const QString copy = QString::fromStdString(MediaFixtures::freshDir("editor-vanishing")) + "/gone.mp4";
    // A private copy is used so it can be deleted while the editor keeps it open.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(editLevelClip()), copy));
    EditorWindow w(ToolItemTypeTrim);
    EditVideoWindowController& c = *w.controller;
    w.add(copy.toStdString());
    const auto idle = [&] {
        return WindowShots::waitUntil([&] { return !c.isRunning() && !c.jobRunner().isBusy(); }, 60000);
    };
    ASSERT_NE(c.fileData(), nullptr);
    // Both the keep path (index 0) and the delete path (index 1) must fail the same way.
    for (bool inverted : {false, true}) {
        setFields(c.trimPanel()->startFields(), {"00", "00", "01", "00"});
        setFields(c.trimPanel()->stopFields(), {"00", "00", "02", "00"});
        c.trimPanel()->actionPreferencesBtn(inverted ? 1 : 0);
        // On the second pass the file is already gone, and QFile::remove then only returns false.
        QFile::remove(copy);
        // Cleared on each pass so the size check counts only this pass's alert.
        w.alerts.clear();
        w.click(c.startExportBtn());
        ASSERT_TRUE(idle());
        ASSERT_EQ(w.alerts.size(), 1) << inverted;
        EXPECT_EQ(w.alerts.first(),
                  ResourceBundle::localizedStringForKey(QStringLiteral("JobFailedFileMissingMessage")))
            << w.alerts.first().toStdString();
        EXPECT_FALSE(c.isRunning());
        EXPECT_TRUE(c.startExportBtn()->isEnabled());
        EXPECT_TRUE(c.addfileButton()->isEnabled());
        EXPECT_TRUE(c.trimPanel()->setStartTrimBtn()->isEnabled()) << "editing is back on";
        EXPECT_TRUE(written(c.outputPath()).isEmpty());
        EXPECT_TRUE(temp.pieceFolders().isEmpty());
    }
}

TEST(EditExportWindow, ResetChoosesKeepAgainSoTheNextExportFromAnotherModeWritesTheWholeFile) {
    LoadedEditor w;
    EditVideoWindowController& c = *w.controller;
    setFields(w.trim().startFields(), {"00", "00", "01", "00"});
    setFields(w.trim().stopFields(), {"00", "00", "02", "00"});
    w.trim().actionPreferencesBtn(1);
    ASSERT_TRUE(c.cutProgressView()->isFanxuan());
    // Reset must return the choice to Keep both in the combo box and on the progress view.
    w.click(w.trim().resetTrimBtn());
    EXPECT_EQ(w.trim().preferenceBtn()->currentIndex(), 0) << "the choice shows Keep";
    EXPECT_FALSE(c.cutProgressView()->isFanxuan());
    WindowShots::save(w.window, QStringLiteral("editor-trim-after-reset"));

    // Switching to crop mode and exporting with no range set must write a file as long as the
    // source. A delete choice left over from trim would shorten it.
    w.click(c.toolButton(ToolItemTypeCrop));
    std::string out;
    ASSERT_NO_FATAL_FAILURE(w.exportOne(out));
    EXPECT_NEAR(ffprobe(out).firstVideo()->duration, ffprobe(editLevelClip()).firstVideo()->duration, 0.051);
}
