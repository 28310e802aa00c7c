// The end-of-level bonus: specials left on the board fire, and moves left over when a goal is met
// early turn into points and hits on the board.
#include <algorithm>
#include <functional>

#include "base/label_text.h"
#include "base/localized_string.h"
#include "board/bonus_picks.h"
#include "engine/base/log.h"
#include "engine/scene/actions.h"
#include "engine/scene/director.h"
#include "play/game_scene.h"
#include "services/sound.h"

namespace play {

using engine::RefPtr;

namespace {

// A range test, so it depends on the numbering of the power constants: whatever lies between
// POWER_BZ and POWER_H counts as a special.
bool isBonusSpecial(int power) {
    return power >= POWER_BZ && power <= POWER_H;
}

// "Bonus time!": grows in, stays, fades; then `done` with the banner (or with nothing when the
// picture is missing, so the bonus still goes on).
void showBonusBanner(engine::Node* parent, std::function<void(engine::Node*)> done) {
    services::playEffectIfOn("sounds/achieve.wav");
    RefPtr<engine::Sprite> banner = engine::Sprite::create("share/tst1.png");
    if (!banner || !parent) {
        done(nullptr);
        return;
    }
    engine::Size screen = engine::Director::getInstance().getVisibleSize();
    banner->setPosition(screen.width / 2, screen.height / 2);
    banner->setScale(0);
    if (RefPtr<engine::LabelBMFont> text = engine::LabelBMFont::create(
            base::LocalizedString("ts_splash_time", ""), "font/font_banner.fnt")) {
        engine::Size size = banner->getContentSize();
        text->setPosition(size.width / 2, size.height / 2);
        text->runAction(engine::Sequence::create({engine::ScaleTo::create(0.5f, 1.0f),
                                                  engine::DelayTime::create(1.0f),
                                                  engine::FadeOut::create(0.5f)}));
        banner->addChild(text);
    }
    banner->runAction(engine::Sequence::create(
        {engine::ScaleTo::create(0.5f, 1.0f), engine::DelayTime::create(1.0f),
         engine::FadeOut::create(0.5f), engine::CallFunc::create(std::move(done))}));
    parent->addChild(banner);
}

}  // namespace

bool GameScene::awardTime() {
    // This settle is the one a timed level's clock waits for, if it was waiting.
    timeUpSettlePending_ = false;
    const int kind = levelKind();
    ELOGD("GameScene", "awardTime stageType: %d, leftStep: %d", kind, goals_.movesLeft);
    ELOGD("GameScene", "awardTime leftJelly: %d", goals_.iceLeft);
    ELOGD("GameScene", "awardTime leftFruit: %d, %d", goals_.fruitLeft[0], goals_.fruitLeft[1]);

    if ((kind == data::LevelItem::kTimed && timeRanOut()) ||
        (kind == data::LevelItem::kScore && goals_.movesLeft == 0)) {
        if (hasPowerCandy() && !bonusPhase) {
            startPopAllPower(true);
            return true;
        }
        return false;
    }

    bool goalMet =
        goals_.movesLeft > 0 && ((kind == data::LevelItem::kIce && goals_.iceLeft <= 0) ||
                                 (kind == data::LevelItem::kFruit && goals_.fruitLeft[0] <= 0 &&
                                  goals_.fruitLeft[1] <= 0) ||
                                 (kind == data::LevelItem::kCollect && goals_.targetLeft[0] <= 0 &&
                                  goals_.targetLeft[1] <= 0 && goals_.targetLeft[2] <= 0));
    if (!goalMet) return false;
    if (hasPowerCandy() && !bonusPhase) {
        startPopAllPower(true);
    } else if (bonusPhase) {
        if (kind == data::LevelItem::kFruit) {
            popAwardHSCandy();
        } else {
            popAwardDropCandy();
        }
    } else {
        runAction(engine::Sequence::create(
            {engine::DelayTime::create(1.0f),
             engine::CallFunc::create([this] { delayedStartAwardStep(); })}));
    }
    return true;
}

bool GameScene::hasPowerCandy() {
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y)
            if (Candy* c = candyAt(x, y);
                c && !c->piece().leaving() && isBonusSpecial(c->piece().power))
                return true;
    return false;
}

bool GameScene::startPopAllPower(bool) {
    if (bonusPhase) return false;
    // Set before the one-second wait, not after it, so a second call during the wait is refused
    // and the specials are fired by one callback.
    bonusPhase = true;
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(1.0f),
         engine::CallFunc::create([this] { delayedStartPopAllPower(); })}));
    return false;
}

void GameScene::delayedStartPopAllPower() {
    showBonusBanner(overlayLayer.get(), [this](engine::Node* banner) { popAllPower(banner); });
}

void GameScene::delayedStartAwardStep() {
    if (bonusPhase) return;
    bonusPhase = true;
    showBonusBanner(overlayLayer.get(), [this](engine::Node* banner) {
        if (banner) banner->removeFromParent();
        if (levelKind() == data::LevelItem::kFruit) {
            popAwardHSCandy();
        } else {
            popAwardDropCandy();
        }
    });
}

bool GameScene::popAllPower(engine::Node* node) {
    if (node) node->removeFromParent();
    auto pending = [this](const Candy* c) {
        auto has = [c](const std::vector<RefPtr<Candy>>& list) {
            return std::any_of(list.begin(), list.end(),
                               [c](const RefPtr<Candy>& p) { return p.get() == c; });
        };
        return has(pendingAreaBombs) || has(pendingBigAreaBombs);
    };
    int fired = 0;
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            Candy* c = candyAt(x, y);
            // A special already set off by an earlier one is on its way out, and the second stage
            // of an area bomb explodes when the board settles; neither fires here.
            if (!isObjectValid(c) || pending(c)) continue;
            if (fireSpecial(x, y, c->piece().power)) ++fired;
        }
    }
    if (fired > 0) {
        clearResult(1);
        return true;
    }
    // Nothing to fire (the board cannot have changed during the banner, but the bonus must not
    // stall): settle at once, which goes on to the award step or the end decision.
    onHintHide(nullptr);
    return false;
}

void GameScene::popAwardDropCandy() {
    const int n = goals_.movesLeft;
    const std::vector<board::CellPos> landings =
        board::drawDistinctCells(board::occupiedCells(occupants()), n);
    const float H = engine::Director::getInstance().getVisibleSize().height;
    for (size_t k = 0; k < landings.size(); ++k) {
        const int i = static_cast<int>(k), x = landings[k].x, y = landings[k].y;
        RefPtr<Candy> award = Candy::create(candyAt(x, y)->piece().type, POWER_AWARD);
        if (!award) continue;
        engine::Vec2 centre = xyToBoxPos(x, y);
        award->setCell(x, y);
        award->setPosition(centre.x, H);
        float h = (H - centre.y) / kCellSize;
        float duration = (1 + 0.1f * static_cast<float>(i)) / (1 + 0.1f * h);
        award->runAction(engine::Sequence::create(
            {engine::EaseSineIn::create(engine::MoveTo::create(duration, centre)),
             engine::CallFunc::create([this, award] { onPowerDroped(award.get()); })}));
        awardPieces.push_back(award);
        (effectLayer ? static_cast<engine::Node*>(effectLayer.get()) : this)->addChild(award);
    }
    goals_.movesLeft = 0;
    // The counter shows the moves still to land and counts down as each award piece arrives.
    bonusMovesShown_ = awardPieces.empty() ? 0 : n;
    base::setLabelFormat(lbLeftStep.get(), "%d", bonusMovesShown_);
    runAction(engine::Sequence::create({engine::DelayTime::create(1 + 0.1f * static_cast<float>(n)),
                                        engine::CallFunc::create([this] { onClearResult(); })}));
}

void GameScene::onPowerDroped(Candy* piece) {
    ELOGD("GameScene", "onPowerDroped");
    RefPtr<Candy> award(piece);
    services::playEffectIfOn("sounds/drop.wav");
    award->removeFromParent();
    awardPieces.erase(std::remove(awardPieces.begin(), awardPieces.end(), award),
                      awardPieces.end());
    int x = award->getX(), y = award->getY();
    showBonusMovesLeft(awardPieces.empty() ? 0 : --bonusMovesShown_);
    removeCandy(x, y);
    showScore(x, y, award->piece().type, 3000);
}

void GameScene::popAwardHSCandy() {
    const int n = std::min(goals_.movesLeft, 3);
    std::vector<RefPtr<Candy>> picked;
    for (const board::CellPos& c : board::drawDistinctCells(board::colourCells(occupants()), n))
        picked.push_back(candyAt(c.x, c.y));
    // Every turn uses a move, with or without a piece to convert, so the award steps end.
    for (int i = 0; i < n; ++i) {
        removeStep();
        if (picked.empty()) continue;
        RefPtr<Candy> piece = picked.back();
        picked.pop_back();
        if (!isObjectValid(piece.get()) || piece->piece().moving) continue;
        piece->runAction(engine::Sequence::create(
            {engine::DelayTime::create(0.1f * static_cast<float>(i)),
             engine::CallFunc::create([this, piece] { onChangeType(piece.get()); })}));
        piece->runAction(engine::Sequence::create(
            {engine::DelayTime::create(0.3f),
             engine::CallFunc::create([this, piece] { onPowerPop(piece.get()); })}));
    }
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.6f), engine::CallFunc::create([this] { onClearResult(); })}));
}

void GameScene::onChangeType(Candy* piece) {
    if (!isObjectValid(piece)) return;
    // The parity of the moves left once the whole award step has used its moves.
    piece->setType(piece->piece().type, board::bonusStripePower(goals_.movesLeft));
    showScore(piece->getX(), piece->getY(), piece->piece().type, 3000);
}

void GameScene::onPowerPop(Candy* piece) {
    if (!isObjectValid(piece)) return;
    int x = piece->getX(), y = piece->getY();
    ELOGD("GameScene", "onPowerPop power: %d, x: %d, y: %d", piece->piece().power, x, y);
    if (piece->piece().power == POWER_H) {
        popH(x, y);
    } else if (piece->piece().power == POWER_S) {
        popS(x, y);
    }
}

// Closes an award step by starting the pass whose settle leads back to awardTime.
void GameScene::onClearResult() {
    ELOGD("GameScene", "onClearResult");
    clearResult(1);
}

}  // namespace play
