// The hint of the best move the board offers (found by board/move_search), and reshuffling a
// board without moves.
#include <algorithm>
#include <optional>
#include <vector>

#include "base/localized_string.h"
#include "board/fresh_colours.h"
#include "board/move_search.h"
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

bool GameScene::findSolution() {
    hintMove = {-1, -1, -1, -1};
    const board::Occupants pieces = occupants();
    const board::MoveSearch search = board::searchMoves(cells_, pieces);
    for (const board::Move& m : search.moves)
        ELOGD(kTag, "findSolution x: %d, y: %d, newx: %d, newy: %d", m.first.x, m.first.y,
              m.mover.x, m.mover.y);
    const std::optional<board::Move>& best = search.best;
    if (!best) return false;
    hintMove = {best->mover.x, best->mover.y, best->gap.x, best->gap.y};
    if (guideShowsMove()) {
        // The guide's hand shows the move to make; a second pointer would contradict it.
        cancelPromptCandys();
        return true;
    }
    promptCandys(candyAt(best->first.x, best->first.y), candyAt(best->partner.x, best->partner.y),
                 candyAt(best->mover.x, best->mover.y));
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
            base::LocalizedString("ts_no_swap_fruit", ""), "font/font_noswap.fnt")) {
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
        if (!p || p->piece().moving) return;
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
        std::vector<RefPtr<engine::FiniteTimeAction>> steps;
        steps.reserve(5);
        steps.push_back(engine::DelayTime::create(kHintQuietSeconds));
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
        hintedPieces_.emplace_back(p);
    }
}

void GameScene::cancelPromptCandys() {
    // Stopped half way, a piece would stay swollen or off its cell.
    auto settleBack = [](Candy* p) {
        p->stopAllActionsByTag(kHintTag);
        p->setScale(1.0f);
        p->setPosition(xyToBoxPos(p->getX(), p->getY()));
    };
    for (const RefPtr<Candy>& p : promptSlots)
        if (isObjectValid(p.get()) && p->getActionByTag(kHintTag)) settleBack(p.get());
    auto hinted = [this](const Candy* c) {
        for (const RefPtr<Candy>& h : hintedPieces_)
            if (h.get() == c) return true;
        return false;
    };
    // Settled in the order of their cells; most calls find no piece still in its motion.
    const bool anyInMotion =
        std::any_of(hintedPieces_.begin(), hintedPieces_.end(),
                    [](const RefPtr<Candy>& h) { return h->getActionByTag(kHintTag) != nullptr; });
    for (int x = 0; x < kBoardSize && anyInMotion; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            Candy* c = candyAt(x, y);
            if (!c || !hinted(c) || !c->getActionByTag(kHintTag)) continue;
            settleBack(c);
            ELOGD(kTag, "cancelPromptCandys: %d, %d", x, y);
        }
    }
    // A piece off the grid may still run its motion; it stays listed until that stops.
    std::erase_if(hintedPieces_,
                  [](const RefPtr<Candy>& h) { return !h->getActionByTag(kHintTag); });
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
    // Each new colour is seen by the cells after it.
    board::Occupants pieces = occupants();
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            if (!isValidCandyXY(x, y)) continue;
            Candy* c = candyAt(x, y);
            if (!isObjectValid(c)) continue;

            if (c->piece().isBasicType() && c->piece().power == POWER_NONE) {
                const std::vector<int> allowed =
                    board::coloursMakingNoLine(pieces, x, y, colorCount);
                if (!allowed.empty()) {
                    c->setType(allowed[engine::arc4random() % allowed.size()], POWER_NONE);
                    pieces[x][y].piece = c->piece();
                }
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
