/*
 * Keeps level records in two lists: records_ owns each one ever parsed, while levels_ points at
 * those of the latest read, by level number. The first query runs reload, which fills both through
 * parseLevelCatalogue. Later queries use levels_ as it stands, even after a failed read.
 */
#include "data/candy_game_data.h"

#include "base/essential_assets.h"
#include "data/level_catalogue.h"
#include "engine/base/log.h"
#include "engine/io/file_utils.h"

namespace data {

CandyGameData* CandyGameData::sInstance = nullptr;

CandyGameData* CandyGameData::getInstance() {
    static CandyGameData* const instance = sInstance = new CandyGameData();
    return instance;
}

CandyGameData::CandyGameData() = default;

bool CandyGameData::reload() {
    // Set before anything else because levelCount below calls readOnFirstUse, which would
    // otherwise start reload again without end.
    read_ = true;
    levels_.clear();
    std::string text = engine::FileUtils::getInstance().getStringFromFile(kCatalogueFile);
    if (text.empty()) {
        ELOGE("Catalogue", "%s: missing, unreadable or empty; no level can be played",
              kCatalogueFile);
        base::reportMissingAsset(kCatalogueFile);
        return false;
    }
    for (auto& record : parseLevelCatalogue(text, kCatalogueFile)) {
        // The pointer is taken before the move empties record.
        levels_.push_back(record.get());
        records_.push_back(std::move(record));
    }
    // The parser has said why there is no record; entry 0 alone leaves nothing to play either.
    if (levelCount() == 0) base::reportMissingAsset(kCatalogueFile);
    return !levels_.empty();
}

CandyGameData::~CandyGameData() = default;

LevelList CandyGameData::getLevels() {
    readOnFirstUse();
    return levels_;
}

int CandyGameData::levelCount() {
    readOnFirstUse();
    // With 41 records the answer is 40, for levels 1..40.
    return levels_.empty() ? 0 : int(levels_.size()) - 1;
}

bool CandyGameData::isLevelPlayable(int level) {
    readOnFirstUse();
    return level >= 1 && level < int(levels_.size()) && levels_[size_t(level)]->valid;
}

}  // namespace data
