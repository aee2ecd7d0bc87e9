/*
 * Base controller shared by the feature windows, tying close handling, the output folder pop-up,
 * still frames, source probing, alerts and the preview timer to one JobRunner. Runner callbacks
 * set in the constructor end each run. Failure and success both first take away an open close
 * question, and becoming idle re-enables the start button, queues a heap trim and may delete the
 * controller. windowShouldClose() asks before stopping a job; closewindow() then cancels, stops
 * players and marks the controller closed.
 */
#include "FeatureWindowController.h"

#include "Alert.h"
#include "ClickPause.h"
#include "ControlFont.h"
#include "Dispatch.h"
#include "EngineJobFactory.h"
#include "HeapRelease.h"
#include "InputFilePanel.h"
#include "JobFailureMessage.h"
#include "MOQButton.h"
#include "MOQOpenAlert.h"
#include "MediaProbe.h"
#include "MediaRefusal.h"
#include "Modal.h"
#include "Notification.h"
#include "NotificationCenter.h"
#include "OutputFolderPopUp.h"
#include "RepeatingTimer.h"
#include "ResourceBundle.h"
#include "ShellLog.h"
#include "StillFrame.h"
#include "ViewFrame.h"
#include "WindowKeys.h"
#include "WindowStyle.h"
#include "Workspace.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <new>
#include <vector>

namespace {

constexpr double kPreviewInterval = 0.1; // seconds
// Dynamic property naming the controller on its window; setUpFrame() writes it and forWindow()
// reads it back, so a window is found only after setUpFrame().
constexpr char kControllerProperty[] = "clipwright.featureWindowController";
constexpr double kOutputLabelWidth = 96;
constexpr int kGiveBackDelayMs = 1000; // a stopped player's decoding thread ends on a thread of its own
constexpr int kMaxStillFrameSide = 16384;
constexpr qint64 kQuestionAftermathMs = 1000; // a result this soon after the close question opens where it was

QString localized(const QString& key) {
    return ResourceBundle::localizedStringForKey(key);
}

} // namespace

FeatureWindowController::FeatureWindowController(QObject* parent)
    : FeatureWindowController(EngineJobFactory::shared(), parent) {}

FeatureWindowController::FeatureWindowController(MediaJobFactory& factory, QObject* parent)
    : WindowController(parent), _runner(std::make_unique<JobRunner>(factory)) {
    HeapRelease::configure();
    // A failure takes away an open close question before its own warning, so the user is not left
    // answering about a job that already ended.
    _runner->failed = [this](int code) {
        jobEndedUnderTheCloseQuestion();
        // The windows that keep this handler (the splitter, the easy cutter) write the source's own format.
        showSimpleAlert(JobFailureMessage::forAlert(code, JobFailureMessage::OutputChoice::SourcesFormat), 2);
    };
    _runner->progressChanged = [this](int step, double percent) { jobProgress(step, percent); };
    // Fires once the worker has returned, which is why the start button, left disabled by
    // cancelRun(), is enabled only here.
    _runner->becameIdle = [this] {
        // The engine's buffers of the finished job go back to the system rather than staying in the heap's pools.
        HeapRelease::giveBack();
        if (MOQButton* start = startButton())
            start->setEnabled(true);
        // A window closed while a worker was still busy is deleted now that it has returned.
        releaseWhenDone();
    };
}

FeatureWindowController::~FeatureWindowController() {
    NotificationCenter::defaultCenter().removeObserver(this);
    // A closed window gives back what its players and jobs took, once their threads have ended.
    QTimer::singleShot(kGiveBackDelayMs, [] { HeapRelease::giveBack(); });
}

FeatureWindowController* FeatureWindowController::forWindow(QWidget* window) {
    if (window == nullptr)
        return nullptr;
    return qobject_cast<FeatureWindowController*>(window->property(kControllerProperty).value<QObject*>());
}

void FeatureWindowController::setUpFrame() {
    window()->setProperty(kControllerProperty, QVariant::fromValue<QObject*>(this));
    // Every window's closing is posted to this observer; closewindow() ignores those of other
    // windows.
    NotificationCenter::defaultCenter().addObserver(this, kWindowWillCloseNotification,
                                                    [this](const Notification& n) { closewindow(n); });
    WindowStyle::apply(window());
    WindowKeys::closeWith(window(), [this] { close(); });
}

OutputFolderPopUp* FeatureWindowController::installOutputPopUp(QWidget* parent, const ViewRect& popUpFrame) {
    _outputLabel = new QLabel(parent);
    // The label sits 6 px left of the pop-up with the same height: a pop-up at x = 200 gives a
    // label from x = 98 to 194.
    ViewFrame::setFrame(_outputLabel, ViewRect{popUpFrame.x - kOutputLabelWidth - 6, popUpFrame.y, kOutputLabelWidth,
                                               popUpFrame.height});
    _outputLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _outputLabel->setFont(ControlFont::system(13));
    _outputLabel->setStyleSheet(QStringLiteral("color: white;"));
    _outputLabel->setText(localized(QStringLiteral("outputFolderLabelstringValue")));

    _outputPopUp = new OutputFolderPopUp(parent);
    _outputPopUp->setFont(ControlFont::system(13));
    ViewFrame::setFrame(_outputPopUp, popUpFrame);
    _outputPopUp->outputPopUpBtnAction(nullptr);
    return _outputPopUp;
}

QString FeatureWindowController::outputPath() const {
    return _outputPopUp ? _outputPopUp->outputPath() : QString();
}

void FeatureWindowController::setOutputPath(const QString& path) {
    if (_outputPopUp)
        _outputPopUp->setOutputPath(path);
}

QStringList FeatureWindowController::outputPathTitles() const {
    return _outputPopUp ? _outputPopUp->outputPathTitles() : QStringList();
}

void FeatureWindowController::outputPopUpBtnAction(QObject* sender) {
    if (_outputPopUp)
        _outputPopUp->outputPopUpBtnAction(sender);
}

QString FeatureWindowController::saveStillFrame(const QImage& frame) {
    return StillFrame::write(frame, outputPath(), _coverStyle);
}

QString FeatureWindowController::saveSnapshot(int width, int height, const SnapshotCall& snapshot) {
    if (width <= 0 || height <= 0 || !snapshot)
        return {};
    // A picture larger than any the engine writes, or a buffer the system cannot give, is refused with a message
    // rather than ending the application.
    std::vector<unsigned char> buffer;
    // Only sides up to 16384 are allocated, so at most 16384 x 16384 x 4 bytes (1 GiB). A larger
    // side leaves the buffer empty and takes the alert below.
    if (width <= kMaxStillFrameSide && height <= kMaxStillFrameSide) {
        try {
            buffer.resize(size_t(width) * size_t(height) * 4);
        } catch (const std::bad_alloc&) {
            buffer.clear();
        }
    }
    if (buffer.empty()) {
        showSimpleAlert(localized(QStringLiteral("StillFrameTooLarge")).arg(width).arg(height), 2);
        return {};
    }
    int shownWidth = width;
    int shownHeight = height;
    snapshot(&shownWidth, &shownHeight, buffer.data());
    // The buffer was made for the size asked; a larger size read back would describe bytes that are not there.
    if (shownWidth <= 0 || shownHeight <= 0 || qint64(shownWidth) * shownHeight > qint64(width) * height)
        return {};
    const QString written = saveStillFrame(StillFrame::fromPremultipliedBgra(buffer.data(), shownWidth, shownHeight));
    tellWhereTheStillFrameWent(written);
    return written;
}

void FeatureWindowController::tellWhereTheStillFrameWent(const QString& path) {
    AlertRequest request;
    request.messageText = window()->windowTitle();
    if (path.isEmpty()) {
        request.style = AlertRequest::Style::Warning;
        request.informativeText = localized(QStringLiteral("StillFrameNotSavedString")).arg(outputPath());
        request.buttons = {localized(QStringLiteral("OKBtnTitle"))};
        Alert::run(request, window());
        return;
    }
    request.style = AlertRequest::Style::Informational;
    request.informativeText = localized(QStringLiteral("StillFrameSavedString")).arg(path);
    request.buttons = {localized(QStringLiteral("OKBtnTitle")), localized(QStringLiteral("StillFrameShowBtn"))};
    // Index 1 is the second button, the one that shows the file in the file manager.
    if (Alert::run(request, window()) == 1)
        Workspace::revealFile(path);
}

void FeatureWindowController::revealOutputFolder() {
    const QString path = outputPath();
    if (!path.isEmpty())
        Workspace::revealFile(path);
}

QString FeatureWindowController::chooseSourceFile() {
    return InputFilePanel::runForOne(window());
}

void FeatureWindowController::probeSourceFile(const QString& path, ProbeDone done) {
    // Each call takes a new serial; only the latest request's result is used.
    const int request = ++_probeSerial;
    QPointer<FeatureWindowController> self(this);
    Dispatch::background([self, path, request, done = std::move(done)] {
        MediaRefusal::Reason why = MediaRefusal::Reason::None;
        std::shared_ptr<SimpleData> record = MediaProbe::getVideoInfomation(path, MediaProbe::Variant::Plain, &why);
        Dispatch::main([self, path, request, record, why, done] {
            // Dropped if the controller was deleted meanwhile (QPointer null) or a later probe has
            // begun: no alert and no callback.
            if (!self || request != self->_probeSerial)
                return;
            if (!record) {
                self->showSimpleAlert(MediaRefusal::alertText({MediaRefusal::line(path, why)}), 2);
                return;
            }
            done(path, record);
        });
    });
}

void FeatureWindowController::showSimpleAlert(const QString& text, qint64 tag) {
    setStartButtonTitle(QStringLiteral("StartExportTitle"));
    QWidget* w = window();
    // Tag 1 opens the result alert, whose OK can reveal the output folder; text is not used on
    // this path.
    if (tag == 1) {
        MOQOpenAlert alert;
        alert.setWindowTitle(w->windowTitle());
        alert.setInfomation(finishedMessageKey());
        QPointer<FeatureWindowController> self(this);
        alert.setSelectedOkBlock([self](bool openFolder) {
            if (openFolder && self)
                self->revealOutputFolder();
        });
        // It opens where the close question was: a click meant for the question must not tick its check box.
        if (questionJustWent())
            new ClickPause(alert.window());
        const ViewRect owner = ViewFrame::frame(w);
        ViewFrame::setFrame(alert.window(),
                            ViewRect{double(float(owner.x + (owner.width - MOQOpenAlert::kWidth) / 2)),
                                     double(float(owner.y + (owner.height - MOQOpenAlert::kHeight) / 2)),
                                     MOQOpenAlert::kWidth, MOQOpenAlert::kHeight});
        Modal::runModalForWindow(alert.window());
        return;
    }
    AlertRequest request;
    request.style = AlertRequest::Style::Warning;
    request.messageText = w->windowTitle();
    request.informativeText = text;
    request.buttons = {localized(QStringLiteral("OKBtnTitle"))};
    Alert::run(request, w);
}

void FeatureWindowController::closewindow(const Notification& notification) {
    if (!isWindowLoaded() || notification.object != window())
        return;
    // A running job is cancelled through the overridable hook, then players and the preview timer
    // are stopped before the close notification is posted.
    if (_runner->isRunning())
        cancelRunningJob();
    stopPlayers();
    removeTimer();
    NotificationCenter::defaultCenter().post(kWillCloseNotification);
    // Marked closed last. releaseWhenDone() deletes the controller only if released-when-done is
    // set and no worker is busy; otherwise becameIdle does it later.
    _closed = true;
    releaseWhenDone();
}

bool FeatureWindowController::windowShouldClose() {
    if (_closed || !hasRunningJob())
        return true;
    AlertRequest request;
    request.style = AlertRequest::Style::Warning;
    request.messageText = window()->windowTitle();
    request.informativeText = stopAndCloseQuestion();
    request.buttons = {localized(QStringLiteral("StopJobAndCloseBtn")), localized(QStringLiteral("CancelBtn"))};
    // The flags are set before the blocking run, so a job ending inside it can find and dismiss
    // the question.
    _askingToStop = true;
    _jobEndedWhileAsking = false;
    const int answer = Alert::run(request, window());
    _askingToStop = false;
    _questionEndedAt = ClickPause::now();
    // A job that ended while the question was open took the question away and showed its result; an answer the
    // question got meanwhile was meant for a job that is no more, and closes nothing.
    if (_jobEndedWhileAsking)
        return false;
    // Answer 0 is the first button, stop and close; Cancel and a dismissed alert both give 1.
    return answer == 0;
}

void FeatureWindowController::jobEndedUnderTheCloseQuestion() {
    // Acts only while the question is open, and only once per question.
    if (!_askingToStop || _jobEndedWhileAsking)
        return;
    _jobEndedWhileAsking = true;
    // The question is taken away as if Cancel were pressed, so Alert::run in windowShouldClose()
    // returns.
    Alert::dismiss(window());
    _questionEndedAt = ClickPause::now();
}

bool FeatureWindowController::questionJustWent() const {
    // True while the question is open or within 1000 ms after it went: if it ended at 5000, this
    // holds at 5600 and is over at 6000.
    return _askingToStop || (_questionEndedAt && ClickPause::now() - *_questionEndedAt < kQuestionAftermathMs);
}

QString FeatureWindowController::stopAndCloseQuestion() const {
    return localized(QStringLiteral("StopJobAndCloseMessage"));
}

bool FeatureWindowController::startRun(std::vector<JobStep> steps, JobRunner::FinishBlock finishBlock) {
    // Refused while a worker is busy, including a cancelled one still returning, or when there are
    // no steps.
    if (_runner->isBusy() || steps.empty())
        return false;
    enableEdit(false);
    setStartButtonTitle(QStringLiteral("CancelexportTitle"));
    return _runner->run(std::move(steps), [this, finishBlock](bool success) { runEnded(success, finishBlock); });
}

void FeatureWindowController::cancelRun() {
    if (!_runner->isRunning())
        return;
    _runner->cancel();
    setStartButtonTitle(startButtonTitleKey());
    enableEdit(true);
    // A new run cannot begin before the cancelled job's worker has returned (becameIdle enables it again).
    if (MOQButton* start = startButton())
        start->setEnabled(!_runner->isBusy());
}

void FeatureWindowController::runEnded(bool success, const JobRunner::FinishBlock& finishBlock) {
    // A run ending under the close question first takes that question away.
    jobEndedUnderTheCloseQuestion();
    enableEdit(true);
    setStartButtonTitle(startButtonTitleKey());
    if (finishBlock)
        finishBlock(success);
    // A closed window gets no alerts. Otherwise each left-out sound stream gets its own warning,
    // then the result alert (tag 1) follows.
    if (success && !_closed) {
        // What the output lacks of its source, said before the result.
        for (const int stream : _runner->leftOutSounds())
            showSimpleAlert(localized(QStringLiteral("SoundTrackLeftOutMessage")).arg(stream), 2);
        showSimpleAlert(QStringLiteral("OpenfileTitle"), 1);
    }
}

void FeatureWindowController::setStartButtonTitle(const QString& key) {
    if (MOQButton* start = startButton())
        start->setContentTitle(localized(key));
}

void FeatureWindowController::addTimer() {
    removeTimer();
    _previewTimer = RepeatingTimer::schedule(kPreviewInterval, [this] { changePlayerSlider(); });
}

void FeatureWindowController::removeTimer() {
    if (_previewTimer) {
        _previewTimer->invalidate();
        _previewTimer.reset();
    }
}

void FeatureWindowController::releaseWhenDone() {
    // Deletes only when all three hold; called from closewindow() and becameIdle, whichever comes
    // last.
    if (_releasedWhenDone && _closed && !_runner->isBusy())
        deleteLater();
}
