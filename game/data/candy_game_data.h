#pragma once
// The level catalogue: the profile of GameData plus the level records of
// "share/candy/share/stage.xml", read when the records are first asked for (the level map or a
// level; the title shows none of them) and never changed.

#include <memory>
#include <vector>

#include "data/game_data.h"
#include "data/level_item.h"

namespace data {

class CandyGameData : public GameData {
public:
    static constexpr const char* kCatalogueFile = "share/candy/share/stage.xml";

    // The catalogue, made on the first call and never destroyed; its file is read by the first
    // call below that needs a record.
    static CandyGameData* getInstance();

    ~CandyGameData() override;
    // The records by level number (entry 0 is never played). A missing or unparsable file gives
    // an empty list. Records of malformed levels are present with valid == false.
    LevelList getLevels() override;

    // Levels the catalogue describes: entries after the unplayed entry 0.
    int levelCount();
    // Whether `level` exists in the catalogue and its record is complete.
    bool isLevelPlayable(int level);

    // Reads the catalogue file (again, for tests and tools that switch the asset tree). Records
    // handed out before stay valid. False when the file gave no record. A catalogue without a
    // playable entry is reported as a missing asset (base/essential_assets.h): the game cannot
    // go on without it.
    bool reload();

protected:
    CandyGameData();

private:
    static CandyGameData* sInstance;
    void readOnFirstUse() {
        if (!read_) reload();
    }
    bool read_ = false;
    // Every record ever loaded: users hold plain references for the life of the program.
    std::vector<std::unique_ptr<LevelItem>> records_;
    LevelList levels_;
};

}  // namespace data
