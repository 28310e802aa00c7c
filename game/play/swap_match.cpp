// Swapping two neighbouring pieces, and clearing the lines a piece completes (found by
// board/lines).
#include <algorithm>

#include "base/integer_format.h"
#include "board/lines.h"
#include "board/swap_outcome.h"
#include "data/candy_game_data.h"
#include "engine/base/log.h"
#include "engine/scene/actions.h"
#include "play/game_scene.h"
#include "services/analytics.h"
#include "services/sound.h"

namespace play {

using engine::RefPtr;

namespace {
constexpr const char* kTag = "GameScene";

const char* powerName(int power) {
    switch (power) {
        case POWER_CS:
            return "POWER_CS";
        case POWER_BZ:
            return "POWER_BZ";
        case POWER_S:
            return "POWER_S";
        default:
            return "POWER_H";
    }
}
constexpr float kSwapSeconds = 0.2f;
constexpr float kSwapBackPause = 0.1f;
}  // namespace

void GameScene::swapCandy(Candy* a, Candy* b, bool recover) {
    if (!isObjectValid(a) || !isObjectValid(b) || !a->piece().canMove() || !b->piece().canMove())
        return;
    poping = true;
    clearSelection();
    cancelPromptCandys();
    RefPtr<Candy> pa(a), pb(b);
    pieces_.swap(a->pieceHandle(), b->pieceHandle());
    views_[a->getX()][a->getY()] = pa;
    views_[b->getX()][b->getY()] = pb;
    ELOGD(kTag, "swapCandy candy: x,y: %d,%d", a->getX(), a->getY());

    engine::Vec2 from = a->getPosition();
    if (recover) {
        a->runAction(engine::Sequence::create(
            {engine::MoveTo::create(kSwapSeconds, b->getPosition()),
             engine::DelayTime::create(kSwapBackPause),
             engine::CallFunc::create([this, pa, pb] { onSwapRecoverEnd(pa.get(), pb.get()); })}));
        services::playEffectIfOn("sounds/swap_error.wav");
    } else {
        a->runAction(engine::Sequence::create(
            {engine::MoveTo::create(kSwapSeconds, b->getPosition()),
             engine::CallFunc::create([this, pa, pb] { onSwapEnd(pa.get(), pb.get()); })}));
    }
    b->runAction(engine::MoveTo::create(kSwapSeconds, from));

    if (!levelStarted) {
        // Only the highest unlocked level costs a life, on the first swap attempt.
        data::CandyGameData* catalogue = data::CandyGameData::getInstance();
        const int level = levelNumber();
        if (levelItem && level == catalogue->getMaxLevel()) catalogue->addLifeCount(-1);
        levelStarted = true;
        services::analytics::GAMission::onBegin("level" + std::to_string(level));
        services::analytics::GAMission::onBegin("mission" + std::to_string(level));
    }
    qklRemoved = false;
}

void GameScene::onSwapRecoverEnd(Candy* a, Candy* b) {
    for (Candy* c : {a, b}) {
        c->piece().moving = false;
        c->setPosition(xyToBoxPos(c->getX(), c->getY()));
    }
    poping = false;
    // Searched once the pieces are home: a search that finds a move releases input, which must
    // not happen while the swap-back still runs (a second swap could start, and this callback
    // would then release input in the middle of it).
    findSolutionRetry();
}

void GameScene::onSwapEnd(Candy* a, Candy* b) {
    ELOGD(kTag, "onSwapEnd");
    a->piece().moving = false;
    b->piece().moving = false;
    if (!isObjectValid(a) || !isObjectValid(b)) {
        // Something took a piece off the board during the swap: let the board settle normally.
        clearResult(1);
        return;
    }

    const board::SwapOutcome outcome = board::swapOutcome(a->piece(), b->piece());
    if (outcome == board::SwapOutcome::CombineSpecials) {
        ELOGD(kTag, "onSwapEnd two candy power > 0");
        if (a->piece().power == POWER_CS && b->piece().power == POWER_CS)
            ELOGD(kTag, "onSwapEnd double POWER_CS");
        SwapPiece pa{a->piece().type, a->piece().power, a->getX(), a->getY(), a->getPosition()};
        SwapPiece pb{b->piece().type, b->piece().power, b->getX(), b->getY(), b->getPosition()};
        removeCandy(pa.x, pa.y, true);
        removeCandy(pb.x, pb.y, true);
        // The move is counted before its pass starts: a pass that moves nothing settles the board
        // at once, and a settle that does not see the move skips the end decision and the search.
        removeStep();
        combineSpecials(pa, pb);
        return;
    }
    if (outcome != board::SwapOutcome::Lines) {
        Candy* bomb = outcome == board::SwapOutcome::FirstIsBomb ? a : b;
        Candy* other = bomb == a ? b : a;
        services::playEffectIfOn("sounds/cs.wav");
        popCS(bomb->getX(), bomb->getY(), other->piece().type);
        return;
    }

    bool foundA = getResult(a, 1);
    bool foundB = getResult(b, 1);
    if (foundA || foundB) {
        removeStep();  // before the pass, as above
        clearResult(1);
        return;
    }

    touchCandy.reset();
    swapCandy(a, b, true);
}

bool GameScene::getResult(Candy* c, int combo) {
    if (!c || !c->piece().isBasicType() || !isObjectValid(c)) return false;
    const int x = c->getX(), y = c->getY(), k = c->piece().type;
    // The pieces still falling or swapping join no line yet.
    const board::Lines lines = board::runsThrough(x, y, [&](int i, int j) {
        Candy* o = candyAt(i, j);
        return o && !o->piece().moving && o->piece().type == k;
    });

    int lineScore = 0;
    auto clearCell = [&](int i, int j) {
        Candy* p = candyAt(i, j);
        if (!p) return;
        switch (p->piece().power) {
            case POWER_NONE:
            case POWER_DL:
            case POWER_TIME:
            case POWER_LOCK:
            case POWER_COVER:
            case POWER_LOCK_COVER:
                lineScore += removeCandy(i, j);
                break;
            case POWER_BZ:
                popBZ(i, j);
                break;
            case POWER_S:
                popS(i, j);
                break;
            case POWER_H:
                popH(i, j);
                break;
            default:
                break;  // a colour bomb stays inside a line of its own colour
        }
    };
    if (lines.hasRow())
        for (int i = lines.left; i <= lines.right; ++i) clearCell(i, y);
    if (lines.hasColumn())
        for (int j = lines.bottom; j <= lines.top; ++j) clearCell(x, j);
    if (!lines.any()) return false;

    const int power = lines.special();
    if (power != POWER_NONE) ELOGD(kTag, "getResult create %s", powerName(power));
    lineScore += lines.points(combo);
    if (power != POWER_NONE && !candyAt(x, y)) {
        addCandy(x, y, k, power);
        if (candyAt(x, y)) services::playEffectIfOn("sounds/teshu_candy.wav");
    }

    if (lineScore > 0) showScore(x, y, k, lineScore);
    char sound[32];
    base::formatIntegersInto(sound, sizeof sound, "sounds/pop%d.wav", std::clamp(combo, 1, 5));
    services::playEffectIfOn(sound);
    return true;
}

}  // namespace play
