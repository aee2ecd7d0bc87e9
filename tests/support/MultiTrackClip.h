#pragma once

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

// A film as mkvmerge writes them: numbered H.264 pictures (25 a second, a key picture every second), an English AAC
// stereo track at 440 Hz, a German AC-3 5.1 track at 880 Hz, English SRT subtitles and two chapters; and readers of
// what an output made from it holds, by the ffprobe program.
namespace MultiTrackClip {

constexpr double kSeconds = 2.4;

// The subtitle cues and the chapters the clip is made with (seconds).
struct Span {
    double start = 0;
    double end = 0;
};
inline std::vector<Span> cues() {
    return {{0.2, 0.7}, {0.9, 1.5}, {1.7, 2.2}};
}
inline std::vector<Span> chapters() {
    return {{0, 1.2}, {1.2, kSeconds}};
}

// A small text file in the fixture folder, written once under a temporary name.
inline std::string sideFile(const std::string& name, const std::string& text) {
    namespace fs = std::filesystem;
    const fs::path target = fs::path(MediaFixtures::dir()) / name;
    if (fs::exists(target))
        return target.string();
    const fs::path temp = fs::path(MediaFixtures::dir()) / (".tmp-" + std::to_string(getpid()) + "-" + name);
    {
        std::ofstream out(temp);
        out << text;
    }
    fs::rename(temp, target);
    return target.string();
}

inline std::string clock(double seconds, char comma) {
    const int ms = int(seconds * 1000 + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "00:00:%02d%c%03d", ms / 1000, comma, ms % 1000);
    return text;
}

// The kinds of file the film is made in: Matroska as above; MP4 and QuickTime hold the German track as AAC and the
// subtitles as timed text (mov_text), and write the chapters as a text track of their own.
enum class Form { Matroska, Mp4, QuickTime };

// The ffmpeg program's arguments that make the clip, `seconds` long.
inline std::string ffmpegArgs(double seconds = kSeconds, Form form = Form::Matroska) {
    std::string srt, meta = ";FFMETADATA1\n";
    int n = 0;
    for (const Span& cue : cues()) {
        if (cue.start >= seconds)
            break; // a shorter film's subtitles end with its pictures
        ++n;
        srt += std::to_string(n) + "\n" + clock(cue.start, ',') + " --> " + clock(cue.end, ',') + "\nLine " +
               std::to_string(n) + "\n\n";
    }
    const std::string cueFile =
        "multitrack-cues" + (n < int(cues().size()) ? std::to_string(n) : std::string()) + ".srt";
    n = 0;
    for (const Span& chapter : chapters())
        meta += "[CHAPTER]\nTIMEBASE=1/1000\nSTART=" + std::to_string(int(chapter.start * 1000 + 0.5)) +
                "\nEND=" + std::to_string(int(std::min(chapter.end, seconds) * 1000 + 0.5)) + "\ntitle=Part " +
                std::to_string(++n) + "\n";
    const std::string length = std::to_string(seconds);
    return PictureNumbers::videoSource("25", seconds) +
           " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + length +
           " -f lavfi -i sine=frequency=880:sample_rate=48000:duration=" + length + " -i " +
           MediaFixtures::quote(sideFile(cueFile, srt)) + " -i " +
           MediaFixtures::quote(sideFile("multitrack-chapters-" + std::to_string(int(seconds * 1000)) + ".txt", meta)) +
           " -map 0:v -map 1:a -map 2:a -map 3:s -map_chapters 4 -c:v libx264 -preset ultrafast -pix_fmt yuv420p "
           "-g 25 -c:a:0 aac -ac:a:0 2 " +
           (form == Form::Matroska ? "-c:a:1 ac3 -ac:a:1 6 -c:s srt " : "-c:a:1 aac -ac:a:1 2 -c:s mov_text ") +
           "-metadata:s:a:0 language=eng "
           "-metadata:s:a:1 language=ger -metadata:s:s:0 language=eng";
}

inline std::string matroska() {
    return MediaFixtures::make("multitrack.mkv", ffmpegArgs());
}

// The film in `form`, `seconds` long. In Matroska it carries a font of its own, as a film with styled subtitles
// does: two films' fonts differ.
inline std::string film(Form form, double seconds) {
    const std::string length = std::to_string(int(seconds * 1000));
    const char* extension = form == Form::Matroska ? "mkv" : form == Form::Mp4 ? "mp4" : "mov";
    std::string args = ffmpegArgs(seconds, form);
    if (form == Form::Matroska)
        args += " -attach " +
                MediaFixtures::quote(sideFile("multitrack-font-" + length + ".ttf", "font of " + length)) +
                " -metadata:s:t mimetype=application/x-truetype-font";
    return MediaFixtures::make("multitrack-" + length + (form == Form::Matroska ? "-font." : ".") + extension, args);
}

inline double number(const std::string& text) {
    return text.empty() || text == "N/A" ? 0 : std::atof(text.c_str());
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            out.push_back(line);
    return out;
}

// The file's start time: what a player shows as 0.
inline double origin(const std::string& path) {
    return ffprobe(path).startTime;
}

// The subtitle events of the first subtitle stream that show a text, on the player's timeline (timed text marks
// where a text goes away with an empty event: its length field alone).
inline std::vector<Span> events(const std::string& path) {
    std::vector<Span> spans;
    const double zero = origin(path);
    for (const std::string& line :
         lines(captureOutput("ffprobe -v error -select_streams s:0 -show_entries packet=pts_time,duration_time,size "
                             "-of csv=p=0 " +
                             MediaFixtures::quote(path) + " 2>/dev/null"))) {
        double start = 0, length = 0, size = 0;
        std::istringstream fields(line);
        std::string field;
        for (double* value : {&start, &length, &size})
            if (std::getline(fields, field, ','))
                *value = number(field);
        if (size > 2)
            spans.push_back({start - zero, start - zero + length});
    }
    return spans;
}

// The chapters, on the player's timeline.
inline std::vector<Span> chaptersOf(const std::string& path) {
    std::vector<Span> spans;
    const double zero = origin(path);
    for (const std::string& line :
         lines(captureOutput("ffprobe -v error -show_entries chapter=start_time,end_time -of csv=p=0 " +
                             MediaFixtures::quote(path) + " 2>/dev/null"))) {
        const size_t comma = line.find(',');
        spans.push_back({number(line.substr(0, comma)) - zero,
                         number(comma == std::string::npos ? "" : line.substr(comma + 1)) - zero});
    }
    return spans;
}

// How long a stream's packets last ("a:1"), from the first one's start to the last one's end (seconds).
inline double span(const std::string& path, const std::string& stream) {
    const std::vector<double> starts = ffprobePacketTimes(path, stream, "pts_time");
    const std::vector<double> lengths = ffprobePacketTimes(path, stream, "duration_time");
    if (starts.empty() || lengths.size() != starts.size())
        return 0;
    double first = starts.front(), last = starts.front();
    for (size_t i = 0; i < starts.size(); ++i) {
        first = std::min(first, starts[i]);
        last = std::max(last, starts[i] + lengths[i]);
    }
    return last - first;
}

// The tracks as a short text: "h264 aac/2/eng ac3/6/ger subrip/eng", for comparing with what a job should write.
inline std::string tracks(const std::string& path) {
    const FfprobeResult probe = ffprobe(path);
    std::string text;
    for (const FfprobeStream& s : probe.streams) {
        text += (text.empty() ? "" : " ") + s.codecName;
        if (s.codecType == "audio")
            text += "/" + std::to_string(s.channels);
        if (s.codecType != "video" && !s.language.empty() && s.language != "und")
            text += "/" + s.language;
    }
    return text;
}

// What the clip itself holds, in tracks().
inline const char* kAllTracks = "h264 aac/2/eng ac3/6/ger subrip/eng";

// The cues (and chapters) a range [from, to) of the source holds, clipped to it and moved to its start.
inline std::vector<Span> within(const std::vector<Span>& spans, double from, double to) {
    std::vector<Span> kept;
    for (const Span& s : spans)
        if (s.end > from && s.start < to)
            kept.push_back({std::max(s.start, from) - from, std::min(s.end, to) - from});
    return kept;
}

inline std::string describe(const std::vector<Span>& spans) {
    std::string text;
    char item[64];
    for (const Span& s : spans) {
        std::snprintf(item, sizeof item, "%s%.3f-%.3f", text.empty() ? "" : ", ", s.start, s.end);
        text += item;
    }
    return text.empty() ? "none" : text;
}

// Whether two lists of spans agree within `slack` seconds at each end.
inline bool near(const std::vector<Span>& got, const std::vector<Span>& wanted, double slack = 0.045) {
    if (got.size() != wanted.size())
        return false;
    for (size_t i = 0; i < got.size(); ++i)
        if (std::abs(got[i].start - wanted[i].start) > slack || std::abs(got[i].end - wanted[i].end) > slack)
            return false;
    return true;
}

} // namespace MultiTrackClip
