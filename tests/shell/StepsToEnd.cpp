/*
 * Runs steps on a runner until the finish has come and the runner is idle, or the test fails on
 * the timeout. It returns whether run started, the success and the last failure code.
 */
#include "StepsToEnd.h"

#include "EngineJobFactory.h"
#include "WindowShots.h"

#include <gtest/gtest.h>

StepsOutcome runStepsToEnd(JobRunner& runner, std::vector<JobStep> steps, int timeoutMs) {
    StepsOutcome outcome;
    runner.failed = [&outcome](int code) { outcome.failedCode = code; };
    bool ended = false;
    outcome.started = runner.run(std::move(steps), [&](bool ok) {
        ended = true;
        outcome.success = ok;
    });
    if (outcome.started) {
        EXPECT_TRUE(WindowShots::waitUntil([&] { return ended && !runner.isBusy(); }, timeoutMs));
    }
    // Cleared because the lambda captures the local outcome, which ends when this function
    // returns.
    runner.failed = nullptr;
    return outcome;
}

StepsOutcome runStepsToEnd(std::vector<JobStep> steps, int timeoutMs) {
    JobRunner runner(EngineJobFactory::shared());
    return runStepsToEnd(runner, std::move(steps), timeoutMs);
}
