#pragma once
// Shared by the swap and clearing scenario tests: the "moves" fixture levels (a full board
// whose background, colours 3..6 as 3 + (x + 2y) mod 4, holds no line and no colour 1 or 2;
// cells (6,8) and (8,8) are colour 4 so that one move, (7,8) down, is possible),
// small pictures of pieces, and maps of the cells a move hit. A hit is read from the pieces
// themselves (on their way out, or changed), so it does not depend on what gravity does later.

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/game_data.h"
#include "engine/audio/audio_engine.h"
#include "scene_harness.h"

namespace movetest {

using engine::RefPtr;
using play::Candy;
using play::GameScene;

// Fixture levels of fixtures/moves: 1 score; 2 collect colour 1, striped, colour bomb, area
// bomb; 3 collect combinations 77, 88, 99, 89; 4 collect 78, 79; 5 ice (row 0: double ice in
// columns 0..3, single ice in 4..5).
enum Level { kScore = 1, kCollect = 2, kComboTargets = 3, kComboTargets2 = 4, kIce = 5 };

class MoveTest : public scenetest::SceneTest {
protected:
    struct Before {
        play::Grid<RefPtr<Candy>> pieces;
        play::Grid<std::string> codes;
    };

    void SetUp() override {
        SceneTest::SetUp();
        overlay(scenetest::fixturePath("moves"));
        data::GameData::getInstance()->setGuideLevel(999);
    }

    GameScene* open(int level = kScore) {
        GameScene* s = openLevel(level);
        if (auto* audio = engine::AudioEngine::getInstance().nullBackend()) audio->clearHistory();
        return s;
    }

    static std::string code(const Candy* c) {
        return c ? std::to_string(c->piece().type) + ":" + std::to_string(c->piece().power) : ".";
    }

    // Places pieces from a picture whose last line is row 0 and first column is column 0
    // (offset by x0, y0). '.' keeps the background; '1'..'6' plain colours; 'S' 'H' 'B' 'C'
    // striped (column), striped (row), area bomb, colour bomb, all of colour 1; 'X' a blocker of
    // the last level.
    void layout(const std::vector<std::string>& rows, int x0 = 0, int y0 = 0) {
        for (size_t r = 0; r < rows.size(); ++r) {
            const int y = y0 + int(rows.size() - 1 - r);
            for (size_t i = 0; i < rows[r].size(); ++i) {
                const int x = x0 + int(i);
                switch (char ch = rows[r][i]) {
                    case '.':
                        break;
                    case 'S':
                        put(x, y, 1, play::POWER_S);
                        break;
                    case 'H':
                        put(x, y, 1, play::POWER_H);
                        break;
                    case 'B':
                        put(x, y, 1, play::POWER_BZ);
                        break;
                    case 'C':
                        put(x, y, 1, play::POWER_CS);
                        break;
                    case 'X':
                        put(x, y, play::TYPE_BLOCKER, play::POWER_BLOCK);
                        break;
                    default:
                        put(x, y, ch - '0');
                        break;
                }
            }
        }
    }

    Before snapshot() const {
        Before b;
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) {
                b.pieces[x][y] = scene->candyAt(x, y);
                b.codes[x][y] = code(scene->candyAt(x, y));
            }
        return b;
    }

    // 9 lines from row 8 down: 'x' where the piece standing there before was taken off or
    // changed, '.' elsewhere.
    std::string hits(const Before& before) const {
        std::string out;
        for (int y = 8; y >= 0; --y) {
            for (int x = 0; x < 9; ++x) {
                const RefPtr<Candy>& p = before.pieces[x][y];
                bool hit = p && (p->piece().leaving() || !p->getParent() ||
                                 code(p.get()) != before.codes[x][y]);
                out += hit ? 'x' : '.';
            }
            out += '\n';
        }
        return out;
    }

    // The same for the lower-left w x h cells only.
    std::string hitsIn(const Before& before, int w, int h) const {
        std::istringstream all(hits(before));
        std::vector<std::string> rows;
        for (std::string line; std::getline(all, line);) rows.push_back(line);
        std::string out;
        for (int y = h - 1; y >= 0; --y) (out += rows[size_t(8 - y)].substr(0, size_t(w))) += '\n';
        return out;
    }

    // Starts the swap of a cell's piece with its neighbour in a direction and runs until the
    // swap has been decided (its end callback ran), before anything that falls has landed.
    void swapNow(int x, int y, char dir) {
        int nx = x + (dir == 'r') - (dir == 'l'), ny = y + (dir == 'u') - (dir == 'd');
        scene->swapCandy(scene->candyAt(x, y), scene->candyAt(nx, ny), false);
        wait(0.25);
    }

    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        if (auto* audio = engine::AudioEngine::getInstance().nullBackend())
            for (const std::string& line : audio->history()) {
                size_t at = line.find("sounds/");
                if (line.rfind("effect ", 0) == 0 && at != std::string::npos)
                    out.push_back(line.substr(at + 7));
            }
        return out;
    }
    bool played(const std::string& name) const {
        for (const std::string& s : sounds())
            if (s == name) return true;
        return false;
    }
};

// A picture of 9 rows of 9 characters, top row first, from rows given as strings.
inline std::string boardPicture(std::initializer_list<const char*> rows) {
    std::string out;
    for (const char* r : rows) (out += r) += '\n';
    return out;
}

}  // namespace movetest
