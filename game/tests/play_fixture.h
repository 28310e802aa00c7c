#pragma once
// Shared by the level-play tests: levels of every goal kind from the "play" fixture catalogue
// (1-4 and 5-8: score, ice, fruit, timed; 9: collection of three, 10: of four; 11: goal kind 6;
// stars at 1000 / 2000 / 3000; 12: collection of three whose one star needs 50000; 13-15 score
// levels; 16: a one-move score level named 40, one star at 1 point; 17: a one-move score level,
// stars at 1 / 300 / 100000), all on one plain 9 x 9 map, and the analytics event log.

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/game_data.h"
#include "scene_harness.h"
#include "services/analytics.h"

namespace playtest {

using nlohmann::json;

class PlayTest : public scenetest::SceneTest {
protected:
    play::GameScene* open(int level) {
        data::GameData::getInstance()->setGuideLevel(999);  // no tutorials
        overlay(scenetest::fixturePath("play"));
        return openLevel(level, scenetest::fixturePath("play/plain.tmx"));
    }

    // Every line the analytics stand-ins wrote so far.
    static std::vector<json> analyticsLog() {
        std::vector<json> lines;
        std::ifstream in(services::analytics::eventLogPath());
        for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
        return lines;
    }
    static std::vector<json> usageEvents(const std::string& id) {
        std::vector<json> out;
        for (json& j : analyticsLog())
            if (j["service"] == "usage" && j["id"] == id) out.push_back(j["params"]);
        return out;
    }
    static std::vector<json> gameCalls(const std::string& call) {
        std::vector<json> out;
        for (json& j : analyticsLog())
            if (j["service"] == "game" && j["call"] == call) out.push_back(j["args"]);
        return out;
    }

    std::vector<std::string> dialogNames() const {
        std::vector<std::string> names;
        for (auto& d : scene->openedDialogs) names.push_back(d.name);
        return names;
    }

    // Banners and other pictures added over the board.
    size_t overlayCount() const {
        return scene->overlayLayer ? scene->overlayLayer->getChildrenCount() : 0;
    }
};

}  // namespace playtest
