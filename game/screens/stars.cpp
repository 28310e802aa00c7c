/*
 * Turns stored best scores into star counts, for one level or summed over the catalogue, working
 * them out again on each call.
 */
#include "screens/stars.h"

#include <algorithm>

#include "board/level_judgement.h"
#include "data/candy_game_data.h"
#include "data/level_item.h"

namespace screens {

int levelStars(int level) {
    data::CandyGameData* data = data::CandyGameData::getInstance();
    data::LevelList levels = data->getLevels();
    if (level <= 0 || level >= static_cast<int>(levels.size())) return 0;
    const data::LevelItem* item = levels[level];
    if (!item || !item->valid) return 0;
    return board::starsForScore(*item, data->getLevelMaxScore(level));
}

int totalStars() {
    int entries = static_cast<int>(data::CandyGameData::getInstance()->getLevels().size());
    // Entry 0 is not counted as a level: 51 entries give last = 50, 301 give 270, and an empty
    // catalogue gives -1, so the loop does not run.
    int last = std::min(entries - 1, 270);
    int sum = 0;
    for (int n = 1; n <= last; ++n) sum += levelStars(n);
    return sum;
}

}  // namespace screens
