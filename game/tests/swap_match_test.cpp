// Swaps, swap-backs and the lines a piece completes: which cells clear, which special is made
// where, and what the line scores.
#include "move_test_support.h"

#include <fstream>

#include "data/candy_game_data.h"
#include "engine/base/random.h"
#include "engine/text/label_atlas.h"
#include "services/analytics.h"

namespace {

using namespace movetest;
using namespace play;

// Drives a real scene through the MoveTest helpers: a test lays out a small picture or places
// single pieces, swaps or calls the line search directly, then reads the board, the score, the
// moves left and the sounds played. Most tests open the level, take a snapshot, act, and let the
// board settle before the final checks. Some look at the board earlier, because falls and refills
// would hide what the swap itself did.
class SwapMatchTest : public MoveTest {};

// One board and the exact result of examining one piece of it. The score is 60 per cleared cell
// plus a shape bonus times the wave number: four in the third wave gives 4 * 60 + 3 * 120 = 600.
struct ShapeCase {
    const char* name;
    std::vector<std::string> picture;  // colour-1 pieces, last line is row 0
    int cx, cy;                        // the piece examined
    int combo;
    // Type and power as "type:power", or "." when the cell was cleared. "1:0" is the plain piece
    // left as it was.
    std::string madeOnC;  // what stands on the examined cell afterwards
    int score;
    std::string hitPicture;          // same frame as `picture`
    // Negative means that nothing is falling.
    int movingX = -1, movingY = -1;  // a piece of the line still falling
};

// The result depends on the piece examined as well as on the shape. The same L gives 500 points
// and a special from its corner, where both arms meet, but 240 points and no special from the end
// of an arm, where just the row of three runs through the piece and the upright arm stays. In
// "five and three" the shared corner counts once, so seven cells clear, not eight.
TEST_F(SwapMatchTest, LineShapesClearTheirCellsAndEarnTheirSpecial) {
    const std::vector<ShapeCase> cases = {
        {"L from its corner",
         {"1..", "1..", "111"},
         0,
         0,
         1,
         "1:1",
         5 * 60 + 200,
         "x..\nx..\nxxx\n"},
        {"T from its crossing",
         {".1.", ".1.", "111"},
         1,
         0,
         1,
         "1:1",
         5 * 60 + 200,
         ".x.\n.x.\nxxx\n"},
        {"L from the end of an arm",
         {"1..", "1..", "111"},
         2,
         0,
         1,
         ".",
         3 * 60 + 60,
         "...\n...\nxxx\n"},
        {"four in a row", {"1111"}, 1, 0, 1, "1:3", 4 * 60 + 120, "xxxx\n"},
        {"four in a column", {"1", "1", "1", "1"}, 0, 0, 1, "1:4", 4 * 60 + 120, "x\nx\nx\nx\n"},
        {"five and three",
         {"1....", "1....", "11111"},
         0,
         0,
         1,
         "1:2",
         7 * 60 + 400,
         "x....\nx....\nxxxxx\n"},
        {"six in a row", {"111111"}, 2, 0, 1, ".", 6 * 60, "xxxxxx\n"},
        {"three in the second wave", {"111"}, 1, 0, 2, ".", 3 * 60 + 120, "xxx\n"},
        {"four in the third wave", {"1111"}, 1, 0, 3, "1:3", 4 * 60 + 360, "xxxx\n"},
        {"colour bomb of the line's colour stays", {"1C1"}, 0, 0, 1, ".", 2 * 60 + 60, "x.x\n"},
        {"a falling piece does not join", {"111"}, 0, 0, 1, "1:0", 0, "...\n", 2, 0},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open());
        layout(c.picture);
        // Set by hand so that the piece counts as falling while it stands still in its cell. The
        // two pieces left are too few for a line, so the case expects no hit and no points.
        if (c.movingX >= 0) scene->candyAt(c.movingX, c.movingY)->piece().moving = true;
        Before before = snapshot();
        const int scoreBefore = scene->goals().score;

        // Called without a swap, so the case can choose the wave number itself and nothing has
        // fallen or refilled when the cells are checked.
        bool found = scene->getResult(scene->candyAt(c.cx, c.cy), c.combo);

        // A score of 0 in the table also says that no line may be found.
        EXPECT_EQ(found, c.score > 0);
        EXPECT_EQ(hitsIn(before, int(c.picture[0].size()), int(c.picture.size())), c.hitPicture);
        EXPECT_EQ(code(scene->candyAt(c.cx, c.cy)), c.madeOnC);
        EXPECT_EQ(scene->goals().score - scoreBefore, c.score);
        if (found) {
            EXPECT_TRUE(played("pop" + std::to_string(std::min(c.combo, 5)) + ".wav"));
        }
        // The sound goes with the making of a special: it must be missing both when the examined
        // cell was cleared and when the plain piece stayed.
        EXPECT_EQ(played("teshu_candy.wav"), c.madeOnC != "." && c.madeOnC != "1:0");
    }
}

// Relies on the opened board having no line for the pair 4,4 and 5,4. Both waits are tuned to the
// length of the animation: 0.35 s falls within the way back, and 0.55 s in total is just past the
// 0.5 s the whole sequence takes.
TEST_F(SwapMatchTest, SwapThatMakesNothingGoesBackAndCostsNoMove) {
    ASSERT_TRUE(open());
    Before before = snapshot();
    const int steps = scene->goals().movesLeft;

    scene->swapCandy(scene->candyAt(4, 4), scene->candyAt(5, 4), false);
    EXPECT_TRUE(scene->poping);
    wait(0.35);
    EXPECT_TRUE(scene->poping) << "input stays blocked until the pieces are back";
    wait(0.2);  // there 0.2 s, back 0.2 s, pause 0.1 s

    EXPECT_EQ(snapshot().pieces, before.pieces);
    // Checks that the drawn position agrees with the cell each piece reports, which the comparison
    // of the pieces alone would not show.
    for (Candy* c : {scene->candyAt(4, 4), scene->candyAt(5, 4)}) {
        EXPECT_FALSE(c->piece().moving);
        EXPECT_EQ(c->getPosition(), GameScene::xyToBoxPos(c->getX(), c->getY()));
    }
    EXPECT_EQ(scene->goals().movesLeft, steps);
    EXPECT_FALSE(scene->poping);
    EXPECT_TRUE(played("swap_error.wav"));
}

// The piece on 5,4 is the partner in both attempts, so the immovable piece is once the first
// argument and once the second. The checks follow without a wait: a refused swap must not block
// input even for a moment, nor count as the start of the level.
TEST_F(SwapMatchTest, BoardElementsAndLockedPiecesDoNotSwap) {
    ASSERT_TRUE(open());
    put(4, 4, 1, POWER_LOCK);
    put(6, 4, TYPE_BLOCKER, POWER_BLOCK);
    Before before = snapshot();
    scene->swapCandy(scene->candyAt(4, 4), scene->candyAt(5, 4), false);
    scene->swapCandy(scene->candyAt(5, 4), scene->candyAt(6, 4), false);
    EXPECT_FALSE(scene->poping);
    EXPECT_FALSE(scene->levelStarted);
    EXPECT_EQ(snapshot().pieces, before.pieces);
}

// A swap given as its starting cell and direction, with the cell and code of the special it must
// leave. The start may be the matching piece or the gap it moves into.
struct MadeCase {
    const char* name;
    std::vector<std::string> picture;
    int x, y;
    char dir;
    int sx, sy;  // where the special must stand
    std::string special;
};

// The first two cases make the same swap from opposite ends: 2,1 dragged down and 2,0 dragged up
// both bring the colour-1 piece to 2,0. The special must stand there each time, so the place
// follows the piece that completes the line, not the one that was dragged.
TEST_F(SwapMatchTest, SpecialStandsOnTheCellWhereTheMatchingPieceArrived) {
    const std::vector<MadeCase> cases = {
        {"row of four, dragged down into it", {"..1.", "11.1"}, 2, 1, 'd', 2, 0, "1:3"},
        {"row of four, the gap dragged up", {"..1.", "11.1"}, 2, 0, 'u', 2, 0, "1:3"},
        {"column of four", {"1.", "1.", "1.", ".1"}, 1, 0, 'l', 0, 0, "1:4"},
        {"L", {"..1..", "..1..", "...11", "..1.."}, 2, 0, 'u', 2, 1, "1:1"},
        {"five and three", {"..1..", "..1..", "11.11", "..1.."}, 2, 0, 'u', 2, 1, "1:2"},
    };
    for (const MadeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open());
        layout(c.picture);
        const int steps = scene->goals().movesLeft, scoreBefore = scene->goals().score;
        swapNow(c.x, c.y, c.dir);
        // Read before settle(), since falls and later waves can still change the board. For the
        // same reason the score below is only required to grow: lines made by refills may add to
        // it.
        EXPECT_EQ(code(scene->candyAt(c.sx, c.sy)), c.special);
        ASSERT_TRUE(settle());
        EXPECT_EQ(scene->goals().movesLeft, steps - 1);
        EXPECT_GT(scene->goals().score, scoreBefore);
        EXPECT_FALSE(played("swap_error.wav"));
    }
}

// A type of 0 keeps the piece that the opened board already has beside the bomb; the power is then
// ignored.
struct BombSwapCase {
    const char* name;
    int otherType, otherPower;
};

TEST_F(SwapMatchTest, ColourBombWithAPlainPieceFiresAndNeverSwapsBack) {
    const std::vector<BombSwapCase> cases = {
        {"background piece", 0, POWER_NONE},
        {"countdown bomb", 2, POWER_DL},
    };
    for (const BombSwapCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open());
        put(4, 4, 1, POWER_CS);
        if (c.otherType) put(5, 4, c.otherType, c.otherPower, 5);
        // Read from the board, not from the case, because the background piece's type is not in
        // the table. It has to be taken before the swap moves the piece away from 5,4.
        const int colour = scene->candyAt(5, 4)->piece().type;
        Before before = snapshot();
        const int steps = scene->goals().movesLeft;

        swapNow(4, 4, 'r');
        wait(0.3);  // the sparks have arrived; the bomb has not finished

        // The bomb (now on 5,4) and every piece of the other colour; nothing else.
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) {
                // The snapshot is indexed by the cells before the swap, so the bomb is still found
                // under 4,4 although it now stands on 5,4. Its references keep the pieces valid
                // while they leave the board.
                const RefPtr<Candy>& p = before.pieces[x][y];
                const bool expectHit = p->piece().type == colour || (x == 4 && y == 4);
                EXPECT_EQ(p->piece().leaving(), expectHit) << x << "," << y;
            }
        // The move is not yet charged while the bomb is at work; it is taken by the time the board
        // has settled.
        EXPECT_EQ(scene->goals().movesLeft, steps);
        ASSERT_TRUE(settle());
        EXPECT_EQ(scene->goals().movesLeft, steps - 1);
        EXPECT_TRUE(played("cs.wav"));
        EXPECT_FALSE(played("swap_error.wav"));
    }
}

// The highest level is 2, so level 1 costs nothing and level 2 costs a life. Swapping the same
// pair twice on level 2 shows that the second swap takes no further life.
TEST_F(SwapMatchTest, FirstSwapOnTheHighestLevelTakesOneLifeEvenWhenItGoesBack) {
    data::CandyGameData* catalogue = data::CandyGameData::getInstance();
    catalogue->setMaxLevel(2);
    const int lives = catalogue->getLifeCount();

    ASSERT_TRUE(open(kScore));  // below the highest level: free
    swapNow(4, 4, 'r');
    ASSERT_TRUE(settle());
    EXPECT_TRUE(scene->levelStarted);
    EXPECT_EQ(catalogue->getLifeCount(), lives);

    ASSERT_TRUE(open(kCollect));
    swapNow(4, 4, 'r');
    ASSERT_TRUE(settle());
    swapNow(4, 4, 'r');
    ASSERT_TRUE(settle());
    EXPECT_EQ(catalogue->getLifeCount(), lives - 1);

    // Each level start is reported once, as a level and as a mission.
    std::vector<std::string> begun;
    std::ifstream log(services::analytics::eventLogPath());
    for (std::string line; std::getline(log, line);)
        if (line.find("GAMission::onBegin") != std::string::npos) begun.push_back(line);
    // Two level starts with two lines each. The second swap on level 2 must add none, and the
    // exact count needs a log without entries from before this test.
    ASSERT_EQ(begun.size(), 4u);
    EXPECT_NE(begun[0].find("\"level1\""), std::string::npos) << begun[0];
    EXPECT_NE(begun[1].find("\"mission1\""), std::string::npos) << begun[1];
    EXPECT_NE(begun[2].find("\"level2\""), std::string::npos) << begun[2];
    EXPECT_NE(begun[3].find("\"mission2\""), std::string::npos) << begun[3];
}

// The swap brings a 1 to 0,2 and completes column 0 on rows 0 to 2. The first wave is worth 3 * 60
// + 60 = 240 and the second 3 * 60 + 2 * 60 = 300. The label must show the 300 of the second wave
// alone, while the total may exceed 540 if refills make more lines.
TEST_F(SwapMatchTest, LineMadeByAFallingPieceScoresAsTheNextWave) {
    ASSERT_TRUE(open());
    // Column 0 clears three rows; the 2 from row 3 lands on row 0 beside two more.
    layout({"2..", ".1.", "1..", "122"});
    const int scoreBefore = scene->goals().score;
    swapNow(1, 2, 'l');
    wait(0.5);  // a fall of three rows takes 0.46 s

    auto* label = dynamic_cast<engine::LabelAtlas*>(scene->scoreLayer->getChildByTag(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), std::to_string(3 * 60 + 2 * 60));
    EXPECT_TRUE(played("pop1.wav"));
    EXPECT_TRUE(played("pop2.wav"));
    EXPECT_GE(scene->goals().score - scoreBefore, (3 * 60 + 60) + (3 * 60 + 2 * 60));
    ASSERT_TRUE(settle());
}

// The 1 dragged down to 2,1 completes row 1 through the bomb on 1,1. That first explosion leaves
// the bomb on the board and in the pending list, and the second must empty the list.
TEST_F(SwapMatchTest, SecondStageBombFallsAndExplodesWhenTheBoardStandsStill) {
    ASSERT_TRUE(open());
    layout({"..1", "1B.", "..."}, 0, 0);
    swapNow(2, 2, 'd');
    ASSERT_EQ(scene->pendingAreaBombs.size(), 1u);
    // Holds its own reference, so the bomb can still be examined after the list has let go of it.
    RefPtr<Candy> bomb = scene->pendingAreaBombs[0];
    EXPECT_EQ(bomb->piece().stateCounter, 1);

    ASSERT_TRUE(settle());
    EXPECT_TRUE(scene->pendingAreaBombs.empty());
    EXPECT_TRUE(bomb->piece().leaving());
    EXPECT_EQ(bomb->getX(), 1);
    EXPECT_EQ(bomb->getY(), 0) << "it fell into the hole its first explosion left below it";
}

// The same seed and the same swaps give the same board and score.
class SwapDeterminismTest : public scenetest::SceneTest {
protected:
    // First swap in scan order that lines up three plain pieces, judged from the types.
    bool findLineSwap(int& fx, int& fy, char& dir) {
        // Gives the type at a cell as if a and b had changed places, without touching the board:
        // asking for a's cell reads b's and the other way round. An empty cell or a piece that is
        // not of a basic type gives -1, which matches no colour and so ends the counting loops in
        // lineAt.
        auto typeAt = [&](int x, int y, int ax, int ay, int bx, int by) {
            if (x == ax && y == ay)
                std::swap(x, bx), std::swap(y, by);
            else if (x == bx && y == by)
                x = ax, y = ay;
            Candy* c = scene->candyAt(x, y);
            return c && c->piece().isBasicType() ? c->piece().type : -1;
        };
        auto lineAt = [&](int x, int y, int ax, int ay, int bx, int by) {
            int k = typeAt(x, y, ax, ay, bx, by);
            if (k < 0) return false;
            int h = 1, v = 1;
            for (int i = x - 1; typeAt(i, y, ax, ay, bx, by) == k; --i) ++h;
            for (int i = x + 1; typeAt(i, y, ax, ay, bx, by) == k; ++i) ++h;
            for (int j = y - 1; typeAt(x, j, ax, ay, bx, by) == k; --j) ++v;
            for (int j = y + 1; typeAt(x, j, ax, ay, bx, by) == k; ++j) ++v;
            return h >= 3 || v >= 3;
        };
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y)
                for (char d : {'r', 'u'}) {
                    // Right and up are enough, as left and down would try the same pairs again
                    // from the other cell.
                    int nx = x + (d == 'r'), ny = y + (d == 'u');
                    Candy* a = scene->candyAt(x, y);
                    Candy* b = scene->candyAt(nx, ny);
                    if (!a || !b || !a->piece().canMove() || !b->piece().canMove()) continue;
                    // Either of the two pieces may be the one that completes a line, so both cells
                    // are tested.
                    if (lineAt(x, y, x, y, nx, ny) || lineAt(nx, ny, x, y, nx, ny)) {
                        fx = x, fy = y, dir = d;
                        return true;
                    }
                }
        return false;
    }

    std::string play(int level, uint64_t seed, int moves) {
        // Seeded before the level opens, so that whatever opening it draws from the generator is
        // repeated as well.
        engine::Random::shared().seed(seed);
        if (!openLevel(level)) return {};
        std::ostringstream trace;
        for (int m = 0; m < moves; ++m) {
            int x, y;
            char d;
            // Running out of swaps ends the run early without an error; the caller checks that
            // enough moves were made.
            if (!findLineSwap(x, y, d)) break;
            int nx = x + (d == 'r'), ny = y + (d == 'u');
            scene->swapCandy(scene->candyAt(x, y), scene->candyAt(nx, ny), false);
            if (!settle()) return "did not settle";
            trace << x << "," << y << d << " score " << scene->goals().score << "\n";
        }
        return trace.str() + boardText();
    }
};

TEST_F(SwapDeterminismTest, SameSeedSameSwapsSameBoardAndScore) {
    data::GameData::getInstance()->setGuideLevel(999);
    for (int level : {3, 8}) {
        std::string first = play(level, 42, 8);
        std::string second = play(level, 42, 8);
        ASSERT_FALSE(first.empty());
        int moves = 0;
        for (size_t at = first.find(" score "); at != std::string::npos;
             at = first.find(" score ", at + 1))
            ++moves;
        // Guards against two runs that agree because little happened: two "did not settle" results
        // would be equal, but contain no moves.
        EXPECT_GE(moves, 5) << first;
        EXPECT_EQ(first, second) << "level " << level;
    }
}

}  // namespace
