/*
 * Test helpers that read media files. ffprobe(), ffprobePacketTimes(), ffmpegDecodesCleanly() and
 * ffmpegMonoSound() always return what LibraryProbe or LibraryDecode reads in the test's own
 * process. When LibraryProbe::checkAgainstPrograms() is true, they also run the ffprobe or ffmpeg
 * program through captureOutput and compare the two readings, reporting a non-fatal test failure
 * when they differ. For the probe readings, described() renders both sides as text at 17
 * significant digits, so the comparison is exact. The packet hashes, the mean volume and the RGB
 * frame come from the programs alone.
 */
#include "support/Ffprobe.h"
#include "support/LibraryDecode.h"
#include "support/LibraryProbe.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <array>
#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>

// Reads the pipe in 64 KiB chunks until end of file. `*status` is the exit code, or -1 when popen
// fails or the command did not exit normally (for example, it was killed by a signal). Whatever
// output arrived is returned even when the status is non-zero.
std::string captureOutput(const std::string& command, int* status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        if (status)
            *status = -1;
        return output;
    }
    std::array<char, 65536> buffer{};
    size_t got;
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), got);
    int rc = pclose(pipe);
    if (status)
        *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return output;
}

namespace {
// Reads ffprobe's "num/den" rates, e.g. "30000/1001" gives 29.97. A zero denominator, as in "0/0",
// gives 0 rather than infinity or NaN. Text without a slash is read as a plain number, and text
// that is not a number gives 0.
double rational(const QString& text) {
    const auto parts = text.split('/');
    if (parts.size() == 2) {
        double den = parts[1].toDouble();
        return den == 0 ? 0 : parts[0].toDouble() / den;
    }
    return text.toDouble();
}

// Takes a number given either as a JSON string or as a JSON number. Anything else reads as 0.
long long number(const QJsonValue& value) {
    return value.isString() ? value.toString().toLongLong() : static_cast<long long>(value.toDouble());
}
} // namespace

// Skips attached pictures (cover art), so an audio file with a cover has no first video.
const FfprobeStream* FfprobeResult::firstVideo() const {
    for (const auto& s : streams)
        if (s.codecType == "video" && !s.attachedPicture)
            return &s;
    return nullptr;
}

const FfprobeStream* FfprobeResult::firstAudio() const {
    for (const auto& s : streams)
        if (s.codecType == "audio")
            return &s;
    return nullptr;
}

// Attached pictures are left out whatever `codecType` is asked for.
int FfprobeResult::count(const std::string& codecType) const {
    int n = 0;
    for (const auto& s : streams)
        if (s.codecType == codecType && !s.attachedPicture)
            ++n;
    return n;
}

namespace {
// The ffprobe program's reading, which LibraryProbe takes in the test's process; run only to check that reader.
FfprobeResult ffprobeProgram(const std::string& path) {
    FfprobeResult result;
    int status = 0;
    std::string json = captureOutput("ffprobe -v error -print_format json -show_format -show_streams " +
                                         MediaFixtures::quote(path) + " 2>/dev/null",
                                     &status);
    // A failed run or unparseable JSON leaves `ok` false and every field at its default.
    if (status != 0)
        return result;
    QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json));
    if (!doc.isObject())
        return result;
    QJsonObject format = doc.object().value("format").toObject();
    result.formatName = format.value("format_name").toString().toStdString();
    // ffprobe writes durations and start times as strings, so they are converted from text. A
    // missing value reads as 0.
    result.duration = format.value("duration").toString().toDouble();
    result.startTime = format.value("start_time").toString().toDouble();
    result.size = number(format.value("size"));
    result.bitRate = number(format.value("bit_rate"));
    for (const QJsonValue& value : doc.object().value("streams").toArray()) {
        QJsonObject o = value.toObject();
        FfprobeStream s;
        s.index = o.value("index").toInt();
        s.codecType = o.value("codec_type").toString().toStdString();
        s.codecName = o.value("codec_name").toString().toStdString();
        s.width = o.value("width").toInt();
        s.height = o.value("height").toInt();
        s.sampleAspectRatio = o.value("sample_aspect_ratio").toString().toStdString();
        s.frameRate = rational(o.value("avg_frame_rate").toString());
        s.sampleRate = o.value("sample_rate").toString().toInt();
        s.channels = o.value("channels").toInt();
        s.bitRate = number(o.value("bit_rate"));
        s.duration = o.value("duration").toString().toDouble();
        s.frameCount = number(o.value("nb_frames"));
        s.attachedPicture = o.value("disposition").toObject().value("attached_pic").toInt() != 0;
        QJsonObject tags = o.value("tags").toObject();
        s.language = tags.value("language").toString().toStdString();
        s.title = tags.value("title").toString().toStdString();
        // The tag's angle is negated to match the display matrix's counter-clockwise sign. Side
        // data is read afterwards, so it wins when a stream has both.
        if (tags.contains("rotate"))
            s.rotation = -tags.value("rotate").toString().toInt();
        for (const QJsonValue& side : o.value("side_data_list").toArray()) {
            QJsonObject sd = side.toObject();
            if (sd.contains("rotation"))
                s.rotation = sd.value("rotation").toInt();
        }
        result.streams.push_back(s);
    }
    result.ok = true;
    return result;
}

// Expects one time per line, as `csv=p=0` prints it. Empty lines and "N/A" (packets with no time)
// are skipped, so the vector can be shorter than the packet count.
std::vector<double> ffprobePacketTimesProgram(const std::string& path, const std::string& stream,
                                              const std::string& entry) {
    std::vector<double> times;
    std::string out = captureOutput("ffprobe -v error -select_streams " + stream + " -show_entries packet=" + entry +
                                    " -of csv=p=0 " + MediaFixtures::quote(path) + " 2>/dev/null");
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos)
            end = out.size();
        std::string line = out.substr(start, end - start);
        if (!line.empty() && line != "N/A")
            times.push_back(std::stod(line));
        start = end + 1;
    }
    return times;
}

// 17 significant digits make doubles that differ only in their last bits print differently. Bools
// print as 0 or 1.
std::string described(const FfprobeResult& r) {
    std::ostringstream text;
    text.precision(17);
    text << r.ok << ' ' << r.formatName << ' ' << r.duration << ' ' << r.startTime << ' ' << r.size << ' ' << r.bitRate;
    for (const FfprobeStream& s : r.streams)
        text << " | " << s.index << ' ' << s.codecType << ' ' << s.codecName << ' ' << s.width << 'x' << s.height << ' '
             << s.frameRate << ' ' << s.sampleRate << ' ' << s.channels << ' ' << s.bitRate << ' ' << s.duration << ' '
             << s.rotation << " [" << s.sampleAspectRatio << "] " << s.attachedPicture << ' ' << s.frameCount << " ["
             << s.language << "] [" << s.title << ']';
    return text.str();
}

std::string described(const std::vector<double>& values) {
    std::ostringstream text;
    text.precision(17);
    text << values.size() << ':';
    for (double v : values)
        text << ' ' << v;
    return text.str();
}
} // namespace

// The program's reading is used only for the comparison. ADD_FAILURE lets the test go on with the
// library's result.
FfprobeResult ffprobe(const std::string& path) {
    FfprobeResult result = LibraryProbe::streams(path);
    if (LibraryProbe::checkAgainstPrograms()) {
        const std::string mine = described(result), program = described(ffprobeProgram(path));
        if (mine != program)
            ADD_FAILURE() << "the library's reading of " << path << " differs from ffprobe's:\n  " << mine << "\n  "
                          << program;
    }
    return result;
}

std::vector<double> ffprobePacketTimes(const std::string& path, const std::string& stream, const std::string& entry) {
    std::vector<double> times = LibraryProbe::packetTimes(path, stream, entry);
    if (LibraryProbe::checkAgainstPrograms()) {
        const std::string mine = described(times), program = described(ffprobePacketTimesProgram(path, stream, entry));
        if (mine != program)
            ADD_FAILURE() << "the library's packet times of " << path << " differ from ffprobe's:\n  " << mine << "\n  "
                          << program;
    }
    return times;
}

// Keeps each line from "MD5:" onward. Lines without it are dropped.
std::vector<std::string> ffprobePacketHashes(const std::string& path, const std::string& stream) {
    std::istringstream lines(captureOutput("ffprobe -v error -select_streams " + stream +
                                           " -show_entries packet=data_hash -show_data_hash md5 -of csv=p=0 " +
                                           MediaFixtures::quote(path) + " 2>/dev/null"));
    std::vector<std::string> hashes;
    for (std::string line; std::getline(lines, line);)
        if (line.find("MD5:") != std::string::npos)
            hashes.push_back(line.substr(line.find("MD5:")));
    return hashes;
}

// Pairs each start with the duration at the same index. A packet is dropped when it ends at or
// before 1e-6 s. Example: a start of -0.021333 with a duration of 0.021333 ends at 0, so it is not
// heard. Starts beyond the end of `lengths` are kept.
std::vector<double> heardPacketTimes(const std::string& path, const std::string& stream) {
    const std::vector<double> starts = ffprobePacketTimes(path, stream);
    const std::vector<double> lengths = ffprobePacketTimes(path, stream, "duration_time");
    std::vector<double> heard;
    for (size_t i = 0; i < starts.size(); ++i)
        if (i >= lengths.size() || starts[i] + lengths[i] > 1e-6)
            heard.push_back(starts[i]);
    return heard;
}

double meanAbsoluteDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    // The huge value makes any tolerance check on the difference fail when the buffers cannot be
    // compared.
    if (a.empty() || a.size() != b.size())
        return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / static_cast<double>(a.size());
}

bool ffmpegDecodesCleanly(const std::string& path) {
    std::string reported;
    const bool clean = LibraryDecode::decodesCleanly(path, &reported);
    if (LibraryProbe::checkAgainstPrograms()) {
        int status = 0;
        // With `-v error` and stderr joined to stdout, any text captured is an error message. The
        // program counts as clean only when it exits 0 and prints nothing.
        const std::string errors = captureOutput(
            "ffmpeg -nostdin -hide_banner -v error -i " + MediaFixtures::quote(path) + " -f null - 2>&1", &status);
        EXPECT_EQ(clean, status == 0 && errors.empty())
            << "the library and the ffmpeg program differ on whether " << path
            << " decodes cleanly:\n  library: " << reported << "\n  program: " << errors;
    }
    return clean;
}

std::string ffmpegMonoSound(const std::string& path, int rate, const std::string& chain) {
    LibraryDecode::Sound sound;
    sound.chain = chain; // "anull": what the program filters through when it is given no chain
    sound.rate = rate;
    std::string samples;
    // Passing null picture arguments decodes sound only.
    LibraryDecode::decode(path, nullptr, nullptr, &sound, &samples);
    if (LibraryProbe::checkAgainstPrograms()) {
        const std::string program = captureOutput("ffmpeg -v error -nostdin -i " + MediaFixtures::quote(path) +
                                                  " -map 0:a:0 -af " + MediaFixtures::quote(chain) + " -ac 1 -ar " +
                                                  std::to_string(rate) + " -f s16le -acodec pcm_s16le - 2>/dev/null");
        // The comparison is byte for byte, so the filter chain, the resampling and the mono mix
        // must all match the program's.
        EXPECT_TRUE(samples == program) << "the library's sound of " << path << " differs from the ffmpeg program's ("
                                        << samples.size() << " and " << program.size() << " bytes)";
    }
    return samples;
}

double ffmpegMeanVolume(const std::string& path, double start, double length) {
    // `-ss` before `-i` seeks the input. A length of 0 or less reads to the end.
    std::string range = " -ss " + std::to_string(start);
    if (length > 0)
        range += " -t " + std::to_string(length);
    std::string out = captureOutput("ffmpeg -nostdin -hide_banner" + range + " -i " + MediaFixtures::quote(path) +
                                    " -map 0:a:0 -af volumedetect -f null - 2>&1");
    std::smatch m;
    static const std::regex re("mean_volume: (-?[0-9.]+|-inf) dB");
    // volumedetect reports "-inf" for digital silence. NaN means no level line was found, for
    // example when there is no sound stream or ffmpeg failed.
    if (std::regex_search(out, m, re))
        return m[1] == "-inf" ? -INFINITY : std::stod(m[1]);
    return NAN;
}

std::vector<unsigned char> ffmpegFrameRgb(const std::string& path, double seconds, int* width, int* height) {
    // This goes through ffprobe(), so it also runs that comparison when it is enabled.
    FfprobeResult info = ffprobe(path);
    const FfprobeStream* video = info.firstVideo();
    std::vector<unsigned char> pixels;
    if (!video)
        return pixels;
    // ffmpeg applies the display matrix by default, so swap the size of a quarter-turned stream.
    int w = video->width, h = video->height;
    // Example: a 320x240 stream with rotation -90 is expected as 240x320.
    if (std::abs(video->rotation) % 180 == 90)
        std::swap(w, h);
    std::string out =
        captureOutput("ffmpeg -nostdin -hide_banner -loglevel error -ss " + std::to_string(seconds) + " -i " +
                      MediaFixtures::quote(path) + " -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    // Output of the wrong length (none, partial, or a different size) returns an empty vector and
    // leaves `*width` and `*height` untouched.
    if (out.size() != static_cast<size_t>(w) * h * 3)
        return pixels;
    pixels.assign(out.begin(), out.end());
    if (width)
        *width = w;
    if (height)
        *height = h;
    return pixels;
}
