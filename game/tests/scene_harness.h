#pragma once
// Plays the real level scene headless for scenario tests: a fresh profile, the built asset tree
// (optionally overlaid by a fixture folder that holds its own catalogue and maps), a seeded
// random source, a fixed clock and the virtual frame clock.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform/headless/headless_driver.h"
#include "play/game_scene.h"
#include "temp_dir.h"

namespace scenetest {

// Committed fixtures next to the game tests.
std::string fixturePath(const std::string& relative);

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Files under `folder` (laid out like the asset tree: share/candy/share/stage.xml,
    // share/candy/share/map/m1.tmx ...) win over the built assets. Call before openLevel.
    void overlay(const std::string& folder);
    // Opens level n (its map replaced by `mapPath` when given) and runs until input is accepted
    // (at most 60 s); the scene, or nullptr (with a test failure) when it cannot be opened.
    play::GameScene* openLevel(int n, const std::string& mapPath = "");
    // Replaces the piece of a board cell.
    void put(int x, int y, int type, int power = play::POWER_NONE, int countdown = -1);
    // Drags the piece of a cell 36 points in a direction: 'l', 'r', 'u', 'd'.
    void swap(int x, int y, char direction);
    void tap(int x, int y);
    // Runs until input is accepted again or the level is decided; false after `limit` seconds.
    bool settle(double limit = 60);
    void wait(double seconds) { driver->advance(seconds); }

    // The board as rows of text from the top row down: one "type:power" token per cell ("." for
    // an empty board cell, "#" for a hole), for readable assertions.
    std::string boardText() const;
    engine::Vec2 cellCentre(int x, int y) const;

    // The frame (pixels; the design is 320 points wide) openLevel lays the scene out for.
    engine::Size frameSize{640, 1136};
    // When false, openLevel returns right after the level is set up, before the scene is entered
    // (no intro, no frame has run).
    bool settleOnOpen = true;

    std::unique_ptr<engine::HeadlessDriver> driver;
    play::GameScene* scene = nullptr;
    // The profile's folder: fresh for each test, removed with the fixture however the test ends.
    const brisk::testing::TempDir dataFolder{"brisk-scene-"};
    const std::filesystem::path dataDir = dataFolder.path();
};

}  // namespace scenetest
