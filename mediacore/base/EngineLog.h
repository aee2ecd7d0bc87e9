#pragma once

#include <string>

namespace mediacore {

// The engine's one place for diagnostics: a failing operation writes one line to stderr with FFmpeg's reason.
// FFmpeg's own chatter is limited to fatal errors (CLIPWRIGHT_FFMPEG_LOGLEVEL, an av_log level number, overrides).
class EngineLog {
public:
    // Called by every entry point before FFmpeg is used; sets FFmpeg's log level once per process.
    static void initialise();

    // "mediacore: <operation> failed: <FFmpeg's text for error> [<detail>]" ("<operation> stopped" for a stop,
    // AVERROR_EXIT); returns error, so a caller can `return EngineLog::failure(...)`. Temporary files the detail
    // names are named as withoutTemporaryNames() says.
    static int failure(const char* operation, int error, const std::string& detail = std::string());

    // "mediacore: <text>": what a job chose where it had a choice (which path a cut took, why a copy was encoded).
    // Temporary files are named as in failure().
    static void note(const std::string& text);

    // `text` with every temporary file of the engine's named as the user knows it: a temporary output
    // ("<folder>/.<name>.<16 hex digits>.clipwright-part") by the name of the file it becomes, a file of a private
    // piece folder ("<temporary folder>/clipwright-pieces-XXXXXX/<piece>") as "a piece of the output". The user
    // never chose those names, and one seen in a message names nothing they can find.
    static std::string withoutTemporaryNames(const std::string& text);

    // FFmpeg's text for an error code.
    static std::string reason(int error);
};

} // namespace mediacore
