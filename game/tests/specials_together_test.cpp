// Several specials going off together, through the real scene and its clock: the colour bomb's
// delayed hits hold pieces that leave the board before the hits land, and whatever releases the
// last of them must leave the engine's lists whole.
#include <vector>

#include "data/game_data.h"
#include "engine/base/random.h"
#include "play/game_scene.h"
#include "play_fixture.h"

namespace {

using engine::RefPtr;
using play::Candy;
using play::GameScene;

class SpecialsTogetherTest : public playtest::PlayTest {
protected:
    void expectBoardFull() const {
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) {
                if (!scene->isValidCandyXY(x, y)) continue;
                EXPECT_NE(scene->candyAt(x, y), nullptr) << x << "," << y;
            }
    }
};

TEST_F(SpecialsTogetherTest, ThreeSpecialSwapsInARowOnTheShippedLevelOne) {
    struct Pair {
        int typeA, powerA, typeB, powerB;
    };
    // Row-striped with column-striped, two area bombs, a colour bomb with a plain piece.
    const Pair pairs[] = {{2, play::POWER_H, 3, play::POWER_S},
                          {2, play::POWER_BZ, 3, play::POWER_BZ},
                          {2, play::POWER_CS, 3, play::POWER_NONE}};
    for (uint64_t seed : {1, 2, 3}) {
        SCOPED_TRACE(seed);
        engine::Random::shared().seed(seed);
        data::GameData::getInstance()->setGuideLevel(999);
        ASSERT_NE(openLevel(1), nullptr);  // the shipped catalogue and map
        const int steps = scene->goals().movesLeft;
        for (const Pair& p : pairs) {
            put(4, 4, p.typeA, p.powerA);
            put(5, 4, p.typeB, p.powerB);
            swap(4, 4, 'r');
            ASSERT_TRUE(settle());
            expectBoardFull();
        }
        // A colour bomb fired by the cascade costs a move of its own.
        EXPECT_LE(scene->goals().movesLeft, steps - 3);
        EXPECT_GT(scene->goals().score, 0);
    }
}

TEST_F(SpecialsTogetherTest, SparksWhoseTargetsLeftTheBoardMeanwhileHitNothing) {
    GameScene* s = open(1);
    ASSERT_NE(s, nullptr);
    put(4, 4, 1, play::POWER_CS);
    std::vector<std::pair<int, int>> targets;
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y)
            if (Candy* c = s->candyAt(x, y);
                c && c->piece().type == 2 && c->piece().power == play::POWER_NONE)
                targets.emplace_back(x, y);
    ASSERT_GE(targets.size(), 5u);
    RefPtr<Candy> stays = s->candyAt(targets[4].first, targets[4].second);
    s->popCS(4, 4, 2);
    // Taken off at once, as by another effect: the sparks are all that hold them now, and the
    // last of them lets go while the scheduler drops the sparks' timers.
    std::vector<Candy*> replacements;
    for (size_t i = 0; i < 4; ++i) {
        put(targets[i].first, targets[i].second, 3);
        replacements.push_back(s->candyAt(targets[i].first, targets[i].second));
    }
    wait(0.35);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(s->candyAt(targets[i].first, targets[i].second), replacements[i])
            << "the new piece is not hit";
        EXPECT_FALSE(replacements[i]->piece().leaving());
    }
    EXPECT_TRUE(stays->piece().leaving()) << "a target still on the board is hit";
}

TEST_F(SpecialsTogetherTest, BonusWithThreeColourBombsAndTwoAreaBombsPlaysToTheResult) {
    for (uint64_t seed : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(seed);
        engine::Random::shared().seed(seed);
        GameScene* s = open(1);  // a score level
        ASSERT_NE(s, nullptr);
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y)
                if (Candy* c = s->candyAt(x, y);
                    c && c->piece().power >= 1 && c->piece().power <= 4)
                    put(x, y, c->piece().type, play::POWER_NONE);
        const int cells[5][2] = {{1, 1}, {4, 7}, {7, 3}, {2, 5}, {6, 6}};
        std::vector<RefPtr<Candy>> specials;
        for (int i = 0; i < 5; ++i) {
            put(cells[i][0], cells[i][1], 1 + i % 3, i < 3 ? play::POWER_CS : play::POWER_BZ);
            specials.push_back(s->candyAt(cells[i][0], cells[i][1]));
        }
        s->goals().movesLeft = 0;
        const int before = s->goals().score;
        s->lastSettledStep = -100;
        s->onHintHide(nullptr);
        ASSERT_TRUE(driver->runUntil([s] { return s->finishJudged; }, 60));
        EXPECT_TRUE(s->bonusPhase);
        EXPECT_GT(s->goals().score, before);
        for (const RefPtr<Candy>& c : specials)
            EXPECT_FALSE(s->isObjectValid(c.get())) << "each one fired";
        wait(5.0);  // the result and whatever the bonus left running play out
        expectBoardFull();
    }
}

}  // namespace
