/*
 * Wraps one engine conversion handle. create() returns null when the engine gives none, each
 * setter and query passes the handle straight to the matching apiMediaConvert call, and close()
 * releases it.
 */
#include "EngineConversionJob.h"

#include "libMediaCore.h"

std::shared_ptr<EngineConversionJob> EngineConversionJob::create() {
    CONVERT_HANDLE handle = apiMediaConvertCreate();
    if (handle == nullptr)
        return nullptr;
    return std::shared_ptr<EngineConversionJob>(new EngineConversionJob(handle));
}

EngineConversionJob::~EngineConversionJob() {
    close();
}

int EngineConversionJob::setInputMedia(const QString& path) {
    return apiMediaConvertSetInputMedia(_handle, path.toUtf8().constData());
}

int EngineConversionJob::setOutputPath(const QString& path) {
    return apiMediaConvertSetOutputPath(_handle, path.toUtf8().constData());
}

int EngineConversionJob::start() {
    return apiMediaConvertStart(_handle);
}

double EngineConversionJob::progress() {
    return apiMediaConvertGetProgress(_handle);
}

int EngineConversionJob::stop() {
    return apiMediaConvertStop(_handle);
}

// Gives -1 once close() has nulled the handle, without calling the engine.
int EngineConversionJob::leftOutSound() const {
    return _handle ? apiMediaConvertGetLeftOutSound(_handle) : -1;
}

// Returns 1 without calling the engine when already closed, so the destructor's close() after an
// explicit one does nothing.
int EngineConversionJob::close() {
    if (_handle == nullptr)
        return 1;
    const int result = apiMediaConvertClose(_handle);
    _handle = nullptr;
    return result;
}
