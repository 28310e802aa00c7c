// Finding a possible move, the blinking hint, and reshuffling a board without moves.
#include <algorithm>
#include <utility>
#include <vector>

#include "base/localized_string.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/scene/actions.h"
#include "engine/scene/director.h"
#include "engine/text/label_bmfont.h"
#include "play/game_scene.h"

namespace play {

using engine::RefPtr;

namespace {
constexpr const char* kTag = "GameScene";
constexpr float kHintQuietSeconds = 5.0f;
constexpr float kHintBeatSeconds = 0.15f;
constexpr float kHintScale = 1.12f;
}  // namespace

// Pieces that left the board or are on their way out take part in no move.
Candy* GameScene::searchPieceAt(int x, int y) const {
    if (!isValidCandyXY(x, y)) return nullptr;
    Candy* c = candies[x][y].get();
    return isObjectValid(c) ? c : nullptr;
}

// A piece at (x, y) that could be swapped away.
bool GameScene::isMoverAt(int x, int y) const {
    Candy* c = searchPieceAt(x, y);
    return c && c->canMove();
}

// A piece at (x, y) that could be swapped in to complete a line of `type`.
Candy* GameScene::matchAt(int x, int y, int type) const {
    Candy* c = searchPieceAt(x, y);
    return c && c->canMove() && c->type == type ? c : nullptr;
}

namespace {

// A move the search found: the piece that is swapped in (mover) goes to the gap cell and
// completes a line with `a` and `partner`.
struct FoundMove {
    Candy *a, *partner, *mover;
    int gapX, gapY;
};

}  // namespace

double GameScene::rateMove(const Candy* mover, int gapX, int gapY) const {
    // The colours after the swap; -1 where nothing can line up.
    auto colourAt = [&](int x, int y) {
        if (x == gapX && y == gapY) return mover->type;
        if (x == mover->getX() && y == mover->getY()) {
            const Candy* g = searchPieceAt(gapX, gapY);
            return g && g->isBasicType() ? g->type : -1;
        }
        const Candy* c = searchPieceAt(x, y);
        return c && c->isBasicType() ? c->type : -1;
    };
    double value = 0;
    for (auto [cx, cy] : {std::pair{gapX, gapY}, std::pair{mover->getX(), mover->getY()}}) {
        const int k = colourAt(cx, cy);
        if (k < 1) continue;
        int left = cx, right = cx, bottom = cy, top = cy;
        while (isValidXY(left - 1, cy) && colourAt(left - 1, cy) == k) --left;
        while (isValidXY(right + 1, cy) && colourAt(right + 1, cy) == k) ++right;
        while (isValidXY(cx, bottom - 1) && colourAt(cx, bottom - 1) == k) --bottom;
        while (isValidXY(cx, top + 1) && colourAt(cx, top + 1) == k) ++top;
        const int h = right - left + 1, v = top - bottom + 1;
        if (h < 3 && v < 3) continue;
        std::vector<std::pair<int, int>> cleared;
        if (h >= 3)
            for (int x = left; x <= right; ++x) cleared.emplace_back(x, cy);
        if (v >= 3)
            for (int y = bottom; y <= top; ++y)
                if (y != cy || h < 3) cleared.emplace_back(cx, y);
        // What a player weighs: the special piece the line makes, the pieces and the ice it
        // takes, specials it sets off, and lines low on the board, which bring more down.
        if (h >= 5 || v >= 5)
            value += 10;
        else if (h >= 3 && v >= 3)
            value += 7;
        else if (h == 4 || v == 4)
            value += 4;
        int lowest = kBoardSize;
        for (auto [x, y] : cleared) {
            value += 1 + 2.0 * std::max(0, cells_.ice[x][y] - 1);
            const Candy* c = (x == cx && y == cy) ? nullptr : searchPieceAt(x, y);
            if (c && board::isSpecialPower(c->power)) value += 3;
            lowest = std::min(lowest, y);
        }
        value += 0.1 * (kBoardSize - 1 - lowest);
    }
    return value;
}

bool GameScene::findSolution() {
    hintMove = {-1, -1, -1, -1};
    std::vector<FoundMove> found;
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            Candy* a = searchPieceAt(x, y);
            if (!a || !a->isBasicType() || !a->canMove()) continue;
            const int k = a->type;
            // The piece of colour k at (nx, ny) swapped into the gap (gx, gy) completes the line.
            auto hint = [&](Candy* second, int gx, int gy, int nx, int ny) {
                Candy* third = matchAt(nx, ny, k);
                if (!third) return;
                ELOGD(kTag, "findSolution x: %d, y: %d, newx: %d, newy: %d", x, y, nx, ny);
                found.push_back({a, second, third, gx, gy});
            };

            // Only cells of the board count; a hole is never part of a pattern.
            if (isValidCandyXY(x + 1, y)) {
                Candy* b = searchPieceAt(x + 1, y);
                if (b && b->type == k) {
                    if (isMoverAt(x + 2, y)) {
                        hint(b, x + 2, y, x + 2, y + 1);
                        hint(b, x + 2, y, x + 2, y - 1);
                        hint(b, x + 2, y, x + 3, y);
                    }
                    if (isMoverAt(x - 1, y)) {
                        hint(b, x - 1, y, x - 1, y + 1);
                        hint(b, x - 1, y, x - 1, y - 1);
                        hint(b, x - 1, y, x - 2, y);
                    }
                }
                Candy* c = searchPieceAt(x + 2, y);
                if (c && c->type == k && isMoverAt(x + 1, y)) {
                    hint(c, x + 1, y, x + 1, y + 1);
                    hint(c, x + 1, y, x + 1, y - 1);
                }
            }

            if (isValidCandyXY(x, y + 1)) {
                Candy* b = searchPieceAt(x, y + 1);
                if (b && b->type == k) {
                    if (isMoverAt(x, y + 2)) {
                        hint(b, x, y + 2, x + 1, y + 2);
                        hint(b, x, y + 2, x - 1, y + 2);
                        hint(b, x, y + 2, x, y + 3);
                    }
                    if (isMoverAt(x, y - 1)) {
                        hint(b, x, y - 1, x + 1, y - 1);
                        hint(b, x, y - 1, x - 1, y - 1);
                        hint(b, x, y - 1, x, y - 2);
                    }
                }
                Candy* c = searchPieceAt(x, y + 2);
                if (c && c->type == k && isMoverAt(x, y + 1)) {
                    hint(c, x, y + 1, x + 1, y + 1);
                    hint(c, x, y + 1, x - 1, y + 1);
                }
            }
        }
    }
    if (found.empty()) return false;

    // The best move; among equals the first found.
    const FoundMove* best = &found.front();
    double bestValue = rateMove(best->mover, best->gapX, best->gapY);
    for (const FoundMove& m : found) {
        double v = rateMove(m.mover, m.gapX, m.gapY);
        if (v > bestValue + 1e-9) {
            best = &m;
            bestValue = v;
        }
    }
    hintMove = {best->mover->getX(), best->mover->getY(), best->gapX, best->gapY};
    if (guideShowsMove()) {
        // The guide's hand shows the move to make; a second pointer would contradict it.
        cancelPromptCandys();
        return true;
    }
    promptCandys(best->a, best->partner, best->mover);
    return true;
}

bool GameScene::guideShowsMove() const {
    return guideLayer && guideLayer->guiding && guideLayer->current() &&
           guideLayer->current()->handVisible;
}

void GameScene::findSolutionRetry() {
    if (findSolution()) {
        noSolutionCount = 0;
        poping = false;
        return;
    }
    ELOGD(kTag, "findSolutionRetry not find solution");
    ++noSolutionCount;
    if (noSolutionCount > 4) {
        ELOGI(kTag, "showFinishBar lose: no move after %d searches", noSolutionCount);
        showFinishBar(false);
        return;
    }

    // The settle step has already released input; the banner and the shuffle keep it blocked
    // until a search finds a move.
    poping = true;
    RefPtr<engine::Sprite> banner = engine::Sprite::create("share/tst2.png");
    if (!banner) {
        // Without its picture the board is still shuffled, so the level can go on.
        shuffleCandys();
        return;
    }
    engine::Size box = banner->getContentSize();
    if (RefPtr<engine::LabelBMFont> label = engine::LabelBMFont::create(
            LocalizedString("ts_no_swap_fruit", ""), "font/font_noswap.fnt")) {
        label->setIgnoreAnchorPointForPosition(false);
        label->setAnchorPoint({0.5f, 0.5f});
        label->setPosition(box.width / 2, box.height / 2);
        banner->addChild(label);
    }
    engine::Size screen = engine::Director::getInstance().getWinSize();
    engine::Vec2 start(screen.width / 2, screen.height + box.height);
    banner->setPosition(start);
    banner->runAction(engine::Sequence::create(
        {engine::MoveTo::create(0.5f, engine::Vec2(screen.width / 2, screen.height / 2)),
         engine::DelayTime::create(1.0f), engine::MoveTo::create(0.5f, start),
         engine::CallFunc::create([this](engine::Node* n) { onShowNoSwap(n); })}));
    overlayLayer->addChild(banner);
}

void GameScene::promptCandys(Candy* a, Candy* b, Candy* c) {
    cancelPromptCandys();
    Candy* hinted[3] = {a, b, c};
    for (Candy* p : hinted)
        if (!p || p->isMoving) return;
    for (int i = 0; i < 3; ++i) {
        // A piece of an earlier hint must not keep a slot number that now names another piece.
        if (Candy* old = promptSlots[i].get(); old && old != a && old != b && old != c)
            old->promptSlot = -1;
        promptSlots[i] = hinted[i];
        hinted[i]->promptSlot = i;
    }
    ELOGD(kTag, "promptCandys candy1: %d,%d, candy2: %d,%d, candy3: %d,%d", a->getX(), a->getY(),
          b->getX(), b->getY(), c->getX(), c->getY());
    // After five quiet seconds the two pieces of the line swell and the piece to swap nudges
    // towards its gap, twice; again every few seconds. Nothing is ever hidden.
    engine::Vec2 nudge(static_cast<float>(hintMove[2] - hintMove[0]),
                       static_cast<float>(hintMove[3] - hintMove[1]));
    if (hintMove[0] != c->getX() || hintMove[1] != c->getY()) nudge = {};
    nudge = nudge * (kCellSize * 0.18f);
    for (Candy* p : hinted) {
        std::vector<RefPtr<engine::FiniteTimeAction>> steps{
            engine::DelayTime::create(kHintQuietSeconds)};
        for (int i = 0; i < 2; ++i) {
            if (p == c) {
                steps.push_back(engine::MoveBy::create(kHintBeatSeconds, nudge));
                steps.push_back(engine::MoveBy::create(kHintBeatSeconds, nudge * -1.0f));
            } else {
                steps.push_back(engine::ScaleTo::create(kHintBeatSeconds, kHintScale));
                steps.push_back(engine::ScaleTo::create(kHintBeatSeconds, 1.0f));
            }
        }
        RefPtr<engine::Action> motion =
            engine::RepeatForever::create(engine::Sequence::create(steps));
        motion->setTag(kHintTag);
        p->runAction(motion);
    }
}

void GameScene::cancelPromptCandys() {
    // Stopped half way, a piece would stay swollen or off its cell.
    auto settleBack = [this](Candy* p) {
        p->stopAllActionsByTag(kHintTag);
        p->setScale(1.0f);
        p->setPosition(xyToBoxPos(p->getX(), p->getY()));
    };
    for (const RefPtr<Candy>& p : promptSlots)
        if (isObjectValid(p.get()) && p->getActionByTag(kHintTag)) settleBack(p.get());
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            Candy* c = candies[x][y].get();
            if (!c || !c->getActionByTag(kHintTag)) continue;
            settleBack(c);
            ELOGD(kTag, "cancelPromptCandys: %d, %d", x, y);
        }
    }
}

void GameScene::onShowNoSwap(engine::Node* node) {
    if (node) node->removeFromParent();
    shuffleCandys();
}

void GameScene::shuffleCandys() {
    ELOGD(kTag, "shuffleCandys");
    clearSelection();
    cancelPromptCandys();
    poping = true;
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            if (!isValidCandyXY(x, y)) continue;
            Candy* c = candies[x][y].get();
            if (!isObjectValid(c)) continue;

            if (c->isBasicType() && c->power == POWER_NONE) {
                bool forbidden[7] = {};
                // The two cells on one side hold a line of a colour: that colour would make three.
                auto forbidPair = [&](int nearX, int nearY, int farX, int farY) {
                    if (!isValidXY(nearX, nearY) || !isValidXY(farX, farY)) return;
                    Candy* nearPiece = candies[nearX][nearY].get();
                    Candy* farPiece = candies[farX][farY].get();
                    if (!nearPiece || !farPiece || !farPiece->isBasicType() ||
                        nearPiece->type != farPiece->type)
                        return;
                    forbidden[farPiece->type] = true;
                };
                forbidPair(x - 1, y, x - 2, y);
                forbidPair(x + 1, y, x + 2, y);
                forbidPair(x, y - 1, x, y - 2);
                forbidPair(x, y + 1, x, y + 2);
                std::vector<int> allowed;
                for (int k = 1; k <= colorCount && k <= 6; ++k)
                    if (!forbidden[k]) allowed.push_back(k);
                if (!allowed.empty())
                    c->setType(allowed[engine::arc4random() % allowed.size()], POWER_NONE);
            }

            float delay = static_cast<float>(engine::lrand48() / 2147483648.0 * 0.3 + 0.1);
            c->setOpacity(0);
            c->setScale(0.5f);
            c->runAction(engine::Sequence::create(
                {engine::DelayTime::create(delay),
                 engine::Spawn::create(
                     {engine::FadeIn::create(0.25f), engine::ScaleTo::create(0.25f, 1.0f)})}));
        }
    }
    scheduleOnce([this](float) { findSolutionRetry(); }, 1.0f, kSearchKey);
}

}  // namespace play
