// Every tool's path on files shaped like real ones: each output holds each picture it was asked for exactly once,
// in order, and nothing else; it holds the source's sound over the same ranges, placed against the pictures as the
// source plays it; its timestamps keep rising in every stream; and the job says it succeeded exactly when all that
// holds. Range ends fall inside pictures and points exactly on them; which pictures a range holds is
// read from the source itself (Pictures).
#include "BatchCutPlan.h"
#include "CropRotateSettings.h"
#include "EditExportRun.h"
#include "EngineJobFactory.h"
#include "ExactnessSources.h"
#include "FileReadings.h"
#include "JobRunner.h"
#include "JoinPlan.h"
#include "MediaProbe.h"
#include "Pictures.h"
#include "ProbeCache.h"
#include "SegmentExportPlan.h"
#include "SimpleData.h"
#include "Sounds.h"
#include "SplitExport.h"
#include "SplitPlan.h"
#include "StepsToEnd.h"
#include "ToneSamples.h"
#include "WindowShots.h"
#include "support/Ffprobe.h"
#include "support/LibraryProbe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <sstream>

namespace {

constexpr int kJobTimeoutMs = 120000;

// A picture's shape as a player shows it: its frame turned by the stream's rotation, and its pixels' aspect
// (1:1 where the file states none).
struct Shape {
    int width = 0;
    int height = 0;
    int aspectNum = 1;
    int aspectDen = 1;

    bool operator==(const Shape&) const = default;
    std::string text() const {
        return std::to_string(width) + "x" + std::to_string(height) + ", pixels " + std::to_string(aspectNum) + ":" +
               std::to_string(aspectDen);
    }
};

// One source as the tools see it, made and read once a run.
struct Cell {
    const ExactnessSource* source = nullptr;
    std::string path;
    std::shared_ptr<Pictures> pictures;
    std::shared_ptr<Sounds> sounds;
    std::shared_ptr<ToneSamples> tone; // a rising tone's source: its samples at its own rate
    int toneRate = 0;
    std::string turnBack; // undoes the source's display rotation, for reading outputs as a player shows them
    Shape shape;
    qint64 durationUs = 0; // the probe's duration, what the windows' timelines span
    QString folder;        // a fresh folder for this cell's outputs

    QString qpath() const { return QString::fromStdString(path); }
    std::shared_ptr<SimpleData> probe(MediaProbe::Variant variant) const {
        return MediaProbe::getVideoInfomation(qpath(), variant);
    }
};

// A range of the source's timeline (microseconds from its start time), its end not in it.
using Range = std::pair<qint64, qint64>;

const Range kWhole{0, Pictures::kToTheEnd};

// What a path wrote and what it should have.
struct Outcome {
    bool started = true;
    bool success = false;
    int failedCode = 0;
    // The source's ranges each output holds one after another: one list an output, or one list for all outputs
    // together. Its pictures are those starting in the ranges, its sound the source's sound over them.
    std::vector<std::vector<Range>> ranges;
    // Pixels the path takes off the width and height of the picture as a player shows it (a crop); the outputs
    // keep the rest of the source's frame and its pixel aspect.
    int lessWidth = 0;
    int lessHeight = 0;
};

// Runs steps on a runner to their end, as a window's road does.
void runOn(JobRunner& runner, std::vector<JobStep> steps, Outcome& outcome) {
    const StepsOutcome run = runStepsToEnd(runner, std::move(steps), kJobTimeoutMs);
    outcome.started = run.started;
    outcome.success = run.success;
    outcome.failedCode = run.failedCode;
}

void run(std::vector<JobStep> steps, Outcome& outcome) {
    JobRunner runner(EngineJobFactory::shared());
    runOn(runner, std::move(steps), outcome);
}

// The editor's export of the cell's file with the given trim and output choices, through its own run.
Outcome editorExport(const Cell& cell, const std::function<void(EditExportSettings&)>& choose,
                     const std::vector<ExportContribution>& contributions = {}) {
    Outcome outcome;
    const std::shared_ptr<SimpleData> record = cell.probe(MediaProbe::Variant::Editor);
    if (!record) {
        outcome.started = false;
        return outcome;
    }
    EditExportSettings settings;
    settings.takeFile(*record, 0);
    settings.outputFolder = cell.folder;
    choose(settings);
    JobRunner runner(EngineJobFactory::shared());
    runner.failed = [&outcome](int code) { outcome.failedCode = code; };
    bool ended = false;
    EditExportRun exportRun(
        [&runner](std::vector<JobStep> steps, JobRunner::FinishBlock finish) {
            return runner.run(std::move(steps), std::move(finish));
        },
        [](const QString&) {});
    outcome.started = exportRun.start(settings, contributions, [&](bool ok) {
        ended = true;
        outcome.success = ok;
    });
    if (outcome.started) {
        EXPECT_TRUE(WindowShots::waitUntil([&] { return ended && !runner.isBusy(); }, kJobTimeoutMs));
    }
    return outcome;
}

void chooseH264(std::array<std::optional<QString>, OutputSelection::TitleCount>& titles) {
    titles[OutputSelection::ExtName] = QStringLiteral("mp4");
    titles[OutputSelection::VideoCodec] = QStringLiteral("H264");
    titles[OutputSelection::AudioCodec] = QStringLiteral("AAC");
}

Outcome convertEncoded(const Cell& cell) {
    Outcome outcome = editorExport(cell, [](EditExportSettings& s) {
        chooseH264(s.titles);
        s.extension = QStringLiteral("mp4");
    });
    outcome.ranges = {{kWhole}};
    return outcome;
}

Outcome cropKeepOriginal(const Cell& cell) {
    const std::shared_ptr<SimpleData> record = cell.probe(MediaProbe::Variant::Editor);
    CropRotateSettings crop;
    if (record) {
        // As the crop window sends it: the margins on the picture the preview shows, turned upright by the
        // stream's own rotation, which the settings carry. A band off the stored picture's top and bottom,
        // along its bars, so every number survives: on a picture stored on its side, the upright one's sides.
        const FileData& source = *record->sourceData();
        crop.sourceAngle = source.angle();
        const bool sideways = ((source.angle() % 180) + 180) % 180 == 90;
        const double w = sideways ? source.height() : source.width(), h = sideways ? source.width() : source.height();
        crop.clipRect = sideways ? ViewRect{16, 0, w - 32, h} : ViewRect{0, 16, w, h - 32};
        crop.convertCropSize = sideways ? RECT{16, 0, 16, 0} : RECT{0, 16, 0, 16};
    }
    Outcome outcome = editorExport(cell, [&crop](EditExportSettings& s) { s.croppedSize = crop.croppedSize(); },
                                   {crop.contribution()});
    outcome.ranges = {{kWhole}};
    (crop.convertCropSize.left > 0 ? outcome.lessWidth : outcome.lessHeight) = 32;
    return outcome;
}

// The range most paths keep or remove: both ends inside pictures.
std::pair<qint64, qint64> innerRange(const Pictures& p) {
    return {p.inside(0.2), p.inside(0.7)};
}

std::vector<Range> without(std::pair<qint64, qint64> range) {
    return {{0, range.first}, {range.second, Pictures::kToTheEnd}};
}

Outcome editorKeep(const Cell& cell) {
    // From a picture's start to a point inside a picture.
    const qint64 from = cell.pictures->on(0.25), to = cell.pictures->inside(0.75);
    Outcome outcome = editorExport(cell, [&](EditExportSettings& s) {
        s.cutStartUs = from;
        s.cutStopUs = to;
    });
    outcome.ranges = {{{from, to}}};
    return outcome;
}

Outcome editorRemove(const Cell& cell) {
    const auto range = innerRange(*cell.pictures);
    Outcome outcome = editorExport(cell, [&](EditExportSettings& s) {
        s.cutStartUs = range.first;
        s.cutStopUs = range.second;
        s.trimInverted = true;
    });
    outcome.ranges = {without(range)};
    return outcome;
}

// The splitter's pieces of a plan over the timeline, as its Start builds them.
Outcome splitPlan(const Cell& cell, const std::vector<float>& points) {
    Outcome outcome;
    const std::shared_ptr<SimpleData> record = cell.probe(MediaProbe::Variant::Plain);
    if (!record) {
        outcome.started = false;
        return outcome;
    }
    const double seconds = double(record->sourceData()->duration());
    std::vector<float> progresses = points;
    std::sort(progresses.begin(), progresses.end());
    progresses.push_back(1.0f);
    const std::vector<SplitPlan::Piece> pieces = SplitPlan::pieces(progresses, seconds);
    const SplitExport::Source source{record->path(), record->name(), qint64(std::llround(seconds * 1000000.0))};
    for (size_t i = 0; i < pieces.size(); ++i) {
        const bool last = i + 1 == pieces.size();
        // A piece in which no picture starts holds nothing to write: it is left out (of sound alone, every piece
        // holds sound).
        const Range range{i == 0 ? 0 : pieces[i].startUs, last ? Pictures::kToTheEnd : pieces[i].stopUs};
        if (cell.pictures->soundOnly() || !cell.pictures->in(range.first, range.second).empty())
            outcome.ranges.push_back({range});
    }
    JobRunner runner(EngineJobFactory::shared());
    SplitExport::PieceChain chain(source, pieces, cell.folder, runner);
    runOn(runner, {chain.firstStep()}, outcome);
    return outcome;
}

Outcome splitByTime(const Cell& cell) {
    // A step that divides the duration: the last point lands on the end.
    const float total = float(double(cell.durationUs) / 1e6);
    const float step = std::round(total / 3.0f * 10.0f) / 10.0f;
    return splitPlan(cell, SplitPlan::byStep(step, total).points);
}

Outcome splitEqualParts(const Cell& cell) {
    return splitPlan(cell, SplitPlan::equalParts(3).points);
}

Outcome splitPoints(const Cell& cell) {
    // One point inside a picture, one on a picture's start.
    const double d = double(cell.durationUs);
    return splitPlan(cell, {float(double(cell.pictures->inside(0.35)) / d), float(double(cell.pictures->on(0.7)) / d)});
}

Outcome splitSize(const Cell& cell) {
    Outcome outcome;
    const std::shared_ptr<SimpleData> record = cell.probe(MediaProbe::Variant::Plain);
    if (!record) {
        outcome.started = false;
        return outcome;
    }
    const SplitExport::Source source{record->path(), record->name(),
                                     qint64(std::llround(double(record->sourceData()->duration()) * 1000000.0))};
    const qint64 limit = cell.source->splitBytes > 0 ? cell.source->splitBytes : QFileInfo(cell.qpath()).size() * 2 / 3;
    JobRunner runner(EngineJobFactory::shared());
    SplitExport::SizeChain chain(source, limit, cell.folder, runner);
    runOn(runner, {chain.firstStep()}, outcome);
    outcome.ranges = {{kWhole}};
    return outcome;
}

float seconds(qint64 us) {
    return float(double(us) / 1e6);
}

Range segmentRange(const SegmentExportPlan::Segment& s) {
    return {SegmentExportPlan::microseconds(s.start), SegmentExportPlan::microseconds(s.end)};
}

Outcome easyCutAlone(const Cell& cell) {
    const SegmentExportPlan::Segment segment{seconds(cell.pictures->on(0.25)), seconds(cell.pictures->inside(0.6))};
    Outcome outcome;
    run(SegmentExportPlan::separateSteps(cell.qpath(), {segment}, cell.folder), outcome);
    outcome.ranges = {{segmentRange(segment)}};
    return outcome;
}

Outcome easyCutMerged(const Cell& cell) {
    const Pictures& p = *cell.pictures;
    const std::vector<SegmentExportPlan::Segment> segments = {{seconds(p.inside(0.1)), seconds(p.inside(0.35))},
                                                              {seconds(p.on(0.5)), seconds(p.inside(0.9))}};
    Outcome outcome;
    run(SegmentExportPlan::mergeSteps(cell.qpath(), segments, cell.folder, 1.0, QStringLiteral("merged")), outcome);
    outcome.ranges = {{segmentRange(segments[0]), segmentRange(segments[1])}};
    return outcome;
}

Outcome batchCut(const Cell& cell, bool removed) {
    Outcome outcome;
    const std::shared_ptr<SimpleData> file = cell.probe(MediaProbe::Variant::TrimEndAndIcon);
    if (!file) {
        outcome.started = false;
        return outcome;
    }
    const auto range = innerRange(*cell.pictures);
    file->setCutTimeRange_start(range.first);
    file->setCutTimeRange_stop(range.second);
    file->setIsTrimFanxuan(removed);
    run({BatchCutPlan::jobStep(*file, cell.folder)}, outcome);
    outcome.ranges = {removed ? without(range) : std::vector<Range>{range}};
    return outcome;
}

Outcome batchKept(const Cell& cell) {
    return batchCut(cell, false);
}

Outcome batchRemoved(const Cell& cell) {
    return batchCut(cell, true);
}

// The joiner's job of the given clips with the given output choices.
Outcome join(const Cell& cell, const QList<std::shared_ptr<SimpleData>>& clips, const OutputSelection& titles) {
    Outcome outcome;
    for (const auto& clip : clips)
        if (!clip) {
            outcome.started = false;
            return outcome;
        }
    const JoinPlan plan = JoinPlan::make(clips, titles, {}, QString());
    run({plan.jobStep(cell.folder, QStringLiteral("joined"))}, outcome);
    return outcome;
}

Outcome joinCopy(const Cell& cell) {
    const auto variant = MediaProbe::Variant::TrimEndAndIcon;
    Outcome outcome =
        join(cell, {cell.probe(variant), cell.probe(variant)}, OutputSelection(OutputSelection::Family::Joiner));
    outcome.ranges = {{kWhole, kWhole}};
    return outcome;
}

Outcome joinRemoved(const Cell& cell) {
    const std::shared_ptr<SimpleData> clip = cell.probe(MediaProbe::Variant::TrimEndAndIcon);
    const auto range = innerRange(*cell.pictures);
    if (clip) {
        clip->setCutTimeRange_start(range.first);
        clip->setCutTimeRange_stop(range.second);
        clip->setIsTrimFanxuan(true);
    }
    Outcome outcome = join(cell, {clip}, OutputSelection(OutputSelection::Family::Joiner));
    outcome.ranges = {without(range)};
    return outcome;
}

Outcome joinEncoded(const Cell& cell) {
    OutputSelection titles(OutputSelection::Family::Joiner);
    titles.setTitle(OutputSelection::ExtName, QStringLiteral("mp4"));
    titles.setTitle(OutputSelection::VideoCodec, QStringLiteral("H264"));
    titles.setTitle(OutputSelection::AudioCodec, QStringLiteral("AAC"));
    const auto variant = MediaProbe::Variant::TrimEndAndIcon;
    Outcome outcome = join(cell, {cell.probe(variant), cell.probe(variant)}, titles);
    outcome.ranges = {{kWhole, kWhole}};
    return outcome;
}

// Which of the source's tracks a path's outputs hold.
enum class Keeps {
    Every,  // the source's kind of file and codecs: every sound and subtitle track
    Chosen, // the sound track the window chose (the editor's Audio box), and the subtitles
    One,    // another form (codecs named, an encoded join): one sound track, no subtitles
};

struct PathCase {
    const char* name;
    Outcome (*run)(const Cell&);
    Keeps keeps;
    // The outputs are in the source's codec, its pictures whole: no codec named, no crop.
    bool ownCodec = true;
};

const std::vector<PathCase>& paths() {
    static const std::vector<PathCase> table = {
        {"Convert", convertEncoded, Keeps::One, false},
        {"CropKeep", cropKeepOriginal, Keeps::Chosen, false},
        {"EditorKeep", editorKeep, Keeps::Chosen},
        {"EditorRemove", editorRemove, Keeps::Chosen},
        {"SplitTime", splitByTime, Keeps::Every},
        {"SplitParts", splitEqualParts, Keeps::Every},
        {"SplitPoints", splitPoints, Keeps::Every},
        {"SplitSize", splitSize, Keeps::Every},
        {"EasyAlone", easyCutAlone, Keeps::Every},
        {"EasyMerged", easyCutMerged, Keeps::One},
        {"BatchKept", batchKept, Keeps::Every},
        {"BatchRemoved", batchRemoved, Keeps::Every},
        {"JoinCopy", joinCopy, Keeps::Every},
        {"JoinRemoved", joinRemoved, Keeps::One}, // the joiner encodes a trimmed clip
        {"JoinEncoded", joinEncoded, Keeps::One, false},
    };
    return table;
}

// Where an output's sound and subtitle tracks differ from what the path keeps of the source's, or "".
std::string trackMismatch(const FfprobeResult& from, const FfprobeResult& got, Keeps keeps) {
    const int sound = keeps == Keeps::Every ? from.count("audio") : std::min(1, from.count("audio"));
    const int subtitles = keeps == Keeps::One ? 0 : from.count("subtitle");
    if (got.count("audio") == sound && got.count("subtitle") == subtitles)
        return "";
    return std::to_string(got.count("audio")) + " sound and " + std::to_string(got.count("subtitle")) +
           " subtitle tracks; wanted " + std::to_string(sound) + " and " + std::to_string(subtitles);
}

// The first video stream's codec, profile and field order as ffprobe reads them ("dnxhd,DNXHD,tt").
std::string codecAndFields(const std::string& path) {
    std::string text = captureOutput("ffprobe -v error -select_streams v:0 "
                                     "-show_entries stream=codec_name,profile,field_order -of csv=p=0 " +
                                     MediaFixtures::quote(path) + " 2>/dev/null");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// The ffmpeg program's filter that turns a picture shown with the file's display rotation back as stored, or "".
std::string turnBackFilter(const FfprobeResult& probe) {
    const FfprobeStream* video = probe.firstVideo();
    switch (video ? ((video->rotation % 360) + 360) % 360 : 0) {
    case 90:
        return "transpose=clock";
    case 180:
        return "hflip,vflip";
    case 270:
        return "transpose=cclock";
    default:
        return "";
    }
}

Shape shapeOf(const FfprobeResult& probe) {
    const FfprobeStream* video = probe.firstVideo();
    if (!video)
        return {};
    int num = 0, den = 0;
    if (std::sscanf(video->sampleAspectRatio.c_str(), "%d:%d", &num, &den) != 2 || num <= 0 || den <= 0)
        num = den = 1;
    const int common = std::gcd(num, den);
    const Shape stored{video->width, video->height, num / common, den / common};
    if (((video->rotation % 180) + 180) % 180 == 90)
        return {stored.height, stored.width, stored.aspectDen, stored.aspectNum};
    return stored;
}

// The source of a name, made and read once a run.
Cell cellOf(const std::string& sourceName) {
    static std::mutex lock;
    static std::map<std::string, Cell> cells;
    std::lock_guard<std::mutex> guard(lock);
    auto it = cells.find(sourceName);
    if (it == cells.end()) {
        Cell cell;
        cell.source = exactnessSource(sourceName);
        cell.path = cell.source ? cell.source->path() : "";
        const FileReadings readings(cell.path, "");
        cell.pictures = std::make_shared<Pictures>(cell.path, readings.numbers());
        cell.sounds = std::make_shared<Sounds>(readings.sounds());
        if (const FfprobeStream* sound = readings.streams().firstAudio(); sound && cell.source->risingTone) {
            cell.toneRate = sound->sampleRate;
            cell.tone = std::make_shared<ToneSamples>(cell.path, cell.toneRate);
        }
        cell.turnBack = turnBackFilter(readings.streams());
        cell.shape = shapeOf(readings.streams());
        if (const auto record = MediaProbe::getVideoInfomation(cell.qpath(), MediaProbe::Variant::Plain))
            cell.durationUs = qint64(std::llround(double(record->sourceData()->duration()) * 1e6));
        it = cells.emplace(sourceName, cell).first;
    }
    return it->second;
}

QStringList filesIn(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b; // split2 before split10
    });
    QStringList paths;
    for (const QString& name : names)
        paths << QDir(folder).filePath(name);
    return paths;
}

std::string describeAll(const std::vector<std::vector<int>>& lists) {
    std::string text;
    for (const auto& list : lists)
        text += (text.empty() ? "" : " | ") + PictureNumbers::describe(list);
    return text;
}

// Where a stream's decoding times stop rising, or "" when every stream's rise throughout (one reading of every
// packet: "codec_type,stream_index,dts_time"). Only the times the file holds: a program stream leaves most packets
// untimed, and the times ffprobe would guess for them are not the file's.
std::string fallingTimes(const std::string& path) {
    const std::vector<LibraryProbe::PacketStamp> stamps = LibraryProbe::decodingTimes(path);
    if (LibraryProbe::checkAgainstPrograms()) {
        // The program's lines: "type,index,dts" (a packet with side data adds an empty field and a blank line).
        const std::string out = captureOutput("ffprobe -v error -fflags nofillin "
                                              "-show_entries packet=codec_type,stream_index,dts_time -of csv=p=0 " +
                                              MediaFixtures::quote(path) + " 2>/dev/null");
        std::string program, mine;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string type, index, dts;
            if (std::getline(fields, type, ',') && std::getline(fields, index, ',') && std::getline(fields, dts, ',') &&
                !dts.empty() && dts != "N/A")
                program += type + "," + index + "," + dts + "\n";
        }
        for (const LibraryProbe::PacketStamp& stamp : stamps) {
            if (std::isnan(stamp.dts))
                continue;
            char dts[64];
            std::snprintf(dts, sizeof dts, "%f", stamp.dts);
            mine += stamp.codecType + "," + std::to_string(stamp.streamIndex) + "," + dts + "\n";
        }
        EXPECT_TRUE(mine == program) << "the library's packet times of " << path << " differ from ffprobe's";
    }
    std::map<std::string, double> last;
    for (const LibraryProbe::PacketStamp& stamp : stamps) {
        if (std::isnan(stamp.dts))
            continue;
        const std::string stream = stamp.codecType + " " + std::to_string(stamp.streamIndex);
        if (const auto it = last.find(stream); it != last.end() && stamp.dts <= it->second) {
            std::ostringstream text;
            text << stream << " dts " << it->second << " then " << stamp.dts;
            return text.str();
        }
        last[stream] = stamp.dts;
    }
    return "";
}

// Where a cut at a range's end may put the sound's end: at the end itself, or, where the end falls inside a picture
// (one has started and runs on), as far as the next picture's start, where the tools cut the pictures.
Range endReach(const Pictures& pictures, qint64 at) {
    if (at == Pictures::kToTheEnd || pictures.firstStart(0, at) < 0)
        return {at, at};
    const qint64 next = pictures.firstStart(at, Pictures::kToTheEnd);
    return {at, next < 0 ? Pictures::kToTheEnd : next};
}

std::string secondsText(qint64 us) {
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(3);
    text << double(us) / 1e6 << " s";
    return text.str();
}

// Where the sound of `files` (one output, or several holding the ranges together) departs from the source's sound
// over `ranges`, or "" when it holds it: as long as the tone sounds there in the source, and, where the first range
// holds sound, starting as far from the first picture as the source's sound does (the video keeps its place after
// the sound, as the source plays). Each end of a range may fall one sound packet off, each boundary between outputs
// that hold a range together one packet, and an encoder's start one packet more late (its priming, which not every
// container records).
std::string soundMismatch(const Cell& cell, const std::vector<Range>& ranges,
                          const std::vector<const FileReadings*>& files) {
    const Sounds& source = *cell.sounds;
    const Pictures& pictures = *cell.pictures;
    qint64 shortest = 0, longest = 0;
    for (const Range& range : ranges) {
        const Range start = endReach(pictures, range.first), end = endReach(pictures, range.second);
        shortest += source.lengthIn(start.second, end.first);
        longest += source.lengthIn(start.first, end.second);
    }
    qint64 gotLength = 0, packetUs = source.packetUs(), gotFirst = -1;
    for (const FileReadings* file : files) {
        const Sounds output = file->sounds();
        gotLength += output.length();
        packetUs = std::max(packetUs, output.packetUs());
        if (file == files.front())
            gotFirst = output.first();
    }
    std::string text;
    const auto ends = qint64(2 * ranges.size()) + std::max<qint64>(0, qint64(files.size()) - qint64(ranges.size()));
    const qint64 lengthSlack = (ends + 1) * packetUs + 2 * Sounds::kStepUs;
    if (gotLength < shortest - lengthSlack || gotLength > longest + lengthSlack)
        text = "the tone sounds " + secondsText(gotLength) + "; wanted " + secondsText(shortest) +
               (longest != shortest ? " to " + secondsText(longest) : std::string());

    const Range first = ranges.empty() ? Range{0, 0} : ranges.front();
    const Range start = endReach(pictures, first.first);
    const qint64 firstPicture = pictures.firstStart(first.first, first.second);
    const qint64 soundFrom = source.firstIn(start.first, first.second),
                 soundLater = source.firstIn(start.second, first.second);
    const std::string front = files.empty() ? std::string() : files.front()->path();
    const std::vector<double> times = front.empty() ? std::vector<double>() : PictureNumbers::times(front);
    if (soundFrom >= 0 && firstPicture >= 0 && !times.empty()) {
        const qint64 earliest = soundFrom - firstPicture;
        const qint64 latest = (soundLater >= 0 ? soundLater : soundFrom) - firstPicture;
        const qint64 pictureUs = std::llround((times.front() - Pictures::origin(front)) * 1e6);
        const qint64 lead = gotFirst - pictureUs;
        if (gotFirst < 0 || lead < earliest - packetUs - Sounds::kStepUs ||
            lead > latest + 2 * packetUs + Sounds::kStepUs)
            text += (text.empty() ? "" : ", ") + std::string("the tone starts ") +
                    (gotFirst < 0 ? std::string("nowhere") : secondsText(lead)) + " from the first picture; wanted " +
                    secondsText(earliest) + (latest != earliest ? " to " + secondsText(latest) : std::string());
    }
    if (!text.empty())
        text += " (sound packets of " + secondsText(packetUs) + ")";
    return text;
}

// The sample at or after a place on the timeline, at `rate`.
int64_t sampleAt(qint64 us, int rate) {
    return int64_t(std::ceil(double(us) * rate / 1e6 - 1e-6));
}

bool keepsEverySample(const std::string& codec) {
    static const std::vector<std::string> lossless = {"flac", "alac", "wavpack", "tta", "pcm_"};
    for (const std::string& name : lossless)
        if (codec.rfind(name, 0) == 0)
            return true;
    return false;
}

// Where the sound of `files` departs sample by sample from a rising tone's source over `ranges`, or "": how many
// samples it holds, where its first ones lie in the source and where its last ones do. To one sample an end where
// every output keeps its sound in a codec that loses nothing (PCM, FLAC, ALAC...), to one frame of its codec an end
// (and its priming once) where one does not; an end inside a picture may reach the next picture's start.
std::string toneMismatch(const Cell& cell, const std::vector<Range>& ranges,
                         const std::vector<const FileReadings*>& files) {
    const int rate = cell.toneRate;
    const ToneSamples& source = *cell.tone;
    const auto at = [&](qint64 us) { return us == Pictures::kToTheEnd ? source.count() : sampleAt(us, rate); };
    int64_t shortest = 0, longest = 0;
    for (const Range& range : ranges) {
        const Range start = endReach(*cell.pictures, range.first), end = endReach(*cell.pictures, range.second);
        shortest += std::max<int64_t>(0, at(end.first) - at(start.second));
        longest += std::max<int64_t>(0, at(end.second) - at(start.first));
    }
    bool exact = true;
    int64_t frame = 1;
    std::vector<int32_t> joined;
    for (const FileReadings* file : files) {
        const FfprobeStream* sound = file->streams().firstAudio();
        if (!sound)
            return QFileInfo(QString::fromStdString(file->path())).fileName().toStdString() + " holds no sound";
        if (!keepsEverySample(sound->codecName)) {
            exact = false;
            frame = std::max<int64_t>(frame, sampleAt(Sounds::packetLength(file->path()), rate));
        }
        const ToneSamples got(file->path(), rate);
        joined.insert(joined.end(), got.samples().begin(), got.samples().end());
    }
    const ToneSamples got(joined);
    const auto ends = int64_t(2 * ranges.size()) + std::max<int64_t>(0, int64_t(files.size()) - int64_t(ranges.size()));
    const int64_t slack = exact ? ends : (ends + 1) * frame;
    std::ostringstream text;
    if (got.count() < shortest - slack || got.count() > longest + slack)
        text << got.count() << " samples at " << rate << " Hz; wanted " << shortest
             << (longest != shortest ? " to " + std::to_string(longest) : std::string()) << " (within " << slack
             << "); ";
    // A stretch long enough to be one place only, taken a frame in where a lossy encoder starts.
    const int64_t stretch = std::min<int64_t>(exact ? 64 : 1024, got.count() / 4);
    const int64_t in = exact ? 0 : std::min(frame, got.count() / 4);
    const int64_t reach = exact ? 1 : frame;
    if (!ranges.empty() && stretch > 0) {
        const Range start = endReach(*cell.pictures, ranges.front().first);
        const int64_t from = at(start.first) + in, to = at(start.second) + in;
        if (source.find(got, in, stretch, from - reach, to + reach, exact) < 0)
            text << "its first samples are not the source's from sample " << from
                 << (to != from ? "-" + std::to_string(to) : std::string()) << "; ";
        const Range end = endReach(*cell.pictures, ranges.back().second);
        const int64_t tail = got.count() - in - stretch, endFrom = at(end.first) - in - stretch,
                      endTo = at(end.second) - in - stretch;
        if (source.find(got, tail, stretch, endFrom - reach, endTo + reach, exact) < 0)
            text << "its last samples are not the source's up to sample " << at(end.first)
                 << (end.second != end.first ? "-" + std::to_string(at(end.second)) : std::string()) << "; ";
    }
    std::string result = text.str();
    if (!result.empty())
        result += exact ? "(kept whole)" : "(frames of " + std::to_string(frame) + " samples)";
    return result;
}

// Cells where a tool does not hold the rule yet, each with the reason. Such a cell still runs and prints what it
// wrote; it fails as soon as it is exact, so that it leaves this list, which only ever shrinks.
const std::map<std::string, std::string>& openCells() {
    static const std::map<std::string, std::string> open = {
        {"DvdVob/CropKeep", "a DVD's .vob holds MPEG-1 and MPEG-2 video only, and MPEG-2 states square pixels or a "
                            "picture's shape of 4:3, 16:9 or 2.21:1: 720x544 of 64:45 pixels (1.88:1) is stored as "
                            "16:9, of 544:405 pixels"},
        {"SoftTelecine/CropKeep", "MPEG-2 states square pixels or a picture's shape of 4:3, 16:9 or 2.21:1: 720x448 "
                                  "of 8:9 pixels (1.43:1) is stored as 4:3, of 112:135 pixels"},
    };
    return open;
}

class ExactnessTable : public ::testing::TestWithParam<std::tuple<std::string, std::string>> {};

TEST_P(ExactnessTable, EveryPictureOnceInOrderWithItsSoundAndSuccessOnlyThen) {
    const auto& [sourceName, pathName] = GetParam();
    Cell cell = cellOf(sourceName);
    ASSERT_TRUE(cell.source);
    ASSERT_TRUE(cell.pictures->ok()) << sourceName << ": the source cannot be read back";
    ASSERT_TRUE(cell.sounds->hasStream()) << sourceName << ": the source's sound cannot be read";
    const PathCase* path = nullptr;
    for (const PathCase& p : paths())
        if (pathName == p.name)
            path = &p;
    ASSERT_TRUE(path);
    cell.folder = QString::fromStdString(MediaFixtures::freshDir("exact-" + sourceName + "-" + pathName));

    const Outcome outcome = path->run(cell);
    const std::string name = sourceName + "/" + pathName + " (" + cell.source->what + ")";
    const QStringList outputs = filesIn(cell.folder);

    std::vector<std::vector<int>> wanted;
    for (const std::vector<Range>& ranges : outcome.ranges) {
        wanted.emplace_back();
        for (const Range& range : ranges) {
            const std::vector<int> numbers = cell.pictures->in(range.first, range.second);
            wanted.back().insert(wanted.back().end(), numbers.begin(), numbers.end());
        }
    }
    Shape wantedShape = cell.shape;
    wantedShape.width -= outcome.lessWidth;
    wantedShape.height -= outcome.lessHeight;
    std::vector<std::vector<int>> got;
    std::vector<std::string> falling, shapes, tracks;
    const std::string sourceForm = cell.source->keepsFields && path->ownCodec ? codecAndFields(cell.path) : "";
    std::vector<FileReadings> readings;
    readings.reserve(size_t(outputs.size()));
    for (const QString& out : outputs) {
        const std::string file = out.toStdString();
        if (!sourceForm.empty())
            if (const std::string form = codecAndFields(file); form != sourceForm)
                shapes.push_back(QFileInfo(out).fileName().toStdString() + ": " + form + "; wanted " + sourceForm);
        // A turned source's outputs may keep the turn as a rotation or in their pixels: read as a player shows them.
        const FileReadings& reading = readings.emplace_back(file, cell.turnBack);
        if (cell.source->countsTracks)
            if (const std::string where = trackMismatch(ProbeCache::of(cell.path), reading.streams(), path->keeps);
                !where.empty())
                tracks.push_back(QFileInfo(out).fileName().toStdString() + ": " + where);
        // A piece of sound alone has no picture to shape (the pictures say whether one is missing).
        if (const Shape shape = shapeOf(reading.streams()); shape.width > 0 && shape != wantedShape)
            shapes.push_back(QFileInfo(out).fileName().toStdString() + ": " + shape.text() + "; wanted " +
                             wantedShape.text());
        got.push_back(reading.numbers());
        const std::string where = fallingTimes(file);
        if (!where.empty())
            falling.push_back(QFileInfo(out).fileName().toStdString() + ": " + where);
    }
    // One wanted list for several outputs: the outputs together hold it, pictures and sound.
    const bool together = outcome.ranges.size() == 1 && got.size() > 1;
    std::vector<std::vector<int>> compared = got;
    if (together) {
        compared = {{}};
        for (const auto& list : got)
            compared.front().insert(compared.front().end(), list.begin(), list.end());
    }
    const bool exact = !got.empty() && compared == wanted;
    std::vector<std::string> sound;
    if (exact) // only where the pictures are right is it plain which output holds which range
        for (size_t i = 0; i < outcome.ranges.size(); ++i) {
            std::vector<const FileReadings*> files;
            for (size_t k = 0; k < readings.size(); ++k)
                if (together || k == i)
                    files.push_back(&readings[k]);
            std::string where = soundMismatch(cell, outcome.ranges[i], files);
            if (where.empty() && cell.tone)
                where = toneMismatch(cell, outcome.ranges[i], files);
            if (!where.empty())
                sound.push_back(QFileInfo(QString::fromStdString(files.front()->path())).fileName().toStdString() +
                                ": " + where);
        }
    const bool right = exact && sound.empty() && falling.empty() && shapes.empty() && tracks.empty();
    if (const auto open = openCells().find(sourceName + "/" + pathName); open != openCells().end()) {
        EXPECT_FALSE(right && outcome.success) << name << " is exact now: take it off the open cells";
        GTEST_SKIP() << name << " is open (" << open->second << "): got " << describeAll(got) << "; wanted "
                     << describeAll(wanted) << (sound.empty() ? "" : "; sound: " + sound.front())
                     << (falling.empty() ? "" : "; " + falling.front())
                     << (shapes.empty() ? "" : "; shape: " + shapes.front())
                     << (tracks.empty() ? "" : "; tracks: " + tracks.front()) << "; the job reported "
                     << (outcome.success ? "success" : "failure");
    }
    EXPECT_TRUE(outcome.started) << name << ": the job was not started";
    EXPECT_TRUE(exact) << name << ": got " << describeAll(got) << "; wanted " << describeAll(wanted);
    EXPECT_TRUE(sound.empty()) << name << ": sound: " << sound.front();
    EXPECT_TRUE(falling.empty()) << name << ": timestamps do not rise: " << falling.front();
    EXPECT_TRUE(shapes.empty()) << name << ": shape: " << shapes.front();
    EXPECT_TRUE(tracks.empty()) << name << ": tracks: " << tracks.front();
    EXPECT_EQ(outcome.success, right) << name << ": the job reported " << (outcome.success ? "success" : "failure")
                                      << " (code " << outcome.failedCode << ")";
}

std::vector<std::string> sourceNames() {
    std::vector<std::string> names;
    for (const ExactnessSource& source : exactnessSources())
        names.push_back(source.name);
    return names;
}

std::vector<std::string> pathNames() {
    std::vector<std::string> names;
    for (const PathCase& path : paths())
        names.push_back(path.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(SourcesByPaths, ExactnessTable,
                         ::testing::Combine(::testing::ValuesIn(sourceNames()), ::testing::ValuesIn(pathNames())),
                         [](const auto& info) { return std::get<0>(info.param) + "_" + std::get<1>(info.param); });

} // namespace

// The build runs the table by source and group of paths, by name: every source and every path of the table must be
// among those it runs.
TEST(ExactnessSources, EverySourceIsRunByTheBuild) {
    const char* run = std::getenv("CLIPWRIGHT_EXACTNESS_RUN");
    if (!run)
        GTEST_SKIP() << "run through ctest, which names the sources it runs";
    const QStringList names = QString::fromUtf8(run).split(QLatin1Char(','));
    for (const ExactnessSource& source : exactnessSources())
        EXPECT_TRUE(names.contains(QString::fromStdString(source.name))) << source.name << " is never run";
    const char* pathsNamed = std::getenv("CLIPWRIGHT_EXACTNESS_PATHS");
    const QStringList pathsRun = QString::fromUtf8(pathsNamed ? pathsNamed : "").split(QLatin1Char(','));
    for (const std::string& path : pathNames())
        EXPECT_TRUE(pathsRun.contains(QString::fromStdString(path))) << "the path " << path << " is never run";
}
