// brisk-lab: plays levels through the real game as an expert bot and as people (player models)
// and reports how hard they are.
//   brisk-lab [--levels 1-270|3,5,9] [--player expert,average,newcomer] [--runs 100] [--seed 1]
//             [--jobs N] [--assets DIR] [--out PREFIX] [--runs-csv FILE] [--isolated]
// --isolated plays each run in a process of its own, forked from one set-up state (a crash ends
// only that run; slower).
// Writes PREFIX.csv (per model and level) and PREFIX.svg (each model's win and three-star rate
// over the levels), prints a summary per model and 30 levels and per goal kind, and lists any run
// on which the game crashed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "lab_report.h"
#include "run_pool.h"

namespace {

int usage() {
    std::fprintf(
        stderr,
        "usage: brisk-lab [--levels 1-270|3,5,9] [--player expert,average,newcomer] [--runs N]\n"
        "                 [--seed S] [--jobs N] [--assets DIR] [--out PREFIX] [--runs-csv FILE]\n"
        "                 [--isolated] [--progress]\n");
    return 2;
}

// "1-270", "4", "3,5,9-12"; empty on a bad list.
std::vector<int> parseLevels(const std::string& text) {
    std::vector<int> out;
    size_t i = 0;
    while (i <= text.size()) {
        size_t comma = text.find(',', i);
        std::string part =
            text.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
        int a = 0, b = 0;
        if (std::sscanf(part.c_str(), "%d-%d", &a, &b) == 2 && a >= 1 && b >= a) {
            for (int n = a; n <= b; ++n) out.push_back(n);
        } else if (std::sscanf(part.c_str(), "%d", &a) == 1 && a >= 1) {
            out.push_back(a);
        } else {
            return {};
        }
        if (comma == std::string::npos) break;
        i = comma + 1;
    }
    return out;
}

// "average", "expert,newcomer"; empty on an unknown name.
std::vector<int> parsePlayers(const std::string& text) {
    std::vector<int> out;
    size_t i = 0;
    for (;;) {
        size_t comma = text.find(',', i);
        int p = lab::playerIndex(
            text.substr(i, comma == std::string::npos ? std::string::npos : comma - i));
        if (p < 0) return {};
        out.push_back(p);
        if (comma == std::string::npos) return out;
        i = comma + 1;
    }
}

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) std::fprintf(stderr, "brisk-lab: cannot write %s\n", path.c_str());
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> levels = parseLevels("1-270");
    std::vector<int> players = {lab::playerIndex("expert")};
    int runs = 100, seed = 1;
    lab::PoolOptions options;
    options.workers = int(std::max(1u, std::thread::hardware_concurrency()));
    options.assetRoot = BRISK_RUNTIME_DIR;
    if (const char* env = std::getenv("BRISK_ASSETS")) options.assetRoot = env;
    options.progress = isatty(2);
    std::string out = "lab-report", runsCsv;
    for (int i = 1; i < argc; ++i) {
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (std::strcmp(argv[i], "--levels") == 0 && (v = value())) {
            levels = parseLevels(v);
            if (levels.empty()) return usage();
        } else if (std::strcmp(argv[i], "--player") == 0 && (v = value())) {
            players = parsePlayers(v);
            if (players.empty()) {
                std::fprintf(stderr, "brisk-lab: player models are expert, average, newcomer\n");
                return usage();
            }
        } else if (std::strcmp(argv[i], "--runs") == 0 && (v = value())) {
            runs = std::atoi(v);
        } else if (std::strcmp(argv[i], "--seed") == 0 && (v = value())) {
            seed = std::atoi(v);
        } else if (std::strcmp(argv[i], "--jobs") == 0 && (v = value())) {
            options.workers = std::atoi(v);
        } else if (std::strcmp(argv[i], "--assets") == 0 && (v = value())) {
            options.assetRoot = v;
        } else if (std::strcmp(argv[i], "--out") == 0 && (v = value())) {
            out = v;
        } else if (std::strcmp(argv[i], "--runs-csv") == 0 && (v = value())) {
            runsCsv = v;
        } else if (std::strcmp(argv[i], "--isolated") == 0) {
            options.isolated = true;
        } else if (std::strcmp(argv[i], "--progress") == 0) {
            options.progress = true;
        } else {
            return usage();
        }
    }
    if (runs < 1 || options.workers < 1) return usage();

    // Seeds run fastest-changing, so the runs of one level spread over the workers.
    std::vector<lab::Job> jobs;
    for (int player : players)
        for (int level : levels)
            for (int r = 0; r < runs; ++r) jobs.push_back({level, seed + r, player});
    std::vector<lab::Crash> crashes;
    std::vector<lab::RunResult> results = lab::runAll(jobs, options, crashes);

    std::vector<lab::LevelStats> stats = lab::summarise(results);
    bool ok = writeText(out + ".csv", lab::statsCsv(stats)) &&
              writeText(out + ".svg", lab::plotSvg(stats));
    if (!runsCsv.empty()) ok &= writeText(runsCsv, lab::runsCsv(results));
    std::fputs(lab::rangeSummary(stats, 30).c_str(), stdout);
    std::fputs(lab::kindSummary(stats).c_str(), stdout);
    int faults = 0;
    for (const lab::RunResult& r : results) {
        if (r.fault == 1)
            std::printf("level %d seed %d: the level did not open\n", r.level, r.seed);
        if (r.fault == 2)
            std::printf("level %d seed %d: the level stopped taking input without ending (%s)\n",
                        r.level, r.seed, r.why);
        faults += r.fault != 0;
    }
    for (const lab::Crash& c : crashes)
        std::printf("level %d seed %d: the game crashed (%s)\n", c.job.level, c.job.seed,
                    c.why.c_str());
    std::printf("wrote %s.csv and %s.svg (%zu runs, %d faults)\n", out.c_str(), out.c_str(),
                results.size(), faults);
    return ok && crashes.empty() ? 0 : 1;
}
