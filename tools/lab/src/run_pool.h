#pragma once
// Spreads the lab's runs over worker processes. The game keeps its state in process-wide
// singletons and runs one scene per process, so each worker is a forked process with its own
// session; the jobs and their results live in memory shared with the parent, which shows the
// progress. A worker that dies (a crash in the game) is reported with the run it was playing,
// and a new worker carries on with the remaining runs.
//
// A worker plays its runs one after another in one process; `isolated` forks every run from the
// same set-up state instead, so that a crash ends only that run. Either way the same level and
// seed give the same run.

#include <functional>
#include <string>
#include <vector>

#include "level_run.h"

namespace lab {

struct Job {
    int level = 0;
    int seed = 0;
    int player = 0;  // index in playerModels()
};

struct Crash {
    Job job;
    std::string why;  // "signal 11", "exit 3"
};

struct PoolOptions {
    int workers = 1;
    std::string assetRoot;
    bool progress = true;  // a progress line on standard error
    // Each run in its own forked process: independent of what ran before, slower.
    bool isolated = false;
};

// Plays every job; results[i] belongs to jobs[i] (fault 3 when its worker crashed on it).
std::vector<RunResult> runAll(const std::vector<Job>& jobs, const PoolOptions& options,
                              std::vector<Crash>& crashes);

}  // namespace lab
