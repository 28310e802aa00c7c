// The settle step after a move and the board elements that act in it: countdown bombs,
// chocolate, machines and the bear.
#include <optional>

#include "board/bear_jump.h"
#include "board/cell_clearing.h"
#include "board/countdown_bomb.h"
#include "board/element_targets.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/scene/actions.h"
#include "play/game_scene.h"
#include "services/sound.h"

namespace play {

using engine::RefPtr;

namespace {
constexpr const char* kTag = "GameScene";
}  // namespace

bool GameScene::boardIsStill() const {
    if (!fallingPieces.empty() || pendingHits > 0 || elementPass_ || !pendingAreaBombs.empty() ||
        !pendingBigAreaBombs.empty() || isScheduled(kSearchKey) || timeUpSettlePending_)
        return false;
    for (const auto& column : views_)
        for (const RefPtr<Candy>& c : column)
            if (c && c->piece().moving) return false;
    return true;
}

void GameScene::onHintHide(engine::Node* node) {
    ELOGD(kTag, "GameScene::onHintHide");
    if (node) node->removeFromParent();
    touchCandy.reset();
    // A timed level's clock can end it with a piece selected or a hint showing.
    clearSelection();
    cancelPromptCandys();
    lastDropCombo = 0;
    poping = false;
    if (elementPass_) {
        resumeSettle();
        return;
    }

    // A timed level counts no moves, so goals_.movesLeft never changes there: every settle of such
    // a level comes from a move, a booster or the clock running out, and each one goes on to the
    // end decision, the board elements and the move search.
    bool timed = levelItem && levelItem->stageType == data::LevelItem::kTimed;
    if (!isFinish && lastSettledStep == goals_.movesLeft && m_propType != 1 && !timed) {
        m_propType = 0;
        showArmedBooster();
        return;
    }
    lastSettledStep = goals_.movesLeft;

    if (guideLayer) {
        if (guideLayer->guiding) {
            guideLayer->next();
        } else {
            guideLayer->removeFromParent();
            guideLayer.reset();
        }
    }

    if (awardTime()) {
        isFinish = true;
        return;
    }
    if (judgeFinish()) return;

    if (m_propType == 0 && !finishJudged && !isFinish) {
        if (countDownBombs()) return;
        if (!qklRemoved) addQKL();
        bool acted = checkMachine();
        acted = checkBear() || acted;
        if (acted) {
            // Input stays blocked until this search: run in the middle of a new move, it would
            // release input while that move's cascade is still running.
            poping = true;
            scheduleOnce(
                [this](float) {
                    // The pass filling the bear's old cell runs the search when it ends.
                    if (!elementPass_) findSolutionRetry();
                },
                1.0f, kSearchKey);
        } else {
            findSolutionRetry();
        }
    }
    m_propType = 0;
    showArmedBooster();
}

bool GameScene::countDownBombs() {
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            Candy* bomb = candyAt(x, y);
            if (!isObjectValid(bomb) || bomb->piece().power != POWER_DL) continue;
            const board::CountdownTick tick = board::tickCountdown(bomb->getCountDown());
            if (tick.pulses && !bomb->getActionByTag(kCountdownPulseTag)) {
                RefPtr<engine::Action> pulse = engine::RepeatForever::create(
                    engine::Sequence::create({engine::ScaleTo::create(0.5f, 0.8f),
                                              engine::ScaleTo::create(0.5f, 1.1f)}));
                pulse->setTag(kCountdownPulseTag);
                bomb->runAction(pulse);
            }
            if (tick.countdown != bomb->getCountDown()) bomb->setCountDown(tick.countdown);
            if (tick.goesOff) {
                bomb->stopAllActionsByTag(kCountdownPulseTag);
                bomb->runAction(engine::ScaleTo::create(1.0f, 2.0f));
                services::playEffectIfOn("sounds/bomb.mp3");
                ELOGI(kTag, "showFinishBar lose: countdown bomb at %d,%d", x, y);
                showFinishBar(false);
                return true;
            }
        }
    }
    return false;
}

bool GameScene::hasPieceOfType(int type, int otherType) const {
    for (const auto& column : views_)
        for (const RefPtr<Candy>& c : column)
            if (c && (c->piece().type == type || c->piece().type == otherType)) return true;
    return false;
}

void GameScene::addQKL() {
    // Most boards have no chocolate: the picture of the board is taken only where one could spread.
    if (!hasPieceOfType(TYPE_CHOCOLATE, TYPE_CHOCOLATE_SOURCE)) return;
    if (const std::optional<board::CellPos> at = board::chocolateSpreadTarget(cells_, occupants()))
        candyAt(at->x, at->y)->setType(TYPE_CHOCOLATE, POWER_BLOCK);
}

bool GameScene::checkMachine() {
    if (!hasPieceOfType(TYPE_MACHINE)) return false;
    const std::optional<board::CellPos> at = board::machineTarget(cells_, occupants());
    if (!at) return false;
    poping = true;
    RefPtr<Candy> piece(candyAt(at->x, at->y));
    piece->runAction(engine::Sequence::create(
        {engine::FadeOut::create(0.3f),
         engine::CallFunc::create([this, piece] { onCheckMachineChangeType(piece.get()); }),
         engine::FadeIn::create(0.3f)}));
    return true;
}

void GameScene::onCheckMachineChangeType(Candy* piece) {
    if (isObjectValid(piece))
        piece->setType(board::kBoxContents[engine::arc4random() % 5], POWER_BLOCK);
    releaseAfterElement();
}

bool GameScene::checkBear() {
    if (!bearCandy) return false;
    Candy* bear = bearCandy.get();
    if (bear->piece().power != POWER_BLOCK) {
        --bear->piece().stateCounter;
        if (bear->piece().stateCounter < 1) bear->setType(TYPE_BEAR, POWER_BLOCK);
        return false;
    }

    const int bx = bear->getX(), by = bear->getY();
    // Only the bear itself jumps; a bear that is no longer in its cell stays put.
    if (!isValidXY(bx, by) || candyAt(bx, by) != bear || !isObjectValid(bear)) return true;

    const std::optional<board::CellPos> landing = board::drawBearLanding(occupants());
    if (!landing) return true;

    const int tx = landing->x, ty = landing->y;
    RefPtr<Candy> target(candyAt(tx, ty));
    target->leaveLayer();
    listInCell(tx, ty, bearCandy);
    listInCell(bx, by, nullptr);
    bear->setCell(tx, ty);
    bear->runAction(engine::Sequence::create(
        {engine::MoveTo::create(0.5f, xyToBoxPos(tx, ty)),
         engine::CallFunc::create([this](engine::Node* n) { onBearMoved(n); })}));
    return true;
}

void GameScene::onBearMoved(engine::Node*) {
    // The bear's old cell is filled at once, by a pass of its own, rather than left empty until
    // the next move's cascade: the board is still between moves, and a still board has no hole.
    elementPass_ = true;
    poping = true;
    clearResult(1);
}

void GameScene::resumeSettle() {
    // What that pass cleared counts in this move: the goal may be met now. The elements have had
    // their turn and do not act again.
    elementPass_ = false;
    bool decided = awardTime();
    if (decided) isFinish = true;
    decided = decided || judgeFinish();
    if (decided || isFinish) {
        unschedule(kSearchKey);
        return;
    }
    if (isScheduled(kSearchKey)) {
        poping = true;  // the settle's delayed search releases input
    } else {
        findSolutionRetry();
    }
}

void GameScene::releaseAfterElement() {
    // The settle keeps input blocked until its delayed search, which releases it.
    if (!isScheduled(kSearchKey)) poping = false;
}

}  // namespace play
