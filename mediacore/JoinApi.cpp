// The C interface of model/libMediaCore.h for join jobs: converts handles, checks arguments and calls JoinJob.
#include "libMediaCore.h"

#include "HandleRegistry.h"
#include "base/EngineLog.h"
#include "join/JoinJob.h"

extern "C" {
#include <libavutil/error.h>
}

#include <new>

using mediacore::EngineLog;
using mediacore::HandleRegistry;
using mediacore::JoinJob;

namespace {
// Built on first use; C++ runs this initialisation once even when the first calls come from
// several threads.
HandleRegistry<JoinJob>& joinJobs() {
    static HandleRegistry<JoinJob> registry;
    return registry;
}

int badHandle(const char* call) {
    return EngineLog::failure(call, AVERROR(EINVAL), "unknown or closed handle");
}

int badArgument(const char* call, const char* what) {
    return EngineLog::failure(call, AVERROR(EINVAL), what);
}

// Runs `work` on the job behind `h`, or refuses an unknown handle.
template <typename Work> int withJob(JOIN_HANDLE h, const char* call, Work work) {
    // The shared_ptr held here keeps the job alive while `work` runs, even if another thread
    // closes the handle meanwhile.
    std::shared_ptr<JoinJob> job = joinJobs().find(h);
    return job ? work(*job) : badHandle(call);
}
} // namespace

extern "C" {

// The log level is set before the first join job is made.
JOIN_HANDLE apiMediaJoinCreate(void) {
    EngineLog::initialise();
    // nothrow: a failed allocation comes back as a null handle instead of an exception crossing
    // into C callers.
    auto job = std::unique_ptr<JoinJob>(new (std::nothrow) JoinJob);
    return job ? joinJobs().adopt(std::move(job)) : nullptr;
}

// Returns a clip handle, not a status, so withJob cannot be used: an unknown job or a null path is
// logged and answered with nullptr.
JOIN_CLIP_HANDLE apiMediaJoinAddMediaClip(JOIN_HANDLE h, const char* path, int64_t start, int64_t stop) {
    std::shared_ptr<JoinJob> job = joinJobs().find(h);
    if (!job) {
        badHandle("apiMediaJoinAddMediaClip");
        return nullptr;
    }
    if (!path) {
        badArgument("apiMediaJoinAddMediaClip", "no path");
        return nullptr;
    }
    return job->addClip(path, start, stop);
}

// The join setters go through withJob, with no idle check as the conversion setters have, so
// whether a change is accepted while a join runs is left to JoinJob.
int apiMediaJoinSetTransition(JOIN_HANDLE h, JOIN_CLIP_HANDLE clip, int type, int64_t duration) {
    return withJob(h, "apiMediaJoinSetTransition",
                   [&](JoinJob& job) { return job.setTransition(clip, type, duration); });
}

int apiMediaJoinSetAudioVolumn(JOIN_HANDLE h, JOIN_CLIP_HANDLE clip, double factor) {
    return withJob(h, "apiMediaJoinSetAudioVolumn", [&](JoinJob& job) { return job.setVolume(clip, factor); });
}

int apiMediaJoinSetClipConvertedPiece(JOIN_HANDLE h, JOIN_CLIP_HANDLE clip) {
    return withJob(h, "apiMediaJoinSetClipConvertedPiece", [&](JoinJob& job) { return job.setConvertedPiece(clip); });
}

int apiMediaJoinSetAudioCodec(JOIN_HANDLE h, const char* name) {
    if (!name)
        return badArgument("apiMediaJoinSetAudioCodec", "no codec name");
    return withJob(h, "apiMediaJoinSetAudioCodec", [&](JoinJob& job) { return job.setAudioCodec(name); });
}

int apiMediaJoinSetVideoCodec(JOIN_HANDLE h, const char* name) {
    if (!name)
        return badArgument("apiMediaJoinSetVideoCodec", "no codec name");
    return withJob(h, "apiMediaJoinSetVideoCodec", [&](JoinJob& job) { return job.setVideoCodec(name); });
}

int apiMediaJoinSetAudioBitrate(JOIN_HANDLE h, int kbps) {
    return withJob(h, "apiMediaJoinSetAudioBitrate", [&](JoinJob& job) { return job.setAudioBitrate(kbps); });
}

int apiMediaJoinSetVideoBitrate(JOIN_HANDLE h, int kbps) {
    return withJob(h, "apiMediaJoinSetVideoBitrate", [&](JoinJob& job) { return job.setVideoBitrate(kbps); });
}

int apiMediaJoinSetVideoFps(JOIN_HANDLE h, double fps) {
    return withJob(h, "apiMediaJoinSetVideoFps", [&](JoinJob& job) { return job.setFrameRate(fps); });
}

int apiMediaJoinSetVideoFrameSize(JOIN_HANDLE h, int width, int height) {
    return withJob(h, "apiMediaJoinSetVideoFrameSize", [&](JoinJob& job) { return job.setFrameSize(width, height); });
}

int apiMediaJoinSetAudioEncodeContext(JOIN_HANDLE h, int channels, int sampleRate) {
    return withJob(h, "apiMediaJoinSetAudioEncodeContext",
                   [&](JoinJob& job) { return job.setAudioFormat(channels, sampleRate); });
}

int apiMediaJoinSetOutputPath(JOIN_HANDLE h, const char* path) {
    if (!path)
        return badArgument("apiMediaJoinSetOutputPath", "no path");
    return withJob(h, "apiMediaJoinSetOutputPath", [&](JoinJob& job) { return job.setOutputPath(path); });
}

// Start has no idle guard at this layer either; a second Start on a running job is JoinJob's to
// answer.
int apiMediaJoinStart(JOIN_HANDLE h) {
    return withJob(h, "apiMediaJoinStart", [](JoinJob& job) { return job.start(); });
}

// An unknown handle reads as no progress, 0.0, and is not logged, unlike the calls through
// withJob.
double apiMediaJoinGetProgress(JOIN_HANDLE h) {
    std::shared_ptr<JoinJob> job = joinJobs().find(h);
    return job ? job->progress() : 0.0;
}

// -1 for an unknown handle, also without a log line.
int apiMediaJoinGetLeftOutSound(JOIN_HANDLE h) {
    std::shared_ptr<JoinJob> job = joinJobs().find(h);
    return job ? job->leftOutSound() : -1;
}

int apiMediaJoinStop(JOIN_HANDLE h) {
    return withJob(h, "apiMediaJoinStop", [](JoinJob& job) { return job.stop(); });
}

// The handle is released from the registry before the job is stopped and waited for; a handle that
// release does not find is logged and its error returned.
int apiMediaJoinClose(JOIN_HANDLE h) {
    std::shared_ptr<JoinJob> job = joinJobs().release(h);
    if (!job)
        return badHandle("apiMediaJoinClose");
    // A Start running on another thread holds its own reference: it is stopped and waited for here, and the
    // job ends when the last reference goes.
    job->stopAndWait();
    // 1 means closed; refusals are negative FFmpeg error codes.
    return 1;
}

} // extern "C"
