/*
 * Brings the process-wide engine and game singletons to a known state, then plays one level scene
 * through a headless driver. SetUp prepares storage, assets, clock and random source, openLevel
 * creates the scene and keeps a raw pointer to it in `scene`, and the cell helpers work through
 * that pointer, so they need a successful openLevel first. Input only queues work on the board;
 * settle runs the frames that carry it out. TearDown undoes the global settings, because they
 * outlive the fixture object.
 */
#include "scene_harness.h"

#include <sstream>

#include "base/clock.h"
#include "base/resources.h"
#include "data/candy_game_data.h"
#include "data/game_data.h"
#include "engine/base/random.h"
#include "engine/io/file_utils.h"
#include "engine/io/settings_store.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture.h"
#include "engine/scene/director.h"
#include "services/online_config.h"
#include "shell/game_application.h"
#include "shell/usage_analytics.h"

namespace scenetest {

using play::GameScene;

std::string fixturePath(const std::string& relative) {
    return (std::filesystem::path(__FILE__).parent_path() / "fixtures" / relative).string();
}

void SceneTest::SetUp() {
    engine::Director::getInstance().reset();
    // Empty, also for a test that starts over with TearDown and SetUp.
    std::filesystem::remove_all(dataDir);
    // remove_all deletes the folder itself too, and the settings database opened below needs it to
    // exist.
    std::filesystem::create_directories(dataDir);
    engine::FileUtils::getInstance().setWritablePath(dataDir.string());
    engine::SettingsStore::getInstance().open((dataDir / "settings.db").string());
    base::setUpResources(BRISK_RUNTIME_DIR, "en");
    // Usage-analytics events reach the event log through the stand-in plug-in.
    shell::registerUsageAnalyticsPlugin();
    shell::GameApplication::loadAnalyticsPlugin();
    services::clearOnlineConfig();
    data::CandyGameData::getInstance()->reload();
    // Time follows the frames run, not the wall clock: after 2.9 s of frames the cast drops the
    // fraction and the clock reads 1798000002.
    base::setClockOverride([] {
        return int64_t{1798000000} +
               static_cast<int64_t>(engine::Director::getInstance().getTotalTime());
    });
    engine::Random::shared().seed(1);
    driver = std::make_unique<engine::HeadlessDriver>(frameSize);
}

void SceneTest::TearDown() {
    scene = nullptr;
    GameScene::setMapOverride("");
    engine::Director::getInstance().reset();
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    engine::TextureCache::getInstance().removeAllTextures();
    base::setClockOverride({});
    engine::SettingsStore::getInstance().close();
    // Later tests of the same process start from a plain file search.
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setSearchPaths({});
    files.setFilenameLookupDictionary({});
    files.setResourceRoot("");
}

void SceneTest::overlay(const std::string& folder) {
    // SetUp has already read the catalogue from the built assets, so it is read again once the
    // folder is on the search path.
    engine::FileUtils::getInstance().addSearchPath(folder, true);
    data::CandyGameData::getInstance()->reload();
}

GameScene* SceneTest::openLevel(int n, const std::string& mapPath) {
    // Set on each call, so an empty path also clears the map of an earlier openLevel. Map and
    // level number must both be in place before GameScene::scene() below.
    GameScene::setMapOverride(mapPath);
    data::GameData::getInstance()->setCurrentLevel(n);
    engine::Director::getInstance().setFrameSize(frameSize);
    // The level is set up while its UI file loads, before the scene is entered.
    engine::RefPtr<engine::Scene> next = GameScene::scene();
    scene = nullptr;
    // The GameScene is a child of the scene that gets returned, so it is looked up by type.
    for (auto& c : next->getChildren())
        if (auto* g = dynamic_cast<GameScene*>(c.get())) scene = g;
    engine::Director::getInstance().replaceScene(next);
    if (!scene || !scene->levelItem || !scene->tileMap) {
        ADD_FAILURE() << "level " << n << " could not be opened";
        scene = nullptr;
        return nullptr;
    }
    if (!settleOnOpen) return scene;
    driver->step();
    // A timeout records a failure but still returns the scene; only a level that could not be
    // opened gives nullptr.
    if (!settle()) ADD_FAILURE() << "level " << n << " did not accept input";
    return scene;
}

void SceneTest::put(int x, int y, int type, int power, int countdown) {
    // A failed ASSERT leaves only this helper, and the calling test runs on.
    ASSERT_TRUE(scene && scene->isValidCandyXY(x, y))
        << "(" << x << "," << y << ") is not a board cell";
    scene->takeOffCell(x, y);
    scene->addCandy(x, y, type, power, countdown);
    ASSERT_TRUE(scene->candyAt(x, y)) << "no picture for " << type << ":" << power;
}

engine::Vec2 SceneTest::cellCentre(int x, int y) const {
    return scene->pieceLayer->convertToWorldSpace(GameScene::xyToBoxPos(x, y));
}

void SceneTest::swap(int x, int y, char direction) {
    engine::Vec2 d = direction == 'l'   ? engine::Vec2(-36, 0)
                     : direction == 'r' ? engine::Vec2(36, 0)
                     : direction == 'u' ? engine::Vec2(0, 36)
                                        : engine::Vec2(0, -36);
    engine::Vec2 from = cellCentre(x, y);
    driver->drag(from, from + d, 4);
}

void SceneTest::tap(int x, int y) {
    driver->tap(cellCentre(x, y));
}

bool SceneTest::settle(double limit) {
    // One frame runs before the first check, so a board still at rest from before the input does
    // not end the wait at once. A null scene counts as settled.
    driver->step();
    return driver->runUntil([this] { return !scene || scene->isAtRest(); }, limit);
}

std::string SceneTest::boardText() const {
    std::ostringstream out;
    // y grows upwards, so row 8 is printed first: a piece put at (4, 4) with type 1 and power 2
    // appears as "1:2", fifth token of the fifth line.
    for (int y = 8; y >= 0; --y) {
        for (int x = 0; x < 9; ++x) {
            if (x) out << ' ';
            if (!scene->isValidCandyXY(x, y)) {
                out << '#';
            } else if (play::Candy* c = scene->candyAt(x, y)) {
                out << c->piece().type << ':' << c->piece().power;
            } else {
                out << '.';
            }
        }
        out << '\n';
    }
    return out.str();
}

}  // namespace scenetest
