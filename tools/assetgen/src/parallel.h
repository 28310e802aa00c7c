// Runs fn(0..n-1) on all cores. Each index writes only its own result, so the output does not
// depend on the schedule.
#pragma once

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace assetgen {

template <typename Fn>
void parallelFor(size_t n, Fn fn) {
    size_t workers = std::max(1u, std::thread::hardware_concurrency());
    workers = std::min(workers, n);
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (size_t w = 0; w < workers; ++w)
        pool.emplace_back([&] {
            for (size_t i = next++; i < n; i = next++) fn(i);
        });
    for (auto& t : pool) t.join();
}

}  // namespace assetgen
