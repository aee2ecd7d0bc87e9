/*
 * Drives the batch cutter window on top of the shared clip list. windowDidLoad builds the window
 * and routes the runner's step failures to fileFailed. startBachCutterAction copies the list into
 * _batchFiles and hands startRun one BatchCutPlan step per file, in list order. Each step's hooks
 * post fileStarting to the window's thread and call fileWritten, and batchEnded clears the run
 * state and shows any failures. Callback indices refer to _batchFiles, so each row is looked up
 * again in the live list, which can change during a run.
 */
#include "BatchCutterWindowController.h"

#include "BatchCutPlan.h"
#include "ClipPreviewBar.h"
#include "ClipTrimActions.h"
#include "Dispatch.h"
#include "JoinnerCell.h"
#include "LQCutProgressView.h"
#include "MOQButton.h"
#include "MOQImageView.h"
#include "NSProgressView.h"
#include "ResourceBundle.h"
#include "ShellLog.h"
#include "SimpleData.h"
#include "base/EngineLog.h"

#include <QRadioButton>
#include <QScrollArea>

namespace {

constexpr int kWindowWidth = 1200;
constexpr int kWindowHeight = 540;

QString localized(const QString& key) {
    return ResourceBundle::localizedStringForKey(key);
}

} // namespace

BatchCutterWindowController::BatchCutterWindowController(QObject* parent) : ClipListWindowController(parent) {}

BatchCutterWindowController::BatchCutterWindowController(MediaJobFactory& factory, QObject* parent)
    : ClipListWindowController(factory, parent) {}

BatchCutterWindowController::~BatchCutterWindowController() = default;

QString BatchCutterWindowController::finishedMessageKey() const {
    return QStringLiteral("Cutterfinishedstring");
}

// ---- Set-up ----

void BatchCutterWindowController::windowDidLoad() {
    setUpFrame();
    // The step number equals the file's index in _batchFiles, since the steps are built one per
    // file in that order.
    jobRunner().stepFailed = [this](int step, int code) { fileFailed(step, code); };
    QWidget* content = window();
    setUpContent(content, kWindowWidth, kWindowHeight);

    // The export bar's button starts a batch, or cancels the one running.
    installExportBar(content, [this] { startBachCutterAction(); });
    buildContent(content);
    // The edit area is placed inside _contentBackgroundView, so buildContent must have run before
    // this call.
    installEditArea(ClipPreviewBar::Variant::BatchCutter, _contentBackgroundView);

    startJoinnerBtn()->setImage(ResourceBundle::imageWithfileName(QStringLiteral("SubFun/btnStart_Normal.bmp")));
    installOutputFolder(content);
    fileListViewHidden(true);
}

void BatchCutterWindowController::buildContent(QWidget* content) {
    // The panel sits below the top 54 pixels and 10 pixels in from each side: 1200 - 20 = 1180
    // wide.
    _contentBackgroundView = new MOQImageView(ViewRect{10, 54, kWindowWidth - 20.0, 470}, content);
    _contentBackgroundView->setBackGroundColor(QColor(245, 245, 245));
    _contentBackgroundView->setBordColor(QColor(245, 245, 245));
    _contentBackgroundView->setCornerRadius(5);
    _contentBackgroundView->setBorderWidth(2);

    ClipListPanel::Hint hint = ClipListPanel::Hint::numbered(QStringLiteral("batch_desc"), 3);
    hint.tipPitch = 60;
    hint.tipHeight = 54;
    installList(_contentBackgroundView, hint);
}

// ---- The two states, adding and removing files ----

void BatchCutterWindowController::emptyStateChanged(bool empty) {
    // The two time-selection buttons act on a file, so they are disabled while the list is empty.
    editArea()->actions()->selectTimeBtn()->setEnabled(!empty);
    editArea()->actions()->unSelectTimeBtn()->setEnabled(!empty);
}

void BatchCutterWindowController::listRefed() {
    // Files added while a batch runs wait for the next one; the list keeps showing the file being written (the
    // re-feed keeps it locked).
    if (isRunning() && _exportCurrentIndex >= 0)
        fileStarting(int(_exportCurrentIndex));
}

void BatchCutterWindowController::clipRemoved(bool empty) {
    editArea()->cutProgressView()->setDisable(empty);
}

// ---- The batch ----

void BatchCutterWindowController::startBachCutterAction() {
    previewBar()->pause();
    if (fileList()->isEmpty()) {
        // Nothing happens but a word of why.
        showSimpleAlert(localized(QStringLiteral("batchNoFilesstringValue")), 2);
        return;
    }
    // Pressed again while running, the same button cancels the batch.
    if (isRunning()) {
        cancelBatch();
        return;
    }
    // A cancelled file's worker has not returned yet: the button is disabled until it has.
    if (jobRunner().isBusy())
        return;

    // The copy fixes which file each step index means, even if files are later added or removed.
    // Its entries are the same shared file objects, so setExportPath reaches the listed items.
    _batchFiles = *fileList();
    _failedFiles.clear();
    _writtenFiles = 0;
    _cancelled = false;
    // Reset so that a refresh before the first file starts selects no row.
    _exportCurrentIndex = -1;
    std::vector<JobStep> steps;
    // The hooks hold a QPointer, so a window destroyed mid-batch is skipped rather than called.
    QPointer<BatchCutterWindowController> self(this);
    for (int i = 0; i < int(_batchFiles.size()); ++i) {
        // outputPath() is read here for every step, so changing the folder during the run does not
        // move its outputs.
        JobStep step = BatchCutPlan::jobStep(*_batchFiles[i], outputPath());
        const std::function<int(MediaJob&)> configure = step.configure;
        // On the job's worker thread: the window hears of the file on its own thread.
        step.configure = [self, i, configure](MediaJob& job) {
            Dispatch::main([self, i] {
                if (self)
                    self->fileStarting(i);
            });
            // A step without its own configure, such as a whole-file conversion, returns 1, the
            // same value the completed hook returns.
            return configure ? configure(job) : 1;
        };
        // completed captures the same index i, so fileWritten can pick that file's entry from the
        // runner's outputs.
        step.completed = [self, i](MediaJob&) {
            if (self)
                self->fileWritten(i);
            return 1;
        };
        steps.push_back(std::move(step));
    }
    joinnerProgressView()->setProgress(0);
    startRun(std::move(steps), [self](bool success) {
        if (self)
            self->batchEnded(success);
    });
}

void BatchCutterWindowController::cancelBatch() {
    _cancelled = true;
    // _cancelled is set first so that batchEnded skips the failure alert. The index is taken
    // before cancelRun so the hidden progress is that of the file being written when Cancel was
    // pressed.
    const long long current = _exportCurrentIndex;
    cancelRun();
    joinnerProgressView()->setProgress(0);
    fileListTableView()->hiddenProgress(current);
}

void BatchCutterWindowController::cancelRunningJob() {
    cancelBatch();
}

QString BatchCutterWindowController::stopAndCloseQuestion() const {
    // With nothing written, the base class question is used. One written file gets its own
    // wording, and more get the count filled in, for example 3.
    if (_writtenFiles == 0)
        return FeatureWindowController::stopAndCloseQuestion();
    return _writtenFiles == 1 ? localized(QStringLiteral("StopBatchAndCloseMessageOne"))
                              : localized(QStringLiteral("StopBatchAndCloseMessage")).arg(_writtenFiles);
}

void BatchCutterWindowController::fileStarting(int index) {
    // Dispatched calls can arrive after batchEnded has cleared _batchFiles; this check drops them.
    if (index < 0 || index >= _batchFiles.size())
        return;
    _exportCurrentIndex = index;
    // The row of the file being written, found again in case files were added since the start.
    const qsizetype row = fileList()->indexOf(_batchFiles[index]);
    // A file removed from the list during the run has no row; only its index is recorded.
    if (row < 0)
        return;
    // Only this row is marked (the reload, which reports no selection), then it shows its own progress and the
    // preview shows the file being written.
    fileListTableView()->setSelectedRow(row);
    fileListTableView()->setSelectedItem(_batchFiles[index]);
    fileListTableView()->setDisabelSelectBlock(true);
    fileListTableView()->reloadData();
    fileListTableView()->setDisabelSelectBlock(false);
    fileListTableView()->setEnabele(false); // a reload enables the rows; the batch keeps them locked
    fileListTableView()->showProgress(row);
    const QList<JoinnerCell*>& cells = fileListTableView()->cells();
    // The scroll happens only when the cell list already reaches that row.
    if (row < cells.size())
        fileListTableView()->itemScrollview()->ensureWidgetVisible(cells.at(row), 0, 0);
}

void BatchCutterWindowController::fileWritten(int index) {
    if (index < 0 || index >= _batchFiles.size())
        return;
    // Outputs are read by step index; an index past their end leaves the file's export path unset.
    const QStringList outputs = jobRunner().outputs();
    if (index < outputs.size())
        _batchFiles[index]->setExportPath(outputs[index]);
    ++_writtenFiles;
    fileListTableView()->hiddenProgress(fileList()->indexOf(_batchFiles[index]));
}

void BatchCutterWindowController::fileFailed(int index, int code) {
    if (index < 0 || index >= _batchFiles.size())
        return;
    const std::shared_ptr<SimpleData>& file = _batchFiles[index];
    // failureLine is the user-facing wording; the log line adds the numeric code and the engine's
    // reason.
    const QString line = BatchCutPlan::failureLine(*file, code);
    qCInfo(lcShell).noquote() << QStringLiteral("not written: %1 error:%2 (%3)")
                                     .arg(file->name())
                                     .arg(code)
                                     .arg(QString::fromStdString(mediacore::EngineLog::reason(code)));
    // Failure lines are collected so that batchEnded can show them all in a single alert.
    _failedFiles << line;
    fileListTableView()->hiddenProgress(fileList()->indexOf(file));
}

void BatchCutterWindowController::batchEnded(bool success) {
    // Only a successful run fills the bar; a failed or cancelled run empties it.
    joinnerProgressView()->setProgress(success ? 1.0f : 0.0f);
    _exportCurrentIndex = -1;
    _batchFiles.clear();
    // A cancelled batch, or one with no failures, ends silently. Otherwise the heading is followed
    // by one line per failed file.
    if (_cancelled || _failedFiles.isEmpty())
        return;
    showSimpleAlert(localized(QStringLiteral("batchFailedFilesstringValue")) + QLatin1Char('\n') +
                        _failedFiles.join(QLatin1Char('\n')),
                    2);
}

void BatchCutterWindowController::jobProgress(int step, double percent) {
    // The bar covers the whole batch, while the row shows only the current file: step 1 of 5 at 40
    // % sets the bar to (1 + 0.4) / 5 = 0.28 and the row to 0.4.
    joinnerProgressView()->setProgress(BatchCutPlan::overallProgress(step, jobRunner().stepCount(), percent));
    fileListTableView()->setExportProgress(float(percent / 100.0));
}
