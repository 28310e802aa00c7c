// The level scene set up from the real first chapter: a full board without ready-made lines.
#include "scene_harness.h"

namespace {

using scenetest::SceneTest;

class LevelLoadingTest : public SceneTest {};

bool hasLine(const candymode::GameScene& s) {
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) {
            candymode::Candy* c = s.candies[x][y].get();
            if (!c || !c->isBasicType()) continue;
            auto same = [&](int dx, int dy) {
                int nx = x + dx, ny = y + dy;
                candymode::Candy* o = s.candyAt(nx, ny);
                return o && o->type == c->type;
            };
            if ((same(1, 0) && same(2, 0)) || (same(0, 1) && same(0, 2))) return true;
        }
    return false;
}

TEST_F(LevelLoadingTest, EveryChapterOneLevelLoadsWithoutReadyMadeLines) {
    for (int level = 1; level <= 12; ++level) {
        candymode::GameScene* s = openLevel(level);
        ASSERT_NE(s, nullptr) << "level " << level;
        EXPECT_FALSE(hasLine(*s)) << "level " << level << "\n" << boardText();
        EXPECT_EQ(s->leftStep, s->levelItem->move);
    }
}

}  // namespace
