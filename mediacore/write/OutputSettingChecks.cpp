/*
 * Checks output settings before any output is made: each check returns 0 for an acceptable value,
 * or logs the operation with the refused value through EngineLog::failure and returns that
 * negative AVERROR (EINVAL unless a more specific one applies). Codec names are checked by
 * resolving them in CodecCatalog, and paths by finding a container for their extension before
 * TemporaryOutput checks the target.
 */
#include "OutputSettingChecks.h"

#include "CodecCatalog.h"
#include "TemporaryOutput.h"
#include "base/EngineLog.h"

#include <cmath>

namespace mediacore {

namespace {
constexpr int kMaxDimension = 16384;

int refuse(const char* operation, const std::string& detail, int error = AVERROR(EINVAL)) {
    return EngineLog::failure(operation, error, detail);
}

int codec(const char* operation, const std::string& name, AVMediaType type) {
    CodecCatalog::Choice choice;
    if (CodecCatalog::resolve(name, type, choice))
        return 0;
    const char* kind = type == AVMEDIA_TYPE_VIDEO ? "video" : "audio";
    return refuse(operation, std::string("unknown ") + kind + " codec \"" + name + "\"", AVERROR_ENCODER_NOT_FOUND);
}
} // namespace

int OutputSettingChecks::frameSize(const char* operation, int width, int height) {
    // Both sides must be positive, even and at most 16384: 1920x1081 is refused for its odd
    // height.
    if (width <= 0 || height <= 0 || width % 2 || height % 2 || width > kMaxDimension || height > kMaxDimension)
        return refuse(operation, std::to_string(width) + "x" + std::to_string(height));
    return 0;
}

int OutputSettingChecks::frameRate(const char* operation, double fps) {
    // NaN and infinity fail isfinite; 0 passes.
    if (!std::isfinite(fps) || fps < 0 || fps > 1000)
        return refuse(operation, std::to_string(fps));
    return 0;
}

int OutputSettingChecks::bitRate(const char* operation, int kbps) {
    if (kbps < 0)
        return refuse(operation, std::to_string(kbps) + " kbit/s");
    return 0;
}

int OutputSettingChecks::audioFormat(const char* operation, int channels, int sampleRate) {
    // 0 channels or 0 Hz pass; a nonzero rate must lie within 4000 to 384000, so 2000 Hz is
    // refused.
    if (channels < 0 || channels > 8 || sampleRate < 0 ||
        (sampleRate > 0 && (sampleRate < 4000 || sampleRate > 384000)))
        return refuse(operation, std::to_string(channels) + " channels, " + std::to_string(sampleRate) + " Hz");
    return 0;
}

int OutputSettingChecks::videoCodec(const char* operation, const std::string& name) {
    return codec(operation, name, AVMEDIA_TYPE_VIDEO);
}

int OutputSettingChecks::audioCodec(const char* operation, const std::string& name) {
    return codec(operation, name, AVMEDIA_TYPE_AUDIO);
}

int OutputSettingChecks::outputPath(const char* operation, const std::string& path) {
    if (!CodecCatalog::containerFor(path))
        return refuse(operation, "no container for the extension of " + path, AVERROR_MUXER_NOT_FOUND);
    // TemporaryOutput's result is returned as it stands.
    return TemporaryOutput::checkTarget(path);
}

} // namespace mediacore
