#pragma once
// The wall clock the game reads for its timers that outlive a session (the life refill clock).
// Tests and the headless lab replace it, so a clock set back or far ahead can be shown.

#include <cstdint>
#include <functional>

namespace base {

// Seconds since the epoch, from the override when one is set.
int64_t nowSeconds();

// Replaces the clock; an empty function restores the system clock.
void setClockOverride(std::function<int64_t()> clock);

}  // namespace base
