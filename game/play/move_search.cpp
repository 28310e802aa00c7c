// Finding a possible move, the blinking hint, and reshuffling a board without moves.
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

bool GameScene::findSolution() {
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            Candy* a = searchPieceAt(x, y);
            if (!a || !a->isBasicType() || !a->canMove()) continue;
            const int k = a->type;
            auto hint = [&](Candy* second, int nx, int ny) {
                Candy* third = matchAt(nx, ny, k);
                if (!third) return false;
                ELOGD(kTag, "findSolution x: %d, y: %d, newx: %d, newy: %d", x, y, nx, ny);
                promptCandys(a, second, third);
                return true;
            };

            // Only cells of the board count; a hole is never part of a pattern.
            if (isValidCandyXY(x + 1, y)) {
                Candy* b = searchPieceAt(x + 1, y);
                if (b && b->type == k) {
                    if (isMoverAt(x + 2, y) &&
                        (hint(b, x + 2, y + 1) || hint(b, x + 2, y - 1) || hint(b, x + 3, y)))
                        return true;
                    if (isMoverAt(x - 1, y) &&
                        (hint(b, x - 1, y + 1) || hint(b, x - 1, y - 1) || hint(b, x - 2, y)))
                        return true;
                }
                Candy* c = searchPieceAt(x + 2, y);
                if (c && c->type == k && isMoverAt(x + 1, y) &&
                    (hint(c, x + 1, y + 1) || hint(c, x + 1, y - 1)))
                    return true;
            }

            if (isValidCandyXY(x, y + 1)) {
                Candy* b = searchPieceAt(x, y + 1);
                if (b && b->type == k) {
                    if (isMoverAt(x, y + 2) &&
                        (hint(b, x + 1, y + 2) || hint(b, x - 1, y + 2) || hint(b, x, y + 3)))
                        return true;
                    if (isMoverAt(x, y - 1) &&
                        (hint(b, x + 1, y - 1) || hint(b, x - 1, y - 1) || hint(b, x, y - 2)))
                        return true;
                }
                Candy* c = searchPieceAt(x, y + 2);
                if (c && c->type == k && isMoverAt(x, y + 1) &&
                    (hint(c, x + 1, y + 1) || hint(c, x - 1, y + 1)))
                    return true;
            }
        }
    }
    return false;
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
    for (Candy* p : hinted) {
        RefPtr<engine::Action> blink = engine::RepeatForever::create(
            engine::Sequence::create({engine::DelayTime::create(5.0f),
                                      engine::Blink::create(2.0f, 2), engine::Show::create()}));
        blink->setTag(kHintBlinkTag);
        p->runAction(blink);
    }
}

void GameScene::cancelPromptCandys() {
    for (const RefPtr<Candy>& p : promptSlots) {
        if (!isObjectValid(p.get())) continue;
        p->stopAllActionsByTag(kHintBlinkTag);
        p->setVisible(true);
    }
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            Candy* c = candies[x][y].get();
            if (!c || !c->getActionByTag(kHintBlinkTag)) continue;
            c->stopAllActionsByTag(kHintBlinkTag);
            // Stopped half way through a blink it would stay hidden.
            c->setVisible(true);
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
