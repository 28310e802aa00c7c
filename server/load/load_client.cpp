// brisk-service-load: a bounded load on the web service from a second process on loopback.
//   brisk-service-load --port N --path TARGET [--clients C] [--seconds S] [--pid PID] [--expect
//   BODY]
// C clients, each on its own keep-alive connection, send GET TARGET back to back for S seconds;
// "{n}" in TARGET becomes a number of the request's own, 13 characters (a device that redeems a
// code once).
// Prints requests per second, latency percentiles, the answers that were not a 200 (or not
// BODY when given) and, with --pid, the service's resident memory before and after.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

long residentKb(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

int usage() {
    std::fprintf(stderr,
                 "usage: brisk-service-load --port N --path TARGET [--clients C] [--seconds S] "
                 "[--pid PID] [--expect BODY]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0, clients = 8, pid = 0;
    double seconds = 5;
    std::string path, expect;
    bool expecting = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string k = argv[i], v = argv[i + 1];
        if (k == "--port")
            port = std::atoi(v.c_str());
        else if (k == "--path")
            path = v;
        else if (k == "--clients")
            clients = std::atoi(v.c_str());
        else if (k == "--seconds")
            seconds = std::atof(v.c_str());
        else if (k == "--pid")
            pid = std::atoi(v.c_str());
        else if (k == "--expect")
            expect = v, expecting = true;
        else
            return usage();
    }
    if (argc % 2 == 0 || port <= 0 || path.empty() || clients < 1 || clients > 256 ||
        !(seconds > 0 && seconds <= 600))
        return usage();

    long rssBefore = pid ? residentKb(pid) : -1;
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(seconds));
    std::mutex m;
    std::vector<double> latencies;  // microseconds
    std::atomic<long> errors{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);  // as curl, the game's client, does
            client.set_read_timeout(5, 0);
            std::vector<double> mine;
            size_t slot = path.find("{n}");
            for (long n = 0; Clock::now() < end; ++n) {
                std::string target = path;
                if (slot != std::string::npos) {
                    char number[32];
                    std::snprintf(number, sizeof number, "%03dx%09ld", c, n);
                    target.replace(slot, 3, number);
                }
                auto t0 = Clock::now();
                auto res = client.Get(target);
                auto t1 = Clock::now();
                if (!res || res->status != 200 || (expecting && res->body != expect)) ++errors;
                mine.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            }
            std::lock_guard lock(m);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    }
    for (auto& t : threads) t.join();
    long rssAfter = pid ? residentKb(pid) : -1;

    std::sort(latencies.begin(), latencies.end());
    auto pct = [&](double p) {
        return latencies.empty()
                   ? 0.0
                   : latencies[std::min(latencies.size() - 1, size_t(p * latencies.size()))];
    };
    std::printf(
        "%s: %zu requests in %.1f s from %d clients: %.0f per second; latency p50 %.2f ms, p99 "
        "%.2f ms, "
        "max %.2f ms; %ld errors",
        path.c_str(), latencies.size(), seconds, clients, latencies.size() / seconds,
        pct(0.5) / 1000, pct(0.99) / 1000, latencies.empty() ? 0.0 : latencies.back() / 1000,
        errors.load());
    if (pid) std::printf("; service memory %ld kB before, %ld kB after", rssBefore, rssAfter);
    std::printf("\n");
    return errors == 0 ? 0 : 1;
}
