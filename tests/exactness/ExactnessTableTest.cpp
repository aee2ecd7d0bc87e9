// Every tool's path on files shaped like real ones: each output holds each picture it was asked for exactly once,
// in order, and nothing else; its timestamps keep rising in every stream; and the job says it succeeded exactly
// when that holds. Range ends fall inside pictures and points exactly on them; which pictures a range holds is
// read from the source itself (Pictures).
#include "BatchCutPlan.h"
#include "CropRotateSettings.h"
#include "EditExportRun.h"
#include "EngineJobFactory.h"
#include "ExactnessSources.h"
#include "JobRunner.h"
#include "JoinPlan.h"
#include "MediaProbe.h"
#include "Pictures.h"
#include "SegmentExportPlan.h"
#include "SimpleData.h"
#include "SplitExport.h"
#include "SplitPlan.h"
#include "StepsToEnd.h"
#include "WindowShots.h"
#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

namespace {

constexpr int kJobTimeoutMs = 120000;

// One source as the tools see it, made and read once a run.
struct Cell {
    const ExactnessSource* source = nullptr;
    std::string path;
    std::shared_ptr<Pictures> pictures;
    qint64 durationUs = 0; // the probe's duration, what the windows' timelines span
    QString folder;        // a fresh folder for this cell's outputs

    QString qpath() const { return QString::fromStdString(path); }
    std::shared_ptr<SimpleData> probe(MediaProbe::Variant variant) const {
        return MediaProbe::getVideoInfomation(qpath(), variant);
    }
};

// What a path wrote and what it should have.
struct Outcome {
    bool started = true;
    bool success = false;
    int failedCode = 0;
    std::vector<std::vector<int>> wanted; // one list an output, or one list for all outputs together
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
    outcome.wanted = {cell.pictures->all()};
    return outcome;
}

Outcome cropKeepOriginal(const Cell& cell) {
    const std::shared_ptr<SimpleData> record = cell.probe(MediaProbe::Variant::Editor);
    CropRotateSettings crop;
    if (record) {
        // A band off the top and the bottom: the bars run top to bottom, so every number survives.
        const int w = record->sourceData()->width(), h = record->sourceData()->height();
        crop.clipRect = {0, 16, double(w), double(h - 32)};
        crop.convertCropSize = RECT{0, 16, 0, 16};
    }
    Outcome outcome = editorExport(cell, [](EditExportSettings&) {}, {crop.contribution()});
    outcome.wanted = {cell.pictures->all()};
    return outcome;
}

// The range most paths keep or remove: both ends inside pictures.
std::pair<qint64, qint64> innerRange(const Pictures& p) {
    return {p.inside(0.2), p.inside(0.7)};
}

std::vector<int> joined(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<int> without(const Pictures& p, std::pair<qint64, qint64> range) {
    return joined(p.in(0, range.first), p.in(range.second, Pictures::kToTheEnd));
}

Outcome editorKeep(const Cell& cell) {
    // From a picture's start to a point inside a picture.
    const qint64 from = cell.pictures->on(0.25), to = cell.pictures->inside(0.75);
    Outcome outcome = editorExport(cell, [&](EditExportSettings& s) {
        s.cutStartUs = from;
        s.cutStopUs = to;
    });
    outcome.wanted = {cell.pictures->in(from, to)};
    return outcome;
}

Outcome editorRemove(const Cell& cell) {
    const auto range = innerRange(*cell.pictures);
    Outcome outcome = editorExport(cell, [&](EditExportSettings& s) {
        s.cutStartUs = range.first;
        s.cutStopUs = range.second;
        s.trimInverted = true;
    });
    outcome.wanted = {without(*cell.pictures, range)};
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
        // A piece in which no picture starts holds nothing to write: it is left out.
        std::vector<int> wanted =
            cell.pictures->in(i == 0 ? 0 : pieces[i].startUs, last ? Pictures::kToTheEnd : pieces[i].stopUs);
        if (!wanted.empty())
            outcome.wanted.push_back(std::move(wanted));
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
    JobRunner runner(EngineJobFactory::shared());
    SplitExport::SizeChain chain(source, QFileInfo(cell.qpath()).size() * 2 / 3, cell.folder, runner);
    runOn(runner, {chain.firstStep()}, outcome);
    outcome.wanted = {cell.pictures->all()};
    return outcome;
}

float seconds(qint64 us) {
    return float(double(us) / 1e6);
}

std::vector<int> segmentPictures(const Pictures& p, const SegmentExportPlan::Segment& s) {
    return p.in(SegmentExportPlan::microseconds(s.start), SegmentExportPlan::microseconds(s.end));
}

Outcome easyCutAlone(const Cell& cell) {
    const SegmentExportPlan::Segment segment{seconds(cell.pictures->on(0.25)), seconds(cell.pictures->inside(0.6))};
    Outcome outcome;
    run(SegmentExportPlan::separateSteps(cell.qpath(), {segment}, cell.folder), outcome);
    outcome.wanted = {segmentPictures(*cell.pictures, segment)};
    return outcome;
}

Outcome easyCutMerged(const Cell& cell) {
    const Pictures& p = *cell.pictures;
    const std::vector<SegmentExportPlan::Segment> segments = {{seconds(p.inside(0.1)), seconds(p.inside(0.35))},
                                                              {seconds(p.on(0.5)), seconds(p.inside(0.9))}};
    Outcome outcome;
    run(SegmentExportPlan::mergeSteps(cell.qpath(), segments, cell.folder, 1.0, QStringLiteral("merged")), outcome);
    outcome.wanted = {joined(segmentPictures(p, segments[0]), segmentPictures(p, segments[1]))};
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
    outcome.wanted = {removed ? without(*cell.pictures, range) : cell.pictures->in(range.first, range.second)};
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
    outcome.wanted = {joined(cell.pictures->all(), cell.pictures->all())};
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
    outcome.wanted = {without(*cell.pictures, range)};
    return outcome;
}

Outcome joinEncoded(const Cell& cell) {
    OutputSelection titles(OutputSelection::Family::Joiner);
    titles.setTitle(OutputSelection::ExtName, QStringLiteral("mp4"));
    titles.setTitle(OutputSelection::VideoCodec, QStringLiteral("H264"));
    titles.setTitle(OutputSelection::AudioCodec, QStringLiteral("AAC"));
    const auto variant = MediaProbe::Variant::TrimEndAndIcon;
    Outcome outcome = join(cell, {cell.probe(variant), cell.probe(variant)}, titles);
    outcome.wanted = {joined(cell.pictures->all(), cell.pictures->all())};
    return outcome;
}

struct PathCase {
    const char* name;
    Outcome (*run)(const Cell&);
};

const std::vector<PathCase>& paths() {
    static const std::vector<PathCase> table = {
        {"Convert", convertEncoded},    {"CropKeep", cropKeepOriginal}, {"EditorKeep", editorKeep},
        {"EditorRemove", editorRemove}, {"SplitTime", splitByTime},     {"SplitParts", splitEqualParts},
        {"SplitPoints", splitPoints},   {"SplitSize", splitSize},       {"EasyAlone", easyCutAlone},
        {"EasyMerged", easyCutMerged},  {"BatchKept", batchKept},       {"BatchRemoved", batchRemoved},
        {"JoinCopy", joinCopy},         {"JoinRemoved", joinRemoved},   {"JoinEncoded", joinEncoded},
    };
    return table;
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
        cell.pictures = std::make_shared<Pictures>(cell.path);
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
    const std::string out = captureOutput("ffprobe -v error -fflags nofillin "
                                          "-show_entries packet=codec_type,stream_index,dts_time -of csv=p=0 " +
                                          MediaFixtures::quote(path) + " 2>/dev/null");
    std::map<std::string, double> last;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string type, index, dts;
        if (!std::getline(fields, type, ',') || !std::getline(fields, index, ',') || !std::getline(fields, dts, ',') ||
            dts.empty() || dts == "N/A")
            continue;
        const std::string stream = type + " " + index;
        const double t = std::atof(dts.c_str());
        if (const auto it = last.find(stream); it != last.end() && t <= it->second) {
            std::ostringstream text;
            text << stream << " dts " << it->second << " then " << t;
            return text.str();
        }
        last[stream] = t;
    }
    return "";
}

// Cells where a tool does not hold the rule yet, each with the reason (none today). Such a cell still runs and
// prints what it wrote; it fails as soon as it is exact, so that it leaves this list, which only ever shrinks.
const std::map<std::string, std::string>& openCells() {
    static const std::map<std::string, std::string> open = {};
    return open;
}

class ExactnessTable : public ::testing::TestWithParam<std::tuple<std::string, std::string>> {};

TEST_P(ExactnessTable, EveryPictureOnceInOrderAndSuccessOnlyThen) {
    const auto& [sourceName, pathName] = GetParam();
    Cell cell = cellOf(sourceName);
    ASSERT_TRUE(cell.source);
    ASSERT_TRUE(cell.pictures->ok()) << sourceName << ": the source cannot be read back";
    const PathCase* path = nullptr;
    for (const PathCase& p : paths())
        if (pathName == p.name)
            path = &p;
    ASSERT_TRUE(path);
    cell.folder = QString::fromStdString(MediaFixtures::freshDir("exact-" + sourceName + "-" + pathName));

    const Outcome outcome = path->run(cell);
    const std::string name = sourceName + "/" + pathName + " (" + cell.source->what + ")";
    const QStringList outputs = filesIn(cell.folder);

    std::vector<std::vector<int>> got;
    std::vector<std::string> falling;
    for (const QString& out : outputs) {
        const std::string file = out.toStdString();
        got.push_back(PictureNumbers::read(file));
        const std::string where = fallingTimes(file);
        if (!where.empty())
            falling.push_back(QFileInfo(out).fileName().toStdString() + ": " + where);
    }
    // One wanted list for several outputs: the outputs together hold it.
    std::vector<std::vector<int>> compared = got;
    if (outcome.wanted.size() == 1 && got.size() > 1) {
        compared = {{}};
        for (const auto& list : got)
            compared.front().insert(compared.front().end(), list.begin(), list.end());
    }
    const bool exact = !got.empty() && compared == outcome.wanted;
    if (const auto open = openCells().find(sourceName + "/" + pathName); open != openCells().end()) {
        EXPECT_FALSE(exact && falling.empty() && outcome.success)
            << name << " is exact now: take it off the open cells";
        GTEST_SKIP() << name << " is open (" << open->second << "): got " << describeAll(got) << "; wanted "
                     << describeAll(outcome.wanted);
    }
    EXPECT_TRUE(outcome.started) << name << ": the job was not started";
    EXPECT_TRUE(exact) << name << ": got " << describeAll(got) << "; wanted " << describeAll(outcome.wanted);
    EXPECT_TRUE(falling.empty()) << name << ": timestamps do not rise: " << falling.front();
    EXPECT_EQ(outcome.success, exact && falling.empty())
        << name << ": the job reported " << (outcome.success ? "success" : "failure") << " (code " << outcome.failedCode
        << ")";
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

// The build runs the table one source at a time, by name: every source of the table must be among those it runs.
TEST(ExactnessSources, EverySourceIsRunByTheBuild) {
    const char* run = std::getenv("CLIPWRIGHT_EXACTNESS_RUN");
    if (!run)
        GTEST_SKIP() << "run through ctest, which names the sources it runs";
    const QStringList names = QString::fromUtf8(run).split(QLatin1Char(','));
    for (const ExactnessSource& source : exactnessSources())
        EXPECT_TRUE(names.contains(QString::fromStdString(source.name))) << source.name << " is never run";
}
