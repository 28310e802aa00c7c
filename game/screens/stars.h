#pragma once
// The stars the player holds: a level's from its best score (board::starsForScore), and their
// sum.

namespace screens {

// The stars of a level from the profile's best score; 0 for a level without a valid record.
int levelStars(int level);
// The sum over levels 1 .. min(catalogue entries - 1, 270).
int totalStars();

}  // namespace screens
