// The job runner's timing cases, with an engine stand-in whose worker can be made slow to return after a stop.
// The runner's behaviour with the real engine on generated clips is in EngineJobRunnerTest.cpp.
#include "JobRunner.h"
#include "FakeMediaJob.h"

#include "Dispatch.h"
#include "support/MediaFixtures.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Builds a step that reads /in/<base>.mp4 and writes <folder>/<base>.mp4; the test of independent
// steps expects the made job's outputPath to be the folder, base name and extension joined in that
// way. Every other field of the step keeps its default, so configure, completed and independent
// are unset unless a test sets them.
JobStep conversionStep(const QString& folder, const QString& base) {
    JobStep step;
    step.inputPath = QStringLiteral("/in/%1.mp4").arg(base);
    step.output.folder = folder;
    step.output.baseName = base;
    step.output.extension = QStringLiteral("mp4");
    return step;
}

// Collects what the runner reports. finishes counts calls of the finish block and success keeps
// the last call's value, so tests check finishes == 1 before reading success. failures gathers
// every code given to failed, and idles counts becameIdle calls.
struct Outcome {
    int finishes = 0;
    bool success = false;
    QList<int> failures;
    int idles = 0;
};

// Both lambdas capture outcome by reference, so outcome must outlive the runner's callbacks. In
// the destruction tests it is declared before the scoped runner for that reason.
void watch(JobRunner& runner, Outcome& outcome) {
    runner.failed = [&outcome](int code) { outcome.failures << code; };
    runner.becameIdle = [&outcome] { ++outcome.idles; };
}

// Captures outcome by reference, like watch, so the block must not be called after outcome is
// gone.
JobRunner::FinishBlock recordFinish(Outcome& outcome) {
    return [&outcome](bool success) {
        ++outcome.finishes;
        outcome.success = success;
    };
}

} // namespace

// The worker works for 5 s and is held after the stop. The checks then show that a cancelled
// runner is no longer running but stays busy until its worker returns. It refuses a new run, holds
// back the finish block and keeps the handle open during that window.
TEST(JobRunnerTiming, StaysBusyUntilACancelledWorkerHasReturned) {
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("runner-linger"));
    FakeJobFactory factory;
    factory.script.workMs = 5000;
    factory.script.lingerAfterStopMs = 400;
    factory.script.stoppedResult = -1; // an engine that reports a stopped job as a failure
    JobRunner runner(factory);
    Outcome outcome;
    watch(runner, outcome);

    ASSERT_TRUE(runner.run({conversionStep(folder, "a"), conversionStep(folder, "b")}, recordFinish(outcome)));
    auto first = factory.made.at(0);
    ASSERT_TRUE(Dispatch::runUntil([&] { return first->started.load(); }, 2000));
    // Holding the worker past the stop makes the checks at 160-164 see the busy window for
    // certain, rather than racing against the 400 ms linger.
    first->holdAfterStop = true;
    runner.cancel();

    EXPECT_FALSE(runner.isRunning());
    EXPECT_TRUE(runner.isBusy());
    EXPECT_FALSE(runner.run({conversionStep(folder, "c")}, recordFinish(outcome))) << "a new run while busy";
    EXPECT_EQ(outcome.finishes, 0);
    EXPECT_EQ(first->closeCount, 0) << "the handle stays open while its worker runs";
    // Once released, the worker returns and the finish is delivered while Dispatch::runUntil pumps
    // events. That finish is false, and the -1 stopped result raises no failure alert.
    first->holdAfterStop = false;

    ASSERT_TRUE(Dispatch::runUntil([&] { return outcome.finishes > 0; }, 3000));
    EXPECT_TRUE(first->returned);
    EXPECT_EQ(outcome.finishes, 1);
    EXPECT_FALSE(outcome.success);
    EXPECT_TRUE(outcome.failures.isEmpty()) << "a user's cancel is no error";
    EXPECT_EQ(outcome.idles, 1);
    EXPECT_EQ(first->closeCount, 1);
    EXPECT_EQ(factory.made.size(), 1u) << "no further step after a cancel";
    EXPECT_FALSE(runner.isBusy());
}

// A cancelled run's late work must not touch the next run: the first job's close must not close
// the second job, and currentJob must be the second job.
TEST(JobRunnerTiming, ALateCompletionClosesOnlyItsOwnJob) {
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("runner-late"));
    FakeJobFactory factory;
    factory.script.workMs = 5000;
    factory.script.lingerAfterStopMs = 200;
    JobRunner runner(factory);
    Outcome outcome;
    watch(runner, outcome);

    ASSERT_TRUE(runner.run({conversionStep(folder, "a")}, recordFinish(outcome)));
    auto first = factory.made.at(0);
    ASSERT_TRUE(Dispatch::runUntil([&] { return first->started.load(); }, 2000));
    runner.cancel();
    ASSERT_TRUE(Dispatch::runUntil([&] { return !runner.isBusy(); }, 3000));

    // The next run's job is left alone by everything that belonged to the first one.
    factory.script.lingerAfterStopMs = 0;
    ASSERT_TRUE(runner.run({conversionStep(folder, "b")}, recordFinish(outcome)));
    auto second = factory.made.at(1);
    ASSERT_TRUE(Dispatch::runUntil([&] { return second->started.load(); }, 2000));
    // The condition is never true, so this always runs events for the full 300 ms and its result
    // is ignored. It gives anything still queued from the first job time to arrive before the
    // close counts are read.
    Dispatch::runUntil([] { return false; }, 300);
    EXPECT_EQ(first->closeCount, 1);
    EXPECT_EQ(second->closeCount, 0);
    EXPECT_EQ(runner.currentJob(), second.get());
    runner.cancel();
    ASSERT_TRUE(Dispatch::runUntil([&] { return !runner.isBusy(); }, 3000));
    EXPECT_EQ(second->closeCount, 1);
    EXPECT_EQ(outcome.finishes, 2);
}

// Destroying the runner stops its job. The worker's later return still closes the handle exactly
// once, but it calls neither the finish block nor failed.
TEST(JobRunnerTiming, ARunnerDestroyedWhileItsWorkerRunsStopsTheJobAndItsCompletionClosesIt) {
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("runner-gone"));
    FakeJobFactory factory;
    factory.script.workMs = 5000;
    factory.script.lingerAfterStopMs = 100;
    Outcome outcome;
    // Held outside the runner's scope so that closeCount can still be read after the runner is
    // destroyed.
    std::shared_ptr<FakeMediaJob> job;
    {
        JobRunner runner(factory);
        watch(runner, outcome);
        ASSERT_TRUE(runner.run({conversionStep(folder, "a")}, recordFinish(outcome)));
        job = factory.made.at(0);
        ASSERT_TRUE(Dispatch::runUntil([&] { return job->started.load(); }, 2000));
    }
    ASSERT_TRUE(Dispatch::runUntil([&] { return job->closeCount.load() == 1; }, 3000));
    EXPECT_EQ(outcome.finishes, 0);
    EXPECT_TRUE(outcome.failures.isEmpty());
}

// With no handle the run ends inside run(): the finish is checked straight after the call, without
// pumping events. It is false, raises no alert and leaves the runner idle.
TEST(JobRunnerTiming, NoHandleEndsTheRunWithoutAnAlert) {
    FakeJobFactory factory;
    factory.giveNoHandle = true;
    JobRunner runner(factory);
    Outcome outcome;
    watch(runner, outcome);
    ASSERT_TRUE(runner.run({conversionStep(QDir::tempPath(), "a")}, recordFinish(outcome)));
    EXPECT_EQ(outcome.finishes, 1);
    EXPECT_FALSE(outcome.success);
    EXPECT_TRUE(outcome.failures.isEmpty());
    EXPECT_FALSE(runner.isBusy());
}

TEST(JobRunnerTiming, ReportsEachStepsProgressWhileItWorks) {
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("runner-progress"));
    FakeJobFactory factory;
    factory.script.workMs = 700;
    JobRunner runner(factory);
    Outcome outcome;
    watch(runner, outcome);
    QList<QPair<int, double>> polls;
    runner.progressChanged = [&](int step, double percent) { polls << qMakePair(step, percent); };

    // Two steps of 700 ms each. The polls must begin on step 0 and end on step 1.
    ASSERT_TRUE(runner.run({conversionStep(folder, "a"), conversionStep(folder, "b")}, recordFinish(outcome)));
    ASSERT_TRUE(Dispatch::runUntil([&] { return outcome.finishes > 0; }, 5000));
    EXPECT_TRUE(outcome.success);
    ASSERT_GE(polls.size(), 4) << "a poll every 0.2 s over two jobs of 0.7 s";
    EXPECT_EQ(polls.first().first, 0);
    EXPECT_EQ(polls.last().first, 1);
    // Only neighbours within the same step are compared, because the percent may drop back when
    // the poll moves from step 0 to step 1.
    for (int i = 1; i < polls.size(); ++i) {
        if (polls[i].first == polls[i - 1].first) {
            EXPECT_GE(polls[i].second, polls[i - 1].second);
        }
    }
}

TEST(JobRunnerTiming, AStepsCompletionCanAddStepsToTheRun) {
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("runner-append"));
    FakeJobFactory factory;
    factory.script.workMs = 20;
    JobRunner runner(factory);
    Outcome outcome;
    watch(runner, outcome);
    int completions = 0;
    // A std::function lets the lambda call itself. Inner completions capture it by reference,
    // which works because it lives until the test ends.
    std::function<JobStep(int)> chained = [&](int index) {
        JobStep step = conversionStep(folder, QStringLiteral("piece%1").arg(index));
        // index is captured by value because the outer call has returned by the time the
        // completion runs. Pieces 0 and 1 each append the next piece and piece 2 appends none,
        // which gives 3 completions and 3 outputs.
        step.completed = [&, index](MediaJob& job) {
            EXPECT_NE(job.handle(), nullptr) << "read before the handle is closed";
            ++completions;
            if (index < 2)
                runner.appendStep(chained(index + 1));
            // Returning 1 lets the run go on; the run still ends in success.
            return 1;
        };
        return step;
    };
    ASSERT_TRUE(runner.run({chained(0)}, recordFinish(outcome)));
    ASSERT_TRUE(Dispatch::runUntil([&] { return outcome.finishes > 0; }, 5000));
    EXPECT_TRUE(outcome.success);
    EXPECT_EQ(outcome.finishes, 1);
    EXPECT_EQ(completions, 3);
    EXPECT_EQ(runner.outputs().size(), 3);
    // The run has ended, so appendStep must neither start anything nor make the runner busy.
    runner.appendStep(chained(5)); // no run: ignored
    EXPECT_FALSE(runner.isBusy());
}

// A completion that returns -7 ends the run. failed is reported once with -7, the finish is called
// once with false, and step b is never made.
TEST(JobRunnerTiming, AFailingCompletionFailsTheRunOnce) {
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("runner-completion-fails"));
    FakeJobFactory factory;
    factory.script.workMs = 20;
    JobRunner runner(factory);
    Outcome outcome;
    watch(runner, outcome);
    JobStep first = conversionStep(folder, "a");
    first.completed = [](MediaJob&) { return -7; };
    ASSERT_TRUE(runner.run({first, conversionStep(folder, "b")}, recordFinish(outcome)));
    // Waits for both the finish and the runner going idle, so the counts below are read only after
    // the run has fully ended.
    ASSERT_TRUE(Dispatch::runUntil([&] { return outcome.finishes > 0 && !runner.isBusy(); }, 5000));
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.finishes, 1);
    EXPECT_EQ(outcome.failures, QList<int>{-7});
    EXPECT_EQ(factory.made.size(), 1u) << "no step after the failure";
}

// Steps 1 and 2 fail in configure. When the steps are independent, each failure goes to stepFailed
// with its zero-based index and the remaining steps still run. When they are dependent, the first
// failure ends the run through failed and only two jobs are made.
TEST(JobRunnerTiming, AFailingIndependentStepIsReportedAndTheRunGoesOn) {
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("runner-independent"));
    for (const bool independent : {true, false}) {
        SCOPED_TRACE(independent ? "independent" : "dependent");
        FakeJobFactory factory;
        factory.script.workMs = 20;
        JobRunner runner(factory);
        Outcome outcome;
        watch(runner, outcome);
        QList<QPair<int, int>> reported;
        runner.stepFailed = [&](int step, int code) { reported << qMakePair(step, code); };

        std::vector<JobStep> steps = {conversionStep(folder, "a"), conversionStep(folder, "b"),
                                      conversionStep(folder, "c"), conversionStep(folder, "d")};
        steps[1].configure = [](MediaJob&) { return -22; };
        // A configure that returns 0 also counts as a failure: the reported list expects {2, 0}.
        steps[2].configure = [](MediaJob&) { return 0; };
        for (JobStep& step : steps)
            step.independent = independent;
        ASSERT_TRUE(runner.run(std::move(steps), recordFinish(outcome)));
        ASSERT_TRUE(Dispatch::runUntil([&] { return outcome.finishes > 0; }, 5000));
        EXPECT_EQ(outcome.finishes, 1);
        EXPECT_FALSE(outcome.success);
        if (independent) {
            EXPECT_TRUE(outcome.failures.isEmpty()) << "no run-ending alert";
            EXPECT_EQ(reported, (QList<QPair<int, int>>{{1, -22}, {2, 0}}));
            ASSERT_EQ(runner.failedSteps().size(), 2u);
            EXPECT_EQ(runner.failedSteps()[1].step, 2);
            ASSERT_EQ(factory.made.size(), 4u) << "the steps after the failures still ran";
            EXPECT_EQ(factory.made[3]->outputPath, folder + "/d.mp4");
            for (const auto& job : factory.made)
                EXPECT_EQ(job->closeCount, 1);
        } else {
            EXPECT_EQ(outcome.failures, QList<int>{-22});
            EXPECT_TRUE(reported.isEmpty());
            EXPECT_EQ(factory.made.size(), 2u);
        }
        EXPECT_EQ(outcome.idles, 1);
        EXPECT_FALSE(runner.isBusy());
    }
}

// While set-up is held, the main thread's events still run. Whether the run is then cancelled or
// the runner destroyed, the job is closed once, is never started and is never set up on the main
// thread. Only a cancel calls the finish block.
TEST(JobRunnerTiming, TheSetUpRunsOffTheMainThreadAndAJobCancelledOrLeftThereNeverStarts) {
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("runner-set-up"));
    enum class Leave { Cancel, DestroyRunner };
    for (const Leave leave : {Leave::Cancel, Leave::DestroyRunner}) {
        SCOPED_TRACE(leave == Leave::Cancel ? "cancelled" : "runner destroyed");
        FakeJobFactory factory;
        factory.holdSetUp = true; // a probe that takes as long as the test wants
        Outcome outcome;
        std::shared_ptr<FakeMediaJob> first;
        {
            JobRunner runner(factory);
            watch(runner, outcome);
            ASSERT_TRUE(runner.run({conversionStep(folder, "a"), conversionStep(folder, "b")}, recordFinish(outcome)));
            first = factory.made.at(0);
            ASSERT_TRUE(Dispatch::runUntil([&] { return first->inSetUp.load(); }, 5000))
                << "the main thread's events run while the job is being set up";
            EXPECT_TRUE(runner.isBusy());
            if (leave == Leave::Cancel) {
                runner.cancel();
                // Released after the cancel so that the set-up can return and the runner can
                // become idle. When the runner is destroyed instead, the release happens at 373,
                // after the runner is gone.
                factory.holdSetUp = false;
                ASSERT_TRUE(Dispatch::runUntil([&] { return !runner.isBusy(); }, 5000));
            }
        }
        factory.holdSetUp = false;
        ASSERT_TRUE(Dispatch::runUntil([&] { return first->closeCount.load() == 1; }, 5000));
        EXPECT_FALSE(first->setUpOnMainThread.load());
        EXPECT_FALSE(first->started.load()) << "left before it started: the engine never starts it";
        EXPECT_EQ(factory.made.size(), 1u) << "no further step";
        EXPECT_EQ(outcome.finishes, leave == Leave::Cancel ? 1 : 0);
        EXPECT_FALSE(outcome.success);
        EXPECT_TRUE(outcome.failures.isEmpty()) << "leaving is no error";
    }
}
