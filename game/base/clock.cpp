/*
 * Gives the time in whole seconds, from a stored replacement function if there is one, else from
 * the system clock.
 */
#include "base/clock.h"

#include <chrono>

namespace base {
namespace {
// Built on first call, so it is ready even during static initialisation.
std::function<int64_t()>& clockOverride() {
    static std::function<int64_t()> clock;
    return clock;
}
}  // namespace

int64_t nowSeconds() {
    if (const auto& clock = clockOverride()) return clock();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void setClockOverride(std::function<int64_t()> clock) {
    clockOverride() = std::move(clock);
}

}  // namespace base
