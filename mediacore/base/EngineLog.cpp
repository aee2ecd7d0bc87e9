#include "EngineLog.h"

#include "JoinError.h"
#include "SourceDamage.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <regex>

namespace mediacore {

namespace {
// How TemporaryOutput and PieceFolder name what they make.
constexpr const char* kTemporarySuffix = ".clipwright-part";
constexpr const char* kPieceFolderPrefix = "clipwright-pieces-";
} // namespace

void EngineLog::initialise() {
    static std::once_flag once;
    std::call_once(once, [] {
        int level = AV_LOG_FATAL;
        if (const char* text = std::getenv("CLIPWRIGHT_FFMPEG_LOGLEVEL"))
            level = std::atoi(text);
        av_log_set_level(level);
    });
}

std::string EngineLog::reason(int error) {
    if (const char* join = joinErrorText(error))
        return join;
    if (const char* damage = sourceDamageText(error))
        return damage;
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

int EngineLog::failure(const char* operation, int error, const std::string& detail) {
    // A stop is the user's choice, not a failure.
    std::string line = std::string("mediacore: ") + operation +
                       (error == AVERROR_EXIT ? std::string(" stopped") : " failed: " + reason(error));
    if (!detail.empty())
        line += " [" + withoutTemporaryNames(detail) + "]";
    line += "\n";
    std::fputs(line.c_str(), stderr);
    return error;
}

void EngineLog::note(const std::string& text) {
    const std::string line = "mediacore: " + withoutTemporaryNames(text) + "\n";
    std::fputs(line.c_str(), stderr);
}

std::string EngineLog::withoutTemporaryNames(const std::string& text) {
    if (text.find(kTemporarySuffix) == std::string::npos && text.find(kPieceFolderPrefix) == std::string::npos)
        return text;
    // A temporary output's path reaches it through its folder (held open as /proc/self/fd/N) or by the folder's own
    // path; the target's name sits between the leading dot and the random digits.
    static const std::regex output(R"((?:/[^\[\]\n:]*?/)?\.([^/\n]+)\.[0-9a-f]{16}\.clipwright-part)");
    // Piece names hold no space; the temporary folder's path may.
    static const std::regex piece(R"((?:/[^\[\]\n:]*?/)?clipwright-pieces-[^/\s\]]+(?:/[^\s\]:]*)?)");
    std::string shown = std::regex_replace(text, output, "$1");
    return std::regex_replace(shown, piece, "a piece of the output");
}

} // namespace mediacore
