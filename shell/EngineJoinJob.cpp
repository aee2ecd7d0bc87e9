/*
 * Wraps one engine join handle in the conversion job's shape: calls go straight to the
 * apiMediaJoin functions, close() releases the handle once, and the destructor closes whatever is
 * left.
 */
#include "EngineJoinJob.h"

#include "libMediaCore.h"

std::shared_ptr<EngineJoinJob> EngineJoinJob::create() {
    JOIN_HANDLE handle = apiMediaJoinCreate();
    if (handle == nullptr)
        return nullptr;
    return std::shared_ptr<EngineJoinJob>(new EngineJoinJob(handle));
}

EngineJoinJob::~EngineJoinJob() {
    close();
}

// Takes no single input: returns 0 without touching the engine.
int EngineJoinJob::setInputMedia(const QString&) {
    return 0;
}

int EngineJoinJob::setOutputPath(const QString& path) {
    return apiMediaJoinSetOutputPath(_handle, path.toUtf8().constData());
}

int EngineJoinJob::start() {
    return apiMediaJoinStart(_handle);
}

double EngineJoinJob::progress() {
    return apiMediaJoinGetProgress(_handle);
}

int EngineJoinJob::stop() {
    return apiMediaJoinStop(_handle);
}

// Gives -1 after close() has nulled the handle.
int EngineJoinJob::leftOutSound() const {
    return _handle ? apiMediaJoinGetLeftOutSound(_handle) : -1;
}

int EngineJoinJob::close() {
    if (_handle == nullptr)
        return 1;
    const int result = apiMediaJoinClose(_handle);
    _handle = nullptr;
    return result;
}
