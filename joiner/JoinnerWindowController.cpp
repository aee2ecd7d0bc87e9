/*
 * The joiner window. It builds the content area, list and format browser, and routes list events
 * to the output selection. Export turns the list into a JoinPlan and runs it as a single job. When
 * the engine refuses a copy because the streams differ, joinFailed marks the refusal, runJoin's
 * completion closure picks up the stored encoded plan, and runJoinWhenIdle waits for the runner to
 * be idle before starting it. The list buttons and their views are forwarded to the list panel.
 */
#include "JoinnerWindowController.h"

#include "Alert.h"
#include "ClipPreviewBar.h"
#include "ClipRangeWords.h"
#include "ClipSelection.h"
#include "ClipTrimActions.h"
#include "ClipTrimEditor.h"
#include "Dispatch.h"
#include "EngineJobFactory.h"
#include "HelpClass.h"
#include "JobFailureMessage.h"
#include "JoinPlan.h"
#include "LQCutProgressView.h"
#include "LQProgressSlider.h"
#include "MOQButton.h"
#include "MOQImageView.h"
#include "MOQView.h"
#include "NSProgressView.h"
#include "OutputCustomValues.h"
#include "OutputFormatBrowser.h"
#include "OutputProfile.h"
#include "ProfileRoot.h"
#include "ResourceBundle.h"
#include "ShellLog.h"
#include "SimpleData.h"
#include "ViewFrame.h"
#include "base/JoinError.h"

#include <algorithm>

namespace {

constexpr int kWindowWidth = 1200;
constexpr int kWindowHeight = 720;

QString localized(const QString& key) {
    return ResourceBundle::localizedStringForKey(key);
}

} // namespace

JoinnerWindowController::JoinnerWindowController(QObject* parent)
    : JoinnerWindowController(EngineJobFactory::shared(), parent) {}

// Takes any MediaJobFactory; the other constructor passes the shared engine factory.
JoinnerWindowController::JoinnerWindowController(MediaJobFactory& factory, QObject* parent)
    : ClipListWindowController(factory, parent), _selection(OutputSelection::Family::Joiner) {}

JoinnerWindowController::~JoinnerWindowController() = default;

QString JoinnerWindowController::finishedMessageKey() const {
    return QStringLiteral("Joinnerfinishedstring");
}

QWidget* JoinnerWindowController::formatHostView() {
    return _formatBottomView;
}

QWidget* JoinnerWindowController::contentBackgroundView() {
    return _contentBackgroundView;
}

// Refeeds the selection only when some clip is listed.
void JoinnerWindowController::outputClipsChanged() {
    if (!fileList()->isEmpty())
        ClipSelection(fileList(), fileListTableView()).refeed();
}

// ---- Set-up ----

void JoinnerWindowController::windowDidLoad() {
    setUpFrame();
    // The failure hook is installed before any run can start, so a refused copy is always seen by
    // joinFailed.
    jobRunner().failed = [this](int code) { joinFailed(code); };
    QWidget* content = window();
    setUpContent(content, kWindowWidth, kWindowHeight);

    buildContent(content);
    installEditArea(ClipPreviewBar::Variant::Joiner, _contentBackgroundView);
    installExportBar(content, [this] { startJoinnerAction(); });
    installOutputFolder(content);

    // Created after the export bar and output folder exist. Until then _browser is null, which the
    // guards elsewhere rely on.
    _browser = new OutputFormatBrowser(OutputFormatBrowser::Variant::Joiner, this, ProfileRoot::forWindow(true), this);
    _browser->loadFunctionList();
    _browser->initTabbarView();
    _browser->initfunctionView();
    _browser->actionFunctionItem(nullptr);

    fileListViewHidden(true);
}

// Geometry: the clip area spans y 54–524, and the format container spans y 530–716 with the
// browser's view inset 6 points inside it.
void JoinnerWindowController::buildContent(QWidget* content) {
    // The format panel sits above the clips; when it collapses it slides down behind its container's edge and the
    // content grows into its place.
    _contentBackgroundView = new MOQView(ViewRect{10, 54, kWindowWidth - 20.0, 470}, content);
    _contentBackgroundView->setBackGroundColor(Qt::white);
    _contentBackgroundView->setBordColor(Qt::white);
    _contentBackgroundView->setCornerRadius(5);
    _contentBackgroundView->setBorderWidth(2);
    _formatContainer = new QWidget(content);
    ViewFrame::setFrame(_formatContainer, ViewRect{0, 530, double(kWindowWidth), 186});
    _formatBottomView = new MOQImageView(ViewRect{0, 6, double(kWindowWidth), 180}, _formatContainer);

    installList(_contentBackgroundView, ClipListPanel::Hint::numbered(QStringLiteral("joinner_desc"), 4));
}

// ---- The edit lock ----

void JoinnerWindowController::enableEdit(bool enabled) {
    if (_browser)
        _browser->enableEdit(enabled);
    // A clip added during a join would not be in the file it writes.
    addfileBtn()->setEnabled(enabled);
    ClipListWindowController::enableEdit(enabled);
}

// ---- Adding clips ----

void JoinnerWindowController::addFileAction() {
    listPanel()->addFileAction();
}

void JoinnerWindowController::addFiles(const QStringList& paths) {
    listPanel()->addFiles(paths);
}

// Each added clip's target takes every field of the current selection.
void JoinnerWindowController::admitClip(SimpleData& clip) {
    // A new clip's target follows the output format chosen so far.
    _selection.refreshTarget(clip, OutputSelection::TargetAllFields);
}

// Both blocks post to the main thread. The QPointer drops the work when the window is gone, and
// the row is checked again when the work runs, since the list may change after posting.
void JoinnerWindowController::addListBlocks(JoinnerTableView* view) {
    QPointer<JoinnerWindowController> self(this);
    view->setSelectDefaultOutputFormatBlock([self](const std::shared_ptr<SimpleData>& clip) {
        Dispatch::main([self, clip] {
            if (self && self->_browser)
                self->_browser->setdefaultFormat(*clip);
        });
    });
    view->setSelectTranstionEffectBlock([self](long long row, long long effect) {
        Dispatch::main([self, row, effect] {
            if (self && row >= 0 && row < self->fileList()->size())
                self->fileList()->at(row)->setTransitionEffect(int(effect));
        });
    });
}

// ---- The list buttons ----

void JoinnerWindowController::clipRemoved(bool empty) {
    // The progress bar resets only when the last clip went.
    if (empty)
        joinnerProgressView()->setProgress(0);
    // The clip whose format the output took went with its check on: its format goes with it.
    if (_browser && _selection.clipFormatMarked() &&
        std::none_of(fileList()->cbegin(), fileList()->cend(),
                     [](const std::shared_ptr<SimpleData>& clip) { return clip->defaultFormat(); }))
        _browser->forgetClipFormat();
}

void JoinnerWindowController::listCleared() {
    if (_browser)
        _browser->forgetClipFormat();
    previewBar()->volumeSlider()->setDisable(true);
    cutProgressView()->setProgress(0);
    joinnerProgressView()->setProgress(0);
    // Resets the trim range to 0..1 as well as both progress bars.
    cutProgressView()->setLowerValueUpperValue(0, 1);
}

void JoinnerWindowController::upAction() {
    listPanel()->upAction();
}

void JoinnerWindowController::downAction() {
    listPanel()->downAction();
}

void JoinnerWindowController::emailAction() {
    listPanel()->emailAction();
}

MOQButton* JoinnerWindowController::removeBtn() const {
    return listPanel()->removeBtn();
}
MOQButton* JoinnerWindowController::clearBtn() const {
    return listPanel()->clearBtn();
}
MOQButton* JoinnerWindowController::upBtn() const {
    return listPanel()->upBtn();
}
MOQButton* JoinnerWindowController::downBtn() const {
    return listPanel()->downBtn();
}
MOQButton* JoinnerWindowController::emailIconView() const {
    return listPanel()->emailIconView();
}
MOQImageView* JoinnerWindowController::contentNofileTishiView() const {
    return listPanel()->contentNofileTishiView();
}

// ---- The join ----

QString JoinnerWindowController::fallbackExtension() const {
    // The default profile's extension, or empty when there is no default profile, which lets
    // JoinPlan fall back to "mp4".
    const ProfileRoot root = ProfileRoot::forWindow(true);
    const QString path = root.defaultProfilePath();
    return path.isEmpty() ? QString() : OutputProfile::read(path, false).extName;
}

// The same button starts and cancels. The order of checks is empty list, then running (cancel),
// then busy worker, then build and run.
void JoinnerWindowController::startJoinnerAction() {
    if (fileList()->isEmpty()) {
        // Nothing happens but a word of why.
        showSimpleAlert(localized(QStringLiteral("joinNoClipsstringValue")), 2);
        return;
    }
    if (isRunning()) {
        cancelRun();
        joinnerProgressView()->setProgress(0);
        return;
    }
    // A cancelled join's worker has not returned yet: the button is disabled until it has.
    if (jobRunner().isBusy())
        return;
    previewBar()->pause();
    // The custom size and bit rate are read from OutputCustomValues at the moment of export.
    const JoinPlan plan =
        JoinPlan::make(*fileList(), _selection,
                       {OutputCustomValues::width(), OutputCustomValues::height(), OutputCustomValues::bitRate()},
                       fallbackExtension());
    // The list is not empty here, so empty parts mean every clip was left out. The alert names
    // each one.
    if (plan.parts.empty()) {
        showSimpleAlert(localized(QStringLiteral("joinNothingLeftstringValue")) + QLatin1Char('\n') +
                            leftOutLines(plan).join(QLatin1Char('\n')),
                        2);
        return;
    }
    // The user is asked to confirm only when some clips, but not all, add nothing.
    if (!plan.leftOut.isEmpty() && !joinWithoutLeftOut(plan))
        return;
    runJoin(plan);
}

// Rows index the current list; this is valid because it runs synchronously right after make.
QStringList JoinnerWindowController::leftOutLines(const JoinPlan& plan) const {
    QStringList lines;
    for (int row : plan.leftOut)
        lines << ClipRangeWords::addsNothingLine(*fileList()->at(row));
    return lines;
}

bool JoinnerWindowController::joinWithoutLeftOut(const JoinPlan& plan) {
    // Their ranges stay as set (the time fields are not held to anything); the join says it leaves them out and
    // lets the user set them right first.
    const bool one = plan.leftOut.size() == 1;
    AlertRequest request;
    request.style = AlertRequest::Style::Warning;
    request.messageText = window()->windowTitle();
    request.informativeText =
        localized(one ? QStringLiteral("JoinLeavesOutQuestionOne") : QStringLiteral("JoinLeavesOutQuestion")) +
        QLatin1Char('\n') + leftOutLines(plan).join(QLatin1Char('\n')) + QStringLiteral("\n\n") +
        localized(one ? QStringLiteral("JoinLeavesOutJoinRestOne") : QStringLiteral("JoinLeavesOutJoinRest"));
    request.buttons = {localized(QStringLiteral("JoinLeavesOutJoinButton")), localized(QStringLiteral("CancelBtn"))};
    // Only the first button, Join, returns true; Cancel or any other close returns false.
    return Alert::run(request, window()) == 0;
}

void JoinnerWindowController::runJoin(const JoinPlan& plan) {
    // The job runner gives the clips to the engine (which opens each clip's file) on the job's worker thread.
    JobStep step = plan.jobStep(outputPath(), HelpClass::createFilename());
    // The fallback is set only for a copy plan. The encoded plan has copy false, so a second
    // refusal shows the alert instead of retrying again.
    _encodingFallback.reset();
    if (plan.copy)
        _encodingFallback = plan.encoded();
    _copyRefused = false;
    joinnerProgressView()->setProgress(0);
    QPointer<JoinnerWindowController> self(this);
    // On a refused copy, the encoded plan is copied out before posting, because runJoin resets
    // _encodingFallback.
    startRun({std::move(step)}, [self](bool success) {
        if (!self)
            return;
        if (!success && self->_copyRefused && self->_encodingFallback) {
            const JoinPlan encoded = *self->_encodingFallback;
            Dispatch::main([self, encoded] {
                if (self)
                    self->runJoinWhenIdle(encoded);
            });
            return;
        }
        if (!success)
            self->joinnerProgressView()->setProgress(0);
    });
}

void JoinnerWindowController::runJoinWhenIdle(const JoinPlan& plan) {
    // A closed window drops the retry.
    if (!window()->isVisible())
        return;
    // The refused run's worker has returned; the runner takes a new run once it is idle.
    if (jobRunner().isBusy()) {
        QPointer<JoinnerWindowController> self(this);
        Dispatch::main([self, plan] {
            if (self)
                self->runJoinWhenIdle(plan);
        });
        return;
    }
    runJoin(plan);
}

void JoinnerWindowController::joinFailed(int code) {
    // Only the flag is set, and the alert is held back; the completion closure in runJoin uses the
    // flag to rerun the join encoded. Without a fallback, the code is shown as an alert.
    if (code == mediacore::kJoinCopyParametersDiffer && _encodingFallback) {
        qCInfo(lcShell) << "the clips cannot be copied into one stream: the join is encoded";
        _copyRefused = true;
        return;
    }
    showSimpleAlert(JobFailureMessage::forAlert(code), 2);
}

void JoinnerWindowController::jobProgress(int, double percent) {
    // Percent 0–100 maps to 0–1, so 42.5 gives 0.425.
    joinnerProgressView()->setProgress(float(percent / 100.0));
}
