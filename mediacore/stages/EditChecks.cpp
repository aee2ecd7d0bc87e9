/*
 * Carries out the edit checks: each public check either clamps fields in place and returns 0, or
 * returns a negative AVERROR through refuse, which logs the operation and the reason. The field
 * and range checks come before any file is opened, and files are opened only to prove they hold
 * what the edit needs (a subtitle cue, an image, a video or audio stream, a duration). The image
 * and video watermark checks share the box and time-window rules through box and window.
 */
#include "EditChecks.h"

#include "EffectCatalog.h"
#include "base/EngineLog.h"
#include "base/FileAccess.h"
#include "read/Demuxer.h"
#include "read/ImageLoader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace mediacore {

namespace {
// Largest accepted width or height of a watermark box, in pixels.
constexpr int kMaxBoxSide = 8192;
constexpr int kDefaultSubtitleSize = 30;
constexpr double kMaxMusicVolume = 10.0;

// Every refusal passes through here so the log names the operation and detail with the error;
// callers return its result as theirs.
int refuse(const char* operation, const std::string& detail, int error = AVERROR(EINVAL)) {
    return EngineLog::failure(operation, error, detail);
}

// For example, range(-5, 10) gives "-5..10 µs".
std::string range(int64_t a, int64_t b) {
    return std::to_string(a) + ".." + std::to_string(b) + " µs";
}

// Whether a subtitle file parses and holds at least one cue (read with the demuxers the renderer uses).
int subtitleCues(const std::string& path) {
    // The error_code overload makes a missing or unreadable path give false instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(path), ec))
        return refuse("set subtitle", path, AVERROR(ENOENT));
    AVFormatContext* raw = nullptr;
    int rc = FileAccess::openInput(&raw, path, FileAccess::Kind::Subtitle);
    if (rc < 0)
        return refuse("set subtitle", "not a subtitle file: " + path, rc);
    // The input is owned only after a successful open, so every later return closes it.
    InputContextPtr input(raw);
    if ((rc = avformat_find_stream_info(raw, nullptr)) < 0)
        return refuse("set subtitle", "not a subtitle file: " + path, rc);
    int stream = av_find_best_stream(raw, AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0);
    if (stream < 0)
        return refuse("set subtitle", "not a subtitle file: " + path, AVERROR_INVALIDDATA);
    // Reads packets until the first non-empty one of the subtitle stream; each is unreferenced
    // before the next read, and a read error ends the loop just as the end of the file does.
    PacketPtr packet = makePacket();
    while ((rc = av_read_frame(raw, packet.get())) >= 0) {
        bool cue = packet->stream_index == stream && packet->size > 0;
        av_packet_unref(packet.get());
        if (cue)
            return 0;
    }
    return refuse("set subtitle", "no cue in " + path, AVERROR_INVALIDDATA);
}
} // namespace

// Scans exactly `size` bytes, so a field with no NUL is never read past its end.
bool EditChecks::terminated(const char* field, size_t size) {
    return std::memchr(field, '\0', size) != nullptr;
}

int EditChecks::cropMargins(RECT& margins) {
    if (margins.left < 0 || margins.top < 0 || margins.right < 0 || margins.bottom < 0)
        return refuse("set crop size", "negative margin (" + std::to_string(margins.left) + ", " +
                                           std::to_string(margins.top) + ", " + std::to_string(margins.right) + ", " +
                                           std::to_string(margins.bottom) + ")");
    // The crop starts on a whole chroma sample; the right and bottom margins are taken to the picture's size by
    // FilterGraphBuilder::cropMargins.
    margins.left &= ~1;
    margins.top &= ~1;
    return 0;
}

int EditChecks::croppedSize(const RECT& margins, int width, int height) {
    // Computed in 64 bits so huge margins cannot overflow. A 1920-wide picture with left 100 and
    // right 1818 leaves 2 (accepted); right 1819 leaves 1 (refused).
    const int64_t w = int64_t{width} - margins.left - margins.right;
    const int64_t h = int64_t{height} - margins.top - margins.bottom;
    if (w < 2 || h < 2)
        return refuse("crop", "the margins leave " + std::to_string(w) + "x" + std::to_string(h) + " of the " +
                                  std::to_string(width) + "x" + std::to_string(height) + " picture");
    return 0;
}

void EditChecks::colour(int& brightness, int& contrast, int& saturation) {
    // The same ranges colourOptions clamps to, so stored values are already in range.
    brightness = std::clamp(brightness, -255, 255);
    contrast = std::clamp(contrast, -100, 100);
    saturation = std::clamp(saturation, -100, 100);
}

int EditChecks::effect(int id) {
    return EffectCatalog::contains(id) ? 0 : refuse("add image effect", "unknown effect id " + std::to_string(id));
}

int EditChecks::subtitle(SUBTITLE_PARAM& subtitle) {
    if (!terminated(subtitle.path, sizeof subtitle.path) ||
        !terminated(subtitle.szFontFile, sizeof subtitle.szFontFile))
        return refuse("set subtitle", "a path is longer than its field");
    if (int rc = subtitleCues(subtitle.path); rc < 0)
        return rc;
    // A size of 0 or below becomes 30.
    if (subtitle.fontsize <= 0)
        subtitle.fontsize = kDefaultSubtitleSize;
    subtitle.position = std::max(subtitle.position, -1);
    subtitle.shadow = subtitle.shadow ? 1 : 0;
    return 0;
}

int EditChecks::box(const RECT& rect, int width, int height, const char* what) {
    const std::string text = "(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " +
                             std::to_string(rect.right) + ", " + std::to_string(rect.bottom) + ")";
    // Zero or negative width or height.
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return refuse(what, "empty box " + text);
    // Sides are taken in 64 bits so extreme corners cannot overflow; left 0 and right 9000 is
    // refused.
    if (int64_t{rect.right} - rect.left > kMaxBoxSide || int64_t{rect.bottom} - rect.top > kMaxBoxSide)
        return refuse(what, "box " + text + " is larger than " + std::to_string(kMaxBoxSide) + " pixels");
    // Tested only when the picture's size is known; a box that merely overlaps an edge, such as
    // left -100 and right 50, passes.
    if (width > 0 && height > 0 && (rect.right <= 0 || rect.bottom <= 0 || rect.left >= width || rect.top >= height))
        return refuse(what, "box " + text + " lies outside the " + std::to_string(width) + "x" +
                                std::to_string(height) + " picture");
    return 0;
}

int EditChecks::window(int64_t& startUs, int64_t endUs, const char* what) {
    // The end must come after the start and after 0; start -500, end 0 is refused, while start
    // -500, end 1000 passes with its start raised to 0.
    if (endUs <= startUs || endUs <= 0)
        return refuse(what, "empty time window " + range(startUs, endUs));
    startUs = std::max<int64_t>(startUs, 0);
    return 0;
}

int EditChecks::imageWatermark(IMAGE_WATERMARK_PARAM& watermark, int width, int height) {
    const char* what = "add image watermark";
    if (!terminated(watermark.path, sizeof watermark.path))
        return refuse(what, "the path is longer than its field");
    int rc = box(watermark.rect, width, height, what);
    if (rc >= 0)
        rc = window(watermark.start_time, watermark.end_time, what);
    // The image is probed only after the box and times pass, with no size wanted back: it only has
    // to decode.
    if (rc >= 0)
        rc = ImageLoader::probe(watermark.path, nullptr, nullptr);
    if (rc < 0)
        return rc;
    watermark.transparence = std::clamp(watermark.transparence, 0, 100);
    return 0;
}

int EditChecks::textWatermark(TEXT_WATERMARK_PARAM& watermark) {
    const char* what = "add text watermark";
    if (!terminated(watermark.text, sizeof watermark.text) ||
        !terminated(watermark.szFontName, sizeof watermark.szFontName) ||
        !terminated(watermark.szFontFile, sizeof watermark.szFontFile))
        return refuse(what, "a text is longer than its field");
    // Checked after termination so the first byte is known to lie within a terminated field.
    if (watermark.text[0] == '\0')
        return refuse(what, "empty text");
    if (int rc = window(watermark.start_time, watermark.end_time, what); rc < 0)
        return rc;
    watermark.fontsize = std::max(watermark.fontsize, 1);
    watermark.transparence = std::clamp(watermark.transparence, 0, 100);
    return 0;
}

int EditChecks::videoWatermark(VIDEO_WATERMARK_PARAM& watermark, int width, int height) {
    const char* what = "add video watermark";
    if (!terminated(watermark.path, sizeof watermark.path))
        return refuse(what, "the path is longer than its field");
    int rc = box(watermark.rect, width, height, what);
    if (rc >= 0)
        rc = window(watermark.start_time, watermark.end_time, what);
    if (rc < 0)
        return rc;
    Demuxer file;
    if ((rc = file.open(watermark.path)) < 0)
        return rc;
    if (file.firstVideoStream() < 0)
        return refuse(what, std::string("no video in ") + watermark.path, AVERROR_STREAM_NOT_FOUND);
    // A duration of 0 or below is taken as unknown.
    const int64_t duration = file.durationUs();
    watermark.file_start_time = std::max<int64_t>(watermark.file_start_time, 0);
    // An end of 0, or one past a known duration, becomes the file's end; with the duration
    // unknown, INT64_MAX stands for "to the end". With a 10 s file, end 0 becomes 10000000 µs and
    // a start of 12 s is then refused below.
    if (watermark.file_end_time <= 0 || (duration > 0 && watermark.file_end_time > duration))
        watermark.file_end_time = duration > 0 ? duration : INT64_MAX;
    if (watermark.file_end_time <= watermark.file_start_time)
        return refuse(what, "empty part " + range(watermark.file_start_time, watermark.file_end_time) + " of " +
                                watermark.path);
    watermark.transparence = std::clamp(watermark.transparence, 0, 100);
    return 0;
}

int EditChecks::music(ConvertSettings::Music& music) {
    const char* what = "add music";
    if (music.path.empty())
        return refuse(what, "no path");
    // Negative times are refused before the file is opened.
    if (music.musicStartUs < 0 || music.timelineStartUs < 0 || music.fadeInUs < 0 || music.fadeOutUs < 0)
        return refuse(what, "negative time");
    if (music.musicEndUs <= music.musicStartUs)
        return refuse(what, "empty music range " + range(music.musicStartUs, music.musicEndUs));
    if (music.timelineEndUs <= music.timelineStartUs)
        return refuse(what, "empty place " + range(music.timelineStartUs, music.timelineEndUs));
    // isfinite is needed because NaN compares false with 0 and would pass the sign test.
    if (!std::isfinite(music.volume) || music.volume < 0)
        return refuse(what, "volume " + std::to_string(music.volume));
    Demuxer file;
    if (int rc = file.open(music.path); rc < 0)
        return rc;
    if (file.firstAudioStream() < 0)
        return refuse(what, "no audio in " + music.path, AVERROR_STREAM_NOT_FOUND);
    const int64_t duration = file.durationUs();
    // Only a known duration limits the range: with 60 s of music, 50..90 s becomes 50..60 s, and a
    // start at 60 s or later is refused.
    if (duration > 0) {
        if (music.musicStartUs >= duration)
            return refuse(what, "music range " + range(music.musicStartUs, music.musicEndUs) +
                                    " starts after the music's end (" + std::to_string(duration) + " µs)");
        music.musicEndUs = std::min(music.musicEndUs, duration);
    }
    // Clamped last, once the file is known to hold audio.
    music.volume = std::min(music.volume, kMaxMusicVolume);
    return 0;
}

} // namespace mediacore
