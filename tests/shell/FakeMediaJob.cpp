/*
 * A scripted media job for shell tests, made by FakeJobFactory. Its setters record their argument
 * and return the script's code, and start simulates work in 5 ms slices until the script's time
 * passes or stop is called. Tests can hold setup behind a shared gate, cap through a shared
 * counter how many jobs may end, and read flags such as started, returned and closeCount.
 */
#include "FakeMediaJob.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <thread>

int FakeMediaJob::setInputMedia(const QString& path) {
    // Records whether setup runs on the application's main thread, then waits for as long as the
    // factory's gate is set.
    setUpOnMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    inSetUp = true;
    while (setUpGate && setUpGate->load())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    inputPath = path;
    return _script.inputResult;
}

int FakeMediaJob::setOutputPath(const QString& path) {
    outputPath = path;
    return _script.outputResult;
}

int FakeMediaJob::start() {
    using namespace std::chrono;
    started = true;
    const auto begin = steady_clock::now();
    // Progress grows linearly: with workMs 200, 50 ms in gives 25. Once the time is up, the job
    // ends only if mayEnd allows it; otherwise it keeps its last progress until stopped.
    while (!_stopped) {
        const double elapsed = double(duration_cast<milliseconds>(steady_clock::now() - begin).count());
        if (elapsed >= _script.workMs) {
            if (mayEnd())
                break;
        } else {
            _progress = 100.0 * elapsed / _script.workMs;
        }
        std::this_thread::sleep_for(milliseconds(5));
    }
    // After a stop it waits lingerAfterStopMs, then for as long as holdAfterStop is set, so a
    // stopped but unreturned job can be observed.
    if (_stopped) {
        std::this_thread::sleep_for(milliseconds(_script.lingerAfterStopMs));
        while (holdAfterStop)
            std::this_thread::sleep_for(milliseconds(5));
        returned = true;
        return _script.stoppedResult;
    }
    _progress = 100;
    returned = true;
    return _script.startResult;
}

// With no counter, every job may end. Otherwise each end takes one unit, so a count of 2 lets two
// jobs end. A failed exchange reloads the count and tries again.
bool FakeMediaJob::mayEnd() const {
    if (!_script.endsAllowed)
        return true;
    int allowed = _script.endsAllowed->load();
    while (allowed > 0)
        if (_script.endsAllowed->compare_exchange_weak(allowed, allowed - 1))
            return true;
    return false;
}

int FakeMediaJob::stop() {
    _stopped = true;
    return 1;
}

// Only the first close is counted.
int FakeMediaJob::close() {
    if (_closed)
        return 1;
    _closed = true;
    ++closeCount;
    return 1;
}

// giveNoHandle makes create return null. Every job made gets the factory's script and gate and is
// kept in made.
std::shared_ptr<MediaJob> FakeJobFactory::create(MediaJob::Kind kind) {
    if (giveNoHandle)
        return nullptr;
    auto job = std::make_shared<FakeMediaJob>(kind, script);
    job->setUpGate = &holdSetUp;
    made.push_back(job);
    return job;
}
