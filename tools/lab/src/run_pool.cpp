/*
 * Forks worker processes that take job indexes from a shared counter and write each result into
 * shared memory at the job's own index. runAll() maps and fills that memory before the first fork,
 * so the children inherit it; then it reaps the workers, replaces one that crashed while jobs
 * remain, and copies the results out. A worker keeps the index of its job in its current slot
 * while it plays, which tells the parent what a dead worker was doing. In isolated mode the worker
 * outlives a crash of its child and leaves the cause in signals instead.
 */
#include "run_pool.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace lab {
namespace {

constexpr int kNoJob = -1;

// The memory the parent and its workers share.
struct Shared {
    // The next job index to hand out. It ends up past the job count, since a worker also advances
    // it when it finds nothing left.
    std::atomic<int> next;
    std::atomic<int> done;
    std::atomic<int> current[256];  // the job each worker slot is playing
};

RunResult playJob(LabSession& session, const Job& job) {
    return session.play(job.level, job.seed, playerModels()[size_t(job.player)]);
}

template <class T>
T* sharedArray(size_t n) {
    // No constructor runs on this memory, so runAll() writes the starting values before it forks.
    void* p =
        mmap(nullptr, sizeof(T) * n, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<T*>(p);
}

// A worker sets up its session once and plays run after run. Isolated, it plays each run in a
// child forked from that state, so every run starts from the same process state whatever ran
// before it and a crash ends only that run; it costs about four times the time.
[[noreturn]] void workerMain(int slot, const std::vector<Job>& jobs, Shared* shared,
                             RunResult* results, int* signals, const PoolOptions& options) {
    {
        // The inner block destroys the session before the _exit() below, which would skip its
        // destructor.
        LabSession session(options.assetRoot);
        for (;;) {
            // fetch_add gives an index to one worker only, so no two workers write the same
            // results entry and no lock is needed.
            int i = shared->next.fetch_add(1);
            if (i >= int(jobs.size())) break;
            shared->current[slot].store(i);
            if (!options.isolated) {
                results[i] = playJob(session, jobs[size_t(i)]);
                shared->current[slot].store(kNoJob);
                shared->done.fetch_add(1);
                continue;
            }
            // Text still buffered at the fork would be printed by both processes.
            std::fflush(nullptr);
            pid_t pid = fork();
            if (pid == 0) {
                results[i] = playJob(session, jobs[size_t(i)]);
                std::fflush(nullptr);
                _exit(0);
            }
            int status = 0;
            if (pid < 0 || waitpid(pid, &status, 0) != pid) {
                signals[i] = -1;
            } else if (WIFSIGNALED(status)) {
                signals[i] = WTERMSIG(status);
            } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                // Exit codes are stored negative and shifted by one, apart from signal numbers and
                // from 0, which stands for no failure: exit 3 becomes -4.
                signals[i] = -WEXITSTATUS(status) - 1;
            }
            shared->current[slot].store(kNoJob);
            shared->done.fetch_add(1);
        }
    }
    std::fflush(nullptr);
    _exit(0);
}

}  // namespace

std::vector<RunResult> runAll(const std::vector<Job>& jobs, const PoolOptions& options,
                              std::vector<Crash>& crashes) {
    std::vector<RunResult> out(jobs.size());
    // mmap refuses a length of zero, so an empty list must not reach the mappings.
    if (jobs.empty()) return out;
    Shared* shared = sharedArray<Shared>(1);
    RunResult* results = sharedArray<RunResult>(jobs.size());
    int* signals = sharedArray<int>(jobs.size());
    if (!shared || !results || !signals) {
        std::fprintf(stderr, "brisk-lab: cannot map shared memory\n");
        return out;
    }
    shared->next.store(0);
    shared->done.store(0);
    // At least one worker, and no more than Shared::current has slots: 0 becomes 1, 1000 becomes
    // 256.
    const int workers = std::max(1, std::min(options.workers, 256));
    for (int w = 0; w < workers; ++w) shared->current[w].store(kNoJob);
    for (size_t i = 0; i < jobs.size(); ++i) {
        results[i] = RunResult{};
        results[i].level = jobs[i].level;
        results[i].seed = jobs[i].seed;
        results[i].player = jobs[i].player;
        results[i].fault = 3;  // until a worker finishes it
        signals[i] = 0;
    }
    std::fflush(nullptr);
    std::vector<pid_t> pids(size_t(workers), -1);
    auto spawn = [&](int slot) {
        pid_t pid = fork();
        if (pid == 0) workerMain(slot, jobs, shared, results, signals, options);
        pids[size_t(slot)] = pid;
    };
    for (int w = 0; w < workers; ++w) spawn(w);

    auto start = std::chrono::steady_clock::now();
    int running = workers;
    while (running > 0) {
        int status = 0;
        pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid > 0) {
            int slot = 0;
            while (slot < workers && pids[size_t(slot)] != pid) ++slot;
            if (slot == workers) continue;
            pids[size_t(slot)] = -1;
            --running;
            bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            // Still holds an index if the worker died during a job; kNoJob if it died between jobs
            // or ended normally.
            int job = shared->current[slot].exchange(kNoJob);
            if (!clean) {
                Crash c;
                if (job != kNoJob) c.job = jobs[size_t(job)];
                c.why = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                            : "exit " + std::to_string(WEXITSTATUS(status));
                crashes.push_back(c);
                if (job != kNoJob) shared->done.fetch_add(1);
                // A replacement is needed only while unclaimed jobs remain. The crashed job was
                // already claimed, so it is not tried again and keeps fault 3.
                if (shared->next.load() < int(jobs.size())) {
                    spawn(slot);
                    ++running;
                }
            }
            continue;
        }
        if (options.progress) {
            double secs =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            int done = shared->done.load();
            std::fprintf(stderr, "\rbrisk-lab: %d/%zu runs (%d%%), %.0f s, %d workers", done,
                         jobs.size(), int(100.0 * done / double(jobs.size())), secs, running);
            std::fflush(stderr);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (options.progress) {
        double secs =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::fprintf(stderr, "\rbrisk-lab: %zu/%zu runs (100%%), %.1f s, %d workers\n", jobs.size(),
                     jobs.size(), secs, workers);
    }
    // A plain byte copy: RunResult must stay trivially copyable, with no pointers into a worker's
    // own heap.
    std::memcpy(static_cast<void*>(out.data()), results, sizeof(RunResult) * jobs.size());
    for (size_t i = 0; i < jobs.size(); ++i) {
        // Failures of isolated runs are added in job order; 11 reads "signal 11" and -4 reads
        // "exit 3".
        if (!signals[i]) continue;
        crashes.push_back({jobs[i], signals[i] > 0 ? "signal " + std::to_string(signals[i])
                                                   : "exit " + std::to_string(-signals[i] - 1)});
    }
    munmap(signals, sizeof(int) * jobs.size());
    munmap(results, sizeof(RunResult) * jobs.size());
    munmap(shared, sizeof(Shared));
    return out;
}

}  // namespace lab
