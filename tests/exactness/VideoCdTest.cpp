// A Video CD's .dat through every tool that names its output after its source: no writer makes a .dat, so Keep
// Original writes the MPEG program stream it holds, named .mpg, holding the pictures of its ranges.
#include "BatchCutPlan.h"
#include "EditExportRun.h"
#include "EditExportSettings.h"
#include "EngineJobFactory.h"
#include "JobRunner.h"
#include "JoinPlan.h"
#include "MediaProbe.h"
#include "SegmentExportPlan.h"
#include "SimpleData.h"
#include "SplitExport.h"
#include "SplitPlan.h"
#include "StepsToEnd.h"
#include "WindowShots.h"
#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/NumberedClips.h"
#include "support/PictureNumbers.h"
#include "support/VideoCdFile.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

using Range = std::pair<double, double>; // seconds of the file's timeline; a stop of 0: to its end

std::shared_ptr<SimpleData> probed(const std::string& path) {
    auto record = MediaProbe::getVideoInfomation(QString::fromStdString(path), MediaProbe::Variant::TrimEndAndIcon);
    EXPECT_TRUE(record != nullptr) << path;
    return record;
}

// Runs steps to their end on a runner of the engine's jobs: whether they all succeeded.
bool ran(JobRunner& runner, std::vector<JobStep> steps) {
    const StepsOutcome outcome = runStepsToEnd(runner, std::move(steps));
    EXPECT_EQ(outcome.failedCode, 0);
    return outcome.success;
}

bool ran(std::vector<JobStep> steps) {
    JobRunner runner(EngineJobFactory::shared());
    return ran(runner, std::move(steps));
}

// The editor's export of the file, Keep Original, with its trim: `inverted` removes the range instead; `edited`
// adds an edit (one that sets nothing), so that each part is written on its own before they are joined.
bool editorExported(const std::string& source, const QString& folder, double from, double to, bool inverted,
                    bool edited = false) {
    const auto record = MediaProbe::getVideoInfomation(QString::fromStdString(source), MediaProbe::Variant::Editor);
    if (!record)
        return false;
    EditExportSettings settings;
    settings.takeFile(*record, 0);
    settings.outputFolder = folder;
    settings.cutStartUs = std::llround(from * 1e6);
    settings.cutStopUs = std::llround(to * 1e6);
    settings.trimInverted = inverted;
    JobRunner runner(EngineJobFactory::shared());
    bool ended = false, success = false;
    EditExportRun exportRun(
        [&runner](std::vector<JobStep> steps, JobRunner::FinishBlock finish) {
            return runner.run(std::move(steps), std::move(finish));
        },
        [](const QString& key) { ADD_FAILURE() << "refused: " << key.toStdString(); });
    std::vector<ExportContribution> edits;
    if (edited)
        edits.push_back([](MediaJob&) { return 1; });
    if (!exportRun.start(settings, edits, [&](bool ok) {
            ended = true;
            success = ok;
        }))
        return false;
    EXPECT_TRUE(WindowShots::waitUntil([&] { return ended && !runner.isBusy(); }, 120000));
    return success;
}

} // namespace

// Before: every tool named its output .dat, which the engine refused ("no container for the extension"), and nothing
// was written.
TEST(VideoCd, KeepOriginalWritesTheProgramStreamItHoldsAsMpg) {
    const std::string source = numberedVideoCd();
    ASSERT_FALSE(source.empty());
    const FfprobeResult in = ffprobe(source);
    ASSERT_EQ(in.formatName, "mpeg");
    ASSERT_EQ(PictureNumbers::read(source), PictureNumbers::range(0, 74));
    const double seconds = in.duration;

    struct Case {
        const char* tool;
        // Runs the tool's job of the source into the folder: whether it succeeded.
        std::function<bool(const std::string& source, const QString& folder)> run;
        std::vector<Range> ranges; // what the outputs hold together, in the order of their names
        int files;
    };
    const Case cases[] = {
        {"the easy cutter's segment",
         [](const std::string& s, const QString& folder) {
             return ran(SegmentExportPlan::separateSteps(QString::fromStdString(s), {{0.5f, 2.0f}}, folder));
         },
         {{0.5, 2.0}},
         1},
        {"the easy cutter's merged segments",
         [](const std::string& s, const QString& folder) {
             return ran(SegmentExportPlan::mergeSteps(QString::fromStdString(s), {{0.2f, 0.8f}, {1.6f, 2.4f}}, folder,
                                                      1.0, QStringLiteral("merged")));
         },
         {{0.2, 0.8}, {1.6, 2.4}},
         1},
        {"the splitter's two equal parts",
         [seconds](const std::string& s, const QString& folder) {
             const QString path = QString::fromStdString(s);
             JobRunner runner(EngineJobFactory::shared());
             SplitExport::PieceChain chain({path, QFileInfo(path).fileName(), qint64(std::llround(seconds * 1e6))},
                                           SplitPlan::pieces({0.5f, 1.0f}, seconds), folder, runner);
             return ran(runner, {chain.firstStep()});
         },
         {{0, 0}},
         2},
        {"the batch cutter's range",
         [](const std::string& s, const QString& folder) {
             const std::shared_ptr<SimpleData> file = probed(s);
             file->setCutTimeRange_start(1'000'000);
             file->setCutTimeRange_stop(2'000'000);
             return ran({BatchCutPlan::jobStep(*file, folder)});
         },
         {{1.0, 2.0}},
         1},
        {"the joiner's whole file twice",
         [](const std::string& s, const QString& folder) {
             const JoinPlan plan = JoinPlan::make({probed(s), probed(s)},
                                                  OutputSelection(OutputSelection::Family::Joiner), {}, QString());
             EXPECT_TRUE(plan.copy);
             return ran({plan.jobStep(folder, QStringLiteral("joined"))});
         },
         {{0, 0}, {0, 0}},
         1},
        {"the editor's kept range",
         [](const std::string& s, const QString& folder) { return editorExported(s, folder, 1.0, 2.0, false); },
         {{1.0, 2.0}},
         1},
        {"the editor's removed range",
         [](const std::string& s, const QString& folder) { return editorExported(s, folder, 1.0, 2.0, true); },
         {{0, 1.0}, {2.0, 0}},
         1},
        {"the editor's removed range with an edit",
         [](const std::string& s, const QString& folder) { return editorExported(s, folder, 1.0, 2.0, true, true); },
         {{0, 1.0}, {2.0, 0}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        const QString folder = QString::fromStdString(MediaFixtures::freshDir("video-cd"));
        EXPECT_TRUE(c.run(source, folder));
        QStringList names = QDir(folder).entryList(QDir::Files);
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        EXPECT_EQ(names.size(), c.files) << names.join(QLatin1Char(' ')).toStdString();
        std::vector<int> held;
        for (const QString& name : names) {
            const std::string path = (folder + QLatin1Char('/') + name).toStdString();
            EXPECT_TRUE(name.endsWith(QStringLiteral(".mpg"))) << path;
            const FfprobeResult out = ffprobe(path);
            EXPECT_EQ(out.formatName, "mpeg") << path;
            ASSERT_NE(out.firstVideo(), nullptr) << path;
            EXPECT_EQ(out.firstVideo()->codecName, "mpeg1video") << path;
            ASSERT_NE(out.firstAudio(), nullptr) << path;
            EXPECT_EQ(out.firstAudio()->codecName, "mp2") << path;
            const std::vector<int> numbers = PictureNumbers::read(path);
            held.insert(held.end(), numbers.begin(), numbers.end());
        }
        EXPECT_EQ(held, NumberedClips::picturesOfRanges(source, c.ranges)) << PictureNumbers::describe(held);
    }
}
