#pragma once
// The daily tasks' calendar: the seven days from today, each with its check-in reward. Today's
// card stands out, and shows a tick and "Claimed" once today's reward has been paid.

#include <cstdint>

namespace engine {
class Node;
}

namespace online {

// Fills the calendar of CheckinLayer.ui (day cards tagged 0 to 6, today first; on each card the
// card picture 1, the day's name 2, the coin 3, the reward 4 and the tick 5) for the local day of
// `now`, seconds since the epoch.
void showCheckinCalendar(engine::Node* calendar, int64_t now, bool claimedToday);

// Whether the stored check-in is for the local day of `now`.
bool checkedInOn(int64_t now);

}  // namespace online
