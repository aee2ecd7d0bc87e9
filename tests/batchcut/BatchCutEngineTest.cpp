// Batch cuts through the real engine on generated clips: every file's own range kept or cut out, the outputs named
// after their inputs without replacing anything, and a file that fails leaving the others to complete.
#include "BatchCutPlan.h"

#include "BatchClips.h"
#include "ClipIntake.h"
#include "EngineJobFactory.h"
#include "JobRunner.h"
#include "JoinnerCell.h"
#include "SimpleData.h"
#include "WindowShots.h"
#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/SoundLeadClip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Gathers what one run reports: the flag handed to the completion callback, the outputs and failed
// steps read from the runner afterwards, the step numbers passed to stepFailed and any codes
// passed to failed for the run as a whole.
struct Batch {
    bool success = false;
    QStringList outputs;
    std::vector<JobRunner::StepFailure> failures;
    QList<int> reportedSteps;
    QList<int> runFailures;
};

// Builds one JobStep per file in list order, so step i stands for files[i]. It runs them on the
// shared engine factory and waits up to 120 s before reading the results.
Batch runBatch(const QList<std::shared_ptr<SimpleData>>& files, const QString& folder) {
    JobRunner runner(EngineJobFactory::shared());
    Batch batch;
    // The lambdas capture batch and ended by reference. Both outlive the runner, which is
    // destroyed at return.
    runner.failed = [&](int code) { batch.runFailures << code; };
    // Only the step number is kept here. The code for each failure is read from failedSteps after
    // the run.
    runner.stepFailed = [&](int step, int) { batch.reportedSteps << step; };
    std::vector<JobStep> steps;
    for (const auto& f : files)
        steps.push_back(BatchCutPlan::jobStep(*f, folder));
    bool ended = false;
    // If run refuses the steps and never calls back, ended stays false and the wait below fails
    // only at its timeout.
    EXPECT_TRUE(runner.run(std::move(steps), [&](bool ok) {
        ended = true;
        batch.success = ok;
    }));
    // Waiting for both the callback and the runner no longer being busy means outputs and
    // failedSteps are read only once the run has fully stopped.
    EXPECT_TRUE(WindowShots::waitUntil([&] { return ended && !runner.isBusy(); }, 120000));
    batch.outputs = runner.outputs();
    batch.failures = runner.failedSteps();
    return batch;
}

// Probes one path at once through ClipIntake. A rejected path fails the expectation and yields an
// empty SimpleData, so the caller never dereferences nothing.
std::shared_ptr<SimpleData> probed(const std::string& path) {
    QList<std::shared_ptr<SimpleData>> added;
    QStringList rejected;
    ClipIntake::probeNow({QString::fromStdString(path)}, added, rejected);
    EXPECT_EQ(added.size(), 1) << path;
    return added.isEmpty() ? std::make_shared<SimpleData>() : added.first();
}

// Seconds become microseconds by truncation, e.g. 0.8 becomes 800000. The inverted flag goes to
// setIsTrimFanxuan, which these tests treat as cutting the range out rather than keeping it.
std::shared_ptr<SimpleData> withRange(std::shared_ptr<SimpleData> f, double start, double stop, bool inverted) {
    f->setCutTimeRange_start(qint64(start * 1e6));
    f->setCutTimeRange_stop(qint64(stop * 1e6));
    f->setIsTrimFanxuan(inverted);
    return f;
}

// A failed probe records a failure but still returns whatever duration the result holds.
double duration(const QString& path) {
    const FfprobeResult probe = ffprobe(path.toStdString());
    EXPECT_TRUE(probe.ok) << path.toStdString();
    return probe.duration;
}

} // namespace

TEST(BatchCutEngine, EachFileItsOwnRangeKeptOrInvertedNamedAfterItsInputWithoutReplacing) {
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("batch-three"));
    // An unrelated file already called like the first output stays as it is.
    {
        QFile existing(folder + "/alpha.mp4");
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("mine");
    }
    const QList<std::shared_ptr<SimpleData>> files = {
        withRange(probed(batchClip("alpha.mp4", 4)), 0.8, 2.4, false),
        withRange(probed(batchClip("beta.mkv", 3, "smptebars")), 1.0, 2.0, true),
        withRange(probed(batchClip("gamma.mp4", 3, "rgbtestsrc")), 0.0, 1.2, true),
    };
    struct Expected {
        QString name;
        double seconds;
    };
    // Worked lengths: alpha keeps 0.8–2.4 s, so 1.6 s. Beta (3 s) loses 1.0–2.0, leaving 2.0 s.
    // Gamma (3 s) loses 0–1.2, leaving 1.8 s. Alpha gets "(2)" because alpha.mp4 already exists in
    // the folder.
    const Expected expected[] = {{"alpha(2).mp4", 1.6}, {"beta.mkv", 2.0}, {"gamma.mp4", 1.8}};

    const Batch first = runBatch(files, folder);
    ASSERT_TRUE(first.success);
    EXPECT_TRUE(first.failures.empty());
    ASSERT_EQ(first.outputs.size(), 3);
    // Outputs are compared by index, so they must come back in step order.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(QFileInfo(first.outputs[i]).fileName(), expected[i].name);
        // Stream-copied parts end at the key frame nearest the asked time (every 0.2 s here).
        EXPECT_NEAR(duration(first.outputs[i]), expected[i].seconds, 0.25) << expected[i].name.toStdString();
        const FfprobeResult probe = ffprobe(first.outputs[i].toStdString());
        ASSERT_NE(probe.firstVideo(), nullptr);
        EXPECT_EQ(probe.firstVideo()->width, 160);
        EXPECT_EQ(probe.count("audio"), 1);
    }
    // A find result of 0 means the format name starts with "matroska", matching the .mkv input.
    EXPECT_EQ(ffprobe(first.outputs[1].toStdString()).formatName.find("matroska"), 0u) << "the input's container";
    {
        QFile existing(folder + "/alpha.mp4");
        ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
        EXPECT_EQ(existing.readAll(), "mine");
    }

    // The same batch again: every name gets the next free number, nothing is replaced.
    const Batch second = runBatch(files, folder);
    ASSERT_TRUE(second.success);
    QStringList names;
    for (const QString& out : second.outputs)
        names << QFileInfo(out).fileName();
    EXPECT_EQ(names, (QStringList{"alpha(3).mp4", "beta(2).mkv", "gamma(2).mp4"}));
    // Seven files: the pre-existing alpha.mp4, three from the first run and three from the second.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 7) << "no temporary file is left";
}

TEST(BatchCutEngine, ABadFileInTheMiddleIsReportedAndTheOthersComplete) {
    // The middle file was fine when it was added and is broken by the time the batch reaches it.
    const std::string good = batchClip("steady.mp4", 2);
    // The broken file is tried both with a kept range and with a removed one, so each way a range
    // is treated must fail only that file.
    for (const bool inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "inverted" : "kept");
        const QString folder = QString::fromStdString(MediaFixtures::freshDir("batch-bad"));
        const QString brokenPath = folder + "/in/broken.mp4";
        QDir().mkpath(folder + "/in");
        ASSERT_TRUE(QFile::copy(QString::fromStdString(good), brokenPath));
        // The file is probed while it is still a valid copy and only overwritten afterwards, so it
        // enters the batch with good data.
        const auto broken = withRange(probed(brokenPath.toStdString()), 0.5, 1.0, inverted);
        {
            QFile file(brokenPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("no longer a video");
        }
        const QList<std::shared_ptr<SimpleData>> files = {withRange(probed(good), 0.4, 1.6, false), broken,
                                                          withRange(probed(good), 0.4, 1.6, true)};
        const Batch batch = runBatch(files, folder + "/out");
        EXPECT_FALSE(batch.success) << "a failed file is no success";
        EXPECT_TRUE(batch.runFailures.isEmpty()) << "reported per file, not as the end of the run";
        ASSERT_EQ(batch.failures.size(), 1u);
        // Step 1 is the middle file, counted from 0.
        EXPECT_EQ(batch.failures[0].step, 1);
        EXPECT_LT(batch.failures[0].code, 0);
        EXPECT_EQ(batch.reportedSteps, QList<int>{1});
        const QStringList written = QDir(folder + "/out").entryList(QDir::Files, QDir::Name);
        // Both good inputs share the base name "steady", so the second gets "(2)". Nothing named
        // after broken.mp4 is written.
        EXPECT_EQ(written, (QStringList{"steady(2).mp4", "steady.mp4"})) << written.join(",").toStdString();
        EXPECT_NEAR(duration(folder + "/out/steady.mp4"), 1.2, 0.1);
        // 2 s minus the removed 0.4–1.6 s leaves 0.8 s. The wider tolerance allows for key-frame
        // cut points.
        EXPECT_NEAR(duration(folder + "/out/steady(2).mp4"), 0.8, 0.25);
    }
}

TEST(BatchCutEngine, AnInvertedRangeOverTheWholeFileFailsThatFileOnly) {
    const std::string clip = batchClip("whole.mp4", 2);
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("batch-whole"));
    // The first file removes the whole 2 s, so it has nothing to write. The second has start and
    // stop both 0, which means no range is set, so it is written whole.
    const Batch batch = runBatch({withRange(probed(clip), 0, 2.0, true), withRange(probed(clip), 0, 0, false)}, folder);
    EXPECT_FALSE(batch.success);
    ASSERT_EQ(batch.failures.size(), 1u);
    EXPECT_EQ(batch.failures[0].step, 0);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"whole.mp4"}) << "the second file, whole";
    EXPECT_NEAR(duration(folder + "/whole.mp4"), 2.0, 0.1);
}

// A file whose sound runs 0-3 s and its pictures 0.6-4.6 s: what a removed range leaves is written whole, the sound
// before the first picture with it, and the row's "Trimmed" says how long the file written is.
TEST(BatchCutEngine, ARemovedRangeOfAFileWhoseSoundLeadsLeavesWhatTheRowSays) {
    const std::string clip = SoundLeadClip::make();
    ASSERT_FALSE(clip.empty());
    const double length = ffprobe(clip).duration;
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("batch-sound-lead"));
    const auto file = withRange(probed(clip), 1.2, 2.93, true);
    // The row's label is computed before the run, from the range alone.
    const double label = JoinnerCell::trimmedSeconds(*file);
    const Batch batch = runBatch({file}, folder);
    ASSERT_TRUE(batch.success);
    ASSERT_EQ(batch.outputs.size(), 1);
    const double written = duration(batch.outputs[0]);
    // Expected: the probed length minus the 1.73 s removed.
    EXPECT_NEAR(written, length - (2.93 - 1.2), 0.05);
    EXPECT_NEAR(label, written, 0.05);
}
