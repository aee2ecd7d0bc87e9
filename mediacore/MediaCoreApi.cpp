// The C interface of model/libMediaCore.h for media handles and conversion jobs: converts handles, checks
// arguments and calls MediaFile or ConvertJob. Join jobs live in JoinApi.cpp.
#include "libMediaCore.h"

#include "HandleRegistry.h"
#include "MediaFile.h"
#include "base/EngineLog.h"
#include "cut/ConvertJob.h"

extern "C" {
#include <libavutil/error.h>
}

#include <new>
#include <string>

using mediacore::ConvertJob;
using mediacore::ConvertSettings;
using mediacore::EngineLog;
using mediacore::HandleRegistry;
using mediacore::MediaFile;

namespace {
// Media files and conversion jobs each have their own registry, built on first use; C++ runs each
// initialisation once even under concurrent first calls.
HandleRegistry<MediaFile>& mediaFiles() {
    static HandleRegistry<MediaFile> registry;
    return registry;
}

HandleRegistry<ConvertJob>& convertJobs() {
    static HandleRegistry<ConvertJob> registry;
    return registry;
}

// As in the join interface, every refusal at this layer is logged and returned as AVERROR(EINVAL).
int badHandle(const char* call) {
    return EngineLog::failure(call, AVERROR(EINVAL), "unknown or closed handle");
}

int badArgument(const char* call, const char* what) {
    return EngineLog::failure(call, AVERROR(EINVAL), what);
}

// Runs `work` on the job behind `h`, or refuses an unknown handle.
template <typename Work> int withJob(CONVERT_HANDLE h, const char* call, Work work) {
    // The shared_ptr keeps the job alive for the whole of `work`, even if another thread closes
    // the handle meanwhile.
    std::shared_ptr<ConvertJob> job = convertJobs().find(h);
    return job ? work(*job) : badHandle(call);
}

// The same for setters and record reads, which are refused while the job runs.
template <typename Work> int withIdleJob(CONVERT_HANDLE h, const char* call, Work work) {
    // The work runs only through whileIdle, which is also given the call name, so whether and how
    // a setter is refused during a run is decided by ConvertJob.
    std::shared_ptr<ConvertJob> job = convertJobs().find(h);
    return job ? job->whileIdle(call, [&] { return work(*job); }) : badHandle(call);
}
} // namespace

extern "C" {

// The log level is set here as well, since a media handle may be the first thing a program opens.
MEDIA_HANDLE MediaOpen(const char* path) {
    EngineLog::initialise();
    if (!path) {
        badArgument("MediaOpen", "no path");
        return nullptr;
    }
    // If allocation or open fails, nullptr is returned and the unique_ptr deletes the unfinished
    // file; no log line is written at this layer for it.
    auto file = std::unique_ptr<MediaFile>(new (std::nothrow) MediaFile);
    if (!file || file->open(path) < 0)
        return nullptr;
    // adopt takes the file by move, so ownership passes to the registry.
    return mediaFiles().adopt(std::move(file));
}

int MediaGetInfo(MEDIA_HANDLE h, AUDIO_STREAM_INFO* audio, VIDEO_STREAM_INFO* video) {
    std::shared_ptr<MediaFile> file = mediaFiles().find(h);
    return file ? file->info(audio, video) : badHandle("MediaGetInfo");
}

// An unknown handle is logged and reads as a zero duration, which a caller cannot tell from an
// empty file by the result alone.
int64_t MediaGetDuration(MEDIA_HANDLE h) {
    std::shared_ptr<MediaFile> file = mediaFiles().find(h);
    if (!file) {
        badHandle("MediaGetDuration");
        return 0;
    }
    return file->durationUs();
}

// flags is ignored. Any non-negative result from snapshot becomes 1, so the caller sees 1 for
// success and a negative FFmpeg code for failure.
int MediaSnapshot(MEDIA_HANDLE h, int64_t timeUs, int width, int height, void* pixels, int /*flags*/) {
    std::shared_ptr<MediaFile> file = mediaFiles().find(h);
    if (!file)
        return badHandle("MediaSnapshot");
    int rc = file->snapshot(timeUs, width, height, static_cast<uint8_t*>(pixels));
    return rc < 0 ? rc : 1;
}

// A null handle is accepted silently; only a non-null handle the registry does not hold is logged.
// There is no result to return.
void MediaClose(MEDIA_HANDLE h) {
    if (h && !mediaFiles().release(h))
        badHandle("MediaClose");
}

// Creating a conversion job sets the log level too; a failed allocation gives a null handle
// instead of an exception crossing into C.
CONVERT_HANDLE apiMediaConvertCreate(void) {
    EngineLog::initialise();
    auto job = std::unique_ptr<ConvertJob>(new (std::nothrow) ConvertJob);
    return job ? convertJobs().adopt(std::move(job)) : nullptr;
}

// The null check comes before the handle lookup, so a null path with an unknown handle is reported
// as the missing path.
int apiMediaConvertSetInputMedia(CONVERT_HANDLE h, const char* path) {
    if (!path)
        return badArgument("apiMediaConvertSetInputMedia", "no path");
    return withIdleJob(h, "apiMediaConvertSetInputMedia", [&](ConvertJob& job) { return job.setInput(path); });
}

// Read through find, not withIdleJob, so the duration can be asked for while the job runs; 0 for
// an unknown handle.
int64_t apiMediaConvertGetDuration(CONVERT_HANDLE h) {
    std::shared_ptr<ConvertJob> job = convertJobs().find(h);
    if (!job) {
        badHandle("apiMediaConvertGetDuration");
        return 0;
    }
    return job->durationUs();
}

// Stream records are read only while idle, unlike the duration; count and records go to the job as
// given.
int apiMediaConvertGetAudioStreamInfo(CONVERT_HANDLE h, int* count, AUDIO_STREAM_INFO* records) {
    return withIdleJob(h, "apiMediaConvertGetAudioStreamInfo",
                       [&](ConvertJob& job) { return job.audioStreams(count, records); });
}

int apiMediaConvertGetVideoStreamInfo(CONVERT_HANDLE h, int* count, VIDEO_STREAM_INFO* records) {
    return withIdleJob(h, "apiMediaConvertGetVideoStreamInfo",
                       [&](ConvertJob& job) { return job.videoStreams(count, records); });
}

int apiMediaConvertSetCutTime(CONVERT_HANDLE h, int64_t start, int64_t stop) {
    return withIdleJob(h, "apiMediaConvertSetCutTime", [&](ConvertJob& job) { return job.setCutTime(start, stop); });
}

int apiMediaConvertSetLimitFileSize(CONVERT_HANDLE h, int64_t bytes) {
    return withIdleJob(h, "apiMediaConvertSetLimitFileSize", [&](ConvertJob& job) { return job.setSizeLimit(bytes); });
}

int apiMediaConvertSetVcodec(CONVERT_HANDLE h, const char* name) {
    if (!name)
        return badArgument("apiMediaConvertSetVcodec", "no codec name");
    return withIdleJob(h, "apiMediaConvertSetVcodec", [&](ConvertJob& job) { return job.setVideoCodec(name); });
}

int apiMediaConvertSetAcodec(CONVERT_HANDLE h, const char* name) {
    if (!name)
        return badArgument("apiMediaConvertSetAcodec", "no codec name");
    return withIdleJob(h, "apiMediaConvertSetAcodec", [&](ConvertJob& job) { return job.setAudioCodec(name); });
}

int apiMediaConvertSetVideoFrameSize(CONVERT_HANDLE h, int width, int height) {
    return withIdleJob(h, "apiMediaConvertSetVideoFrameSize",
                       [&](ConvertJob& job) { return job.setFrameSize(width, height); });
}

int apiMediaConvertSetVideoBitrate(CONVERT_HANDLE h, int kbps) {
    return withIdleJob(h, "apiMediaConvertSetVideoBitrate", [&](ConvertJob& job) { return job.setVideoBitrate(kbps); });
}

int apiMediaConvertSetAudioBitrate(CONVERT_HANDLE h, int kbps) {
    return withIdleJob(h, "apiMediaConvertSetAudioBitrate", [&](ConvertJob& job) { return job.setAudioBitrate(kbps); });
}

int apiMediaConvertSetVideoFps(CONVERT_HANDLE h, double fps) {
    return withIdleJob(h, "apiMediaConvertSetVideoFps", [&](ConvertJob& job) { return job.setFrameRate(fps); });
}

int apiMediaConvertSetAudioEncodeContext(CONVERT_HANDLE h, int channels, int sampleRate) {
    return withIdleJob(h, "apiMediaConvertSetAudioEncodeContext",
                       [&](ConvertJob& job) { return job.setAudioFormat(channels, sampleRate); });
}

// streamIndex goes to the job unchecked at this layer; its range is ConvertJob's to check.
int apiMediaConvertSetAudioIndex(CONVERT_HANDLE h, int streamIndex) {
    return withIdleJob(h, "apiMediaConvertSetAudioIndex",
                       [&](ConvertJob& job) { return job.setAudioStream(streamIndex); });
}

int apiMediaConvertSetMaineAudioVolume(CONVERT_HANDLE h, double volume) {
    return withIdleJob(h, "apiMediaConvertSetMaineAudioVolume",
                       [&](ConvertJob& job) { return job.setMainAudioVolume(volume); });
}

int apiMediaConvertDisableMainAudio(CONVERT_HANDLE h) {
    return withIdleJob(h, "apiMediaConvertDisableMainAudio", [&](ConvertJob& job) { return job.disableMainAudio(); });
}

int apiMediaConvertSetSubtitle(CONVERT_HANDLE h, SUBTITLE_PARAM param) {
    return withIdleJob(h, "apiMediaConvertSetSubtitle", [&](ConvertJob& job) { return job.setSubtitle(param); });
}

int apiMediaConvertSetCropSize(CONVERT_HANDLE h, RECT margins) {
    return withIdleJob(h, "apiMediaConvertSetCropSize", [&](ConvertJob& job) { return job.setCropMargins(margins); });
}

int apiMediaConvertAddImageWatermask(CONVERT_HANDLE h, IMAGE_WATERMARK_PARAM param) {
    return withIdleJob(h, "apiMediaConvertAddImageWatermask",
                       [&](ConvertJob& job) { return job.addImageWatermark(param); });
}

int apiMediaConvertAddTextWatermask(CONVERT_HANDLE h, TEXT_WATERMARK_PARAM param) {
    return withIdleJob(h, "apiMediaConvertAddTextWatermask",
                       [&](ConvertJob& job) { return job.addTextWatermark(param); });
}

int apiMediaConvertAddVideoWatermark(CONVERT_HANDLE h, VIDEO_WATERMARK_PARAM param) {
    return withIdleJob(h, "apiMediaConvertAddVideoWatermark",
                       [&](ConvertJob& job) { return job.addVideoWatermark(param); });
}

// Set through a static of ConvertJob with no handle, so it is not tied to any one job; this call
// always returns 1.
int apiMediaConvertSetDrawTextCallback(DRAW_TEXT_CALLBACK callback) {
    ConvertJob::setDrawTextCallback(callback);
    return 1;
}

int apiMediaConvertAddImageEffect(CONVERT_HANDLE h, int effectId) {
    return withIdleJob(h, "apiMediaConvertAddImageEffect",
                       [&](ConvertJob& job) { return job.addImageEffect(effectId); });
}

int apiMediaConvertAdjustBCS(CONVERT_HANDLE h, int brightness, int contrast, int saturation) {
    return withIdleJob(h, "apiMediaConvertAdjustBCS",
                       [&](ConvertJob& job) { return job.adjustColour(brightness, contrast, saturation); });
}

// Any non-zero value turns the flip on, 0 turns it off.
int apiMediaConvertHFlipStatus(CONVERT_HANDLE h, int on) {
    return withIdleJob(h, "apiMediaConvertHFlipStatus",
                       [&](ConvertJob& job) { return job.setHorizontalFlip(on != 0); });
}

int apiMediaConvertVFlipStatus(CONVERT_HANDLE h, int on) {
    return withIdleJob(h, "apiMediaConvertVFlipStatus", [&](ConvertJob& job) { return job.setVerticalFlip(on != 0); });
}

int apiMediaConvertSetRotateAngle(CONVERT_HANDLE h, int degrees) {
    return withIdleJob(h, "apiMediaConvertSetRotateAngle",
                       [&](ConvertJob& job) { return job.setRotateAngle(degrees); });
}

int apiMediaConvertAddDubbingMusic(CONVERT_HANDLE h, const char* path, int64_t musicStart, int64_t musicEnd,
                                   int64_t timelineStart, int64_t timelineEnd, int64_t fadeIn, int64_t fadeOut,
                                   double volume) {
    // The Music record is filled from the arguments before the handle is looked up; nothing in it
    // is checked here except that a path is given.
    if (!path)
        return badArgument("apiMediaConvertAddDubbingMusic", "no path");
    ConvertSettings::Music music;
    music.path = path;
    music.musicStartUs = musicStart;
    music.musicEndUs = musicEnd;
    music.timelineStartUs = timelineStart;
    music.timelineEndUs = timelineEnd;
    music.fadeInUs = fadeIn;
    music.fadeOutUs = fadeOut;
    music.volume = volume;
    // The lambda captures `music` by reference, which holds because withIdleJob runs it before
    // this function returns.
    return withIdleJob(h, "apiMediaConvertAddDubbingMusic", [&](ConvertJob& job) { return job.addMusic(music); });
}

int apiMediaConvertSetOutputPath(CONVERT_HANDLE h, const char* path) {
    if (!path)
        return badArgument("apiMediaConvertSetOutputPath", "no path");
    return withIdleJob(h, "apiMediaConvertSetOutputPath", [&](ConvertJob& job) { return job.setOutputPath(path); });
}

// Start goes through withJob, not withIdleJob, so a Start while running is not refused at this
// layer but left to ConvertJob.
int apiMediaConvertStart(CONVERT_HANDLE h) {
    return withJob(h, "apiMediaConvertStart", [](ConvertJob& job) { return job.start(); });
}

// Progress here is an int, unlike the join's double; an unknown handle reads as 0 with no log
// line.
int apiMediaConvertGetProgress(CONVERT_HANDLE h) {
    std::shared_ptr<ConvertJob> job = convertJobs().find(h);
    return job ? job->progress() : 0;
}

// 0 for an unknown handle, not logged.
int64_t apiMediaConvertGetLimitedEnd(CONVERT_HANDLE h) {
    std::shared_ptr<ConvertJob> job = convertJobs().find(h);
    return job ? job->limitedEndUs() : 0;
}

// -1 for an unknown handle, not logged.
int apiMediaConvertGetLeftOutSound(CONVERT_HANDLE h) {
    std::shared_ptr<ConvertJob> job = convertJobs().find(h);
    return job ? job->leftOutSound() : -1;
}

// Stop has to reach a running job, so it skips the idle guard.
int apiMediaConvertStop(CONVERT_HANDLE h) {
    return withJob(h, "apiMediaConvertStop", [](ConvertJob& job) { return job.stop(); });
}

// The handle is taken out of the registry before the job is stopped and waited for; a handle that
// release does not find is logged and answered with the error.
int apiMediaConvertClose(CONVERT_HANDLE h) {
    std::shared_ptr<ConvertJob> job = convertJobs().release(h);
    if (!job)
        return badHandle("apiMediaConvertClose");
    // A Start running on another thread holds its own reference: it is stopped and waited for here, and the
    // job ends when the last reference goes.
    job->stopAndWait();
    return 1;
}

} // extern "C"
