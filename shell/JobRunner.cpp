#include "JobRunner.h"

#include "Dispatch.h"
#include "OutputNamer.h"
#include "RepeatingTimer.h"
#include "ShellLog.h"
#include "write/CodecCatalog.h"

#include <QFileInfo>
#include <QPointer>

#include <mutex>

// A job of the run together with what the runner knows about it. The worker and the completion hold it as well,
// so the job (and its handle) lives until its own completion has closed it.
//
// The worker sets the job up from the step's copies kept here (the run's step list may grow meanwhile), then
// starts it unless it was cancelled first. The lock orders a cancel against the start: a cancel before it means
// the job never starts, a cancel after it stops the job.
// What a job's worker gives back to the main thread.
struct JobRunner::Outcome {
    int setUpCode = 1; // the first failing set-up call's code (<= 0), or 1
    bool started = false;
    int result = 0; // what start() returned, when it ran
};

struct JobRunner::ActiveJob {
    std::shared_ptr<MediaJob> job;
    int step = 0;
    MediaJob::Kind kind = MediaJob::Kind::Conversion;
    QString inputPath;
    std::function<int(MediaJob&)> configure;
    QString outputPath;

    // On the worker: the engine's set-up calls in order; the first code <= 0, or 1.
    int setUp() {
        int code = 1;
        if (kind == MediaJob::Kind::Conversion)
            code = job->setInputMedia(inputPath);
        if (code > 0 && configure)
            code = configure(*job);
        if (code > 0)
            code = job->setOutputPath(outputPath);
        configure = nullptr; // what it holds goes with the worker, not with the main thread's last reference
        return code;
    }
    // On the worker: false when the job was cancelled before it could start.
    bool begin() {
        std::lock_guard<std::mutex> guard(lock);
        if (cancelled)
            return false;
        started = true;
        return true;
    }
    void cancel() {
        std::lock_guard<std::mutex> guard(lock);
        cancelled = true;
        if (started && !ended)
            job->stop();
    }
    // On the main thread once the worker has returned: from here on nothing but the close touches the job.
    void end() {
        std::lock_guard<std::mutex> guard(lock);
        ended = true;
    }
    bool isWorking() {
        std::lock_guard<std::mutex> guard(lock);
        return started && !ended;
    }
    bool isCancelled() {
        std::lock_guard<std::mutex> guard(lock);
        return cancelled;
    }

private:
    std::mutex lock;
    bool cancelled = false;
    bool started = false;
    bool ended = false;
};

namespace {

constexpr double kProgressInterval = 0.2; // seconds

void closeJob(MediaJob& job) {
    const bool conversion = job.kind() == MediaJob::Kind::Conversion;
    const int result = job.close();
    if (result <= 0)
        qCInfo(lcShell).noquote() << (conversion ? QStringLiteral("apiMediaConvertClose:%1")
                                                 : QStringLiteral("apiMediaJoinClose:%1"))
                                         .arg(result);
}

} // namespace

JobRunner::JobRunner(MediaJobFactory& factory, QObject* parent) : QObject(parent), _factory(factory) {}

JobRunner::~JobRunner() {
    stopTimer();
    if (_current) {
        // The completion finds the runner gone and only closes the job's handle.
        _current->cancel();
    }
}

MediaJob* JobRunner::currentJob() const {
    return _current ? _current->job.get() : nullptr;
}

bool JobRunner::run(std::vector<JobStep> steps, FinishBlock finishBlock) {
    if (_busy || steps.empty())
        return false;
    _steps = std::move(steps);
    _finishBlock = std::move(finishBlock);
    _outputs.clear();
    _failedSteps.clear();
    _leftOutSounds.clear();
    ++_runSerial;
    _stepIndex = 0;
    _running = true;
    _busy = true;
    _cancelled = false;
    startStep();
    return true;
}

void JobRunner::cancel() {
    if (!_running)
        return;
    stopTimer();
    _running = false;
    _cancelled = true;
    if (!_current) {
        endRun(false);
        return;
    }
    _current->cancel();
}

void JobRunner::appendStep(JobStep step) {
    if (_running)
        _steps.push_back(std::move(step));
}

void JobRunner::startStep() {
    const JobStep& step = _steps[size_t(_stepIndex)];
    std::shared_ptr<MediaJob> job = _factory.create(step.kind);
    if (!job) {
        qCInfo(lcShell) << "the media engine gave no job handle";
        if (step.independent) {
            fail(0);
            return;
        }
        endRun(false);
        return;
    }
    auto active = std::make_shared<ActiveJob>();
    active->job = std::move(job);
    active->step = _stepIndex;
    active->kind = step.kind;
    active->inputPath = step.inputPath;
    active->configure = step.configure;
    active->outputPath = chooseOutputPath(step.output);
    while (_outputs.size() <= _stepIndex)
        _outputs.append(QString());
    _outputs[_stepIndex] = active->outputPath;
    qCInfo(lcShell).noquote() << QStringLiteral("outputFileurl:%1").arg(active->outputPath);
    _current = active;
    startTimer();
    dispatch(active);
}

QString JobRunner::chooseOutputPath(const JobStep::Output& output) const {
    using Naming = JobStep::Output::Naming;
    if (output.naming == Naming::Exact) {
        OutputNamer::ensureFolder(QFileInfo(output.exactPath).absolutePath());
        return output.exactPath;
    }
    OutputNamer::ensureFolder(output.folder);
    // An extension taken from the source (Keep Original) may name a kind of file the engine reads but no writer
    // makes: the output is named for what it holds (a Video CD's .dat is written as the .mpg it holds).
    const QString extension =
        QString::fromStdString(mediacore::CodecCatalog::keptExtension(output.extension.toStdString()));
    if (output.naming == Naming::Numbered)
        return OutputNamer::numberedPath(output.folder, output.baseName, extension);
    return OutputNamer::uniquePath(output.folder, output.baseName, extension);
}

void JobRunner::dispatch(const std::shared_ptr<ActiveJob>& active) {
    QPointer<JobRunner> self(this);
    Dispatch::background([self, active] {
        // Setting a job up opens its sources (a probe of each input, a few to tens of milliseconds a file): it
        // runs here, just before the job itself, so no window waits for it.
        Outcome outcome;
        outcome.setUpCode = active->setUp();
        if (outcome.setUpCode > 0 && active->begin()) {
            outcome.started = true;
            outcome.result = active->job->start();
        }
        Dispatch::main([self, active, outcome] {
            if (self)
                self->jobReturned(active, outcome);
            else
                closeJob(*active->job);
        });
    });
}

void JobRunner::jobReturned(const std::shared_ptr<ActiveJob>& active, const Outcome& outcome) {
    active->end();
    const bool current = _current == active;
    const bool succeeded = outcome.started && active->job->startSucceeded(outcome.result);
    // The last poll of a finished job, so that its window sees where it ended (100 % after success).
    int completion = 1;
    if (current && !active->isCancelled() && succeeded) {
        if (progressChanged)
            progressChanged(active->step, active->job->progress());
        // A copy: the closure may add steps, which moves the step list.
        const std::function<int(MediaJob&)> completed = _steps[size_t(active->step)].completed;
        if (completed)
            completion = completed(*active->job);
        if (const int stream = active->job->leftOutSound(); stream >= 0)
            _leftOutSounds.push_back(stream);
    }
    if (current)
        stopTimer();
    // Closing a job frees its decoders and encoders and ends their threads (tens of milliseconds after an encode):
    // a worker does it, and the run goes on once the job is closed.
    QPointer<JobRunner> self(this);
    Dispatch::background([self, active, outcome, completion, current] {
        closeJob(*active->job);
        if (!current)
            return; // nothing of the runner belongs to an older job
        Dispatch::main([self, active, outcome, completion] {
            if (self)
                self->jobClosed(active, outcome, completion);
        });
    });
}

void JobRunner::jobClosed(const std::shared_ptr<ActiveJob>& active, const Outcome& outcome, int completion) {
    if (_current != active)
        return;
    _current.reset();
    stopTimer();

    if (active->isCancelled()) {
        endRun(false);
        return;
    }
    if (outcome.setUpCode <= 0) {
        fail(outcome.setUpCode);
        return;
    }
    if (!outcome.started || !active->job->startSucceeded(outcome.result)) {
        if (active->job->kind() == MediaJob::Kind::Join)
            qCInfo(lcShell).noquote() << QStringLiteral("errorcode:%1").arg(outcome.result);
        fail(outcome.result);
        return;
    }
    if (completion <= 0) {
        fail(completion);
        return;
    }
    nextStep();
}

void JobRunner::nextStep() {
    if (_running && _stepIndex + 1 < stepCount()) {
        ++_stepIndex;
        startStep();
        return;
    }
    endRun(_running && _failedSteps.empty());
}

void JobRunner::fail(int code) {
    stopTimer();
    if (_running && _steps[size_t(_stepIndex)].independent) {
        _failedSteps.push_back({_stepIndex, code});
        if (stepFailed)
            stepFailed(_stepIndex, code);
        // The next item starts from the event loop, so a run of failing set-ups never nests.
        QPointer<JobRunner> self(this);
        const int failedStep = _stepIndex;
        const int serial = _runSerial;
        Dispatch::main([self, failedStep, serial] {
            if (self && self->_running && self->_runSerial == serial && self->_stepIndex == failedStep)
                self->nextStep();
        });
        return;
    }
    if (failed)
        failed(code);
    endRun(false);
}

void JobRunner::endRun(bool success) {
    stopTimer();
    _running = false;
    _busy = false;
    FinishBlock finish = std::move(_finishBlock);
    _finishBlock = nullptr;
    if (finish)
        finish(success);
    if (!_busy && becameIdle)
        becameIdle();
}

void JobRunner::startTimer() {
    stopTimer();
    _timer = RepeatingTimer::schedule(kProgressInterval, [this] { poll(); });
}

void JobRunner::stopTimer() {
    if (_timer) {
        _timer->invalidate();
        _timer.reset();
    }
}

void JobRunner::poll() {
    // A job still being set up has no progress to read yet.
    if (_current && _current->isWorking() && !_current->isCancelled() && progressChanged)
        progressChanged(_current->step, _current->job->progress());
}
