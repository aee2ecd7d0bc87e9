#pragma once

#include "JobRunner.h"

#include <vector>

// What a run of job steps came to.
struct StepsOutcome {
    bool started = false;
    bool success = false;
    int failedCode = 0; // the code the runner reported a failure with, 0 for none
};

// Runs `steps` on `runner` to their end, as a window's road does, waiting for the end (a test fails when it does not
// come within `timeoutMs`).
StepsOutcome runStepsToEnd(JobRunner& runner, std::vector<JobStep> steps, int timeoutMs = 120000);

// The same on a runner of the engine's own jobs.
StepsOutcome runStepsToEnd(std::vector<JobStep> steps, int timeoutMs = 120000);
