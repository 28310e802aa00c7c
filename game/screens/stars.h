#pragma once
// Stars of a level from its best score: 3 at or above threestar, 2 at or above twostar, 1 at
// or above onestar, else 0.

struct LevelItem;

namespace screens {

int starsForScore(const LevelItem& level, int best);
// The stars of a level from the profile's best score; 0 for a level without a valid record.
int levelStars(int level);
// The sum over levels 1 .. min(catalogue entries - 1, 270).
int totalStars();

}  // namespace screens
