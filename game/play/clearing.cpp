// Hitting cells (what a hit does is the board's, board/cell_clearing): ice and goal counters, the
// floating score of a cell, the piece's vanishing; the specials' effects.
#include <algorithm>
#include <optional>

#include "base/integer_format.h"
#include "board/cell_clearing.h"
#include "board/colour_bomb.h"
#include "board/level_judgement.h"
#include "board/special_reach.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/render/texture.h"
#include "engine/scene/actions.h"
#include "play/game_scene.h"
#include "services/sound.h"

namespace play {

using engine::RefPtr;

namespace {
constexpr const char* kTag = "GameScene";
constexpr uint32_t kSingleIceGid = 4;

engine::Color4F colourOfType(int type) {
    // The pieces' own hues (the purple piece is violet, not magenta).
    static constexpr unsigned char kRgb[6][3] = {{255, 220, 40}, {180, 90, 255}, {255, 60, 80},
                                                 {255, 140, 30}, {60, 230, 90},  {60, 140, 255}};
    const unsigned char* c = kRgb[type - 1];
    return {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f};
}
}  // namespace

engine::ParticleSystem* GameScene::addCellEffect(const char* file, engine::Vec2 at, int tintType) {
    if (!effectLayer) return nullptr;
    RefPtr<engine::ParticleSystem> effect = engine::ParticleSystem::create(file);
    if (!effect) return nullptr;
    if (tintType >= 1 && tintType <= 6) {
        // A white-hot core in the piece's colour that fades out as it spreads, not a flat streak.
        engine::Color4F c = colourOfType(tintType);
        effect->setStartColor(
            {0.45f + 0.55f * c.r, 0.45f + 0.55f * c.g, 0.45f + 0.55f * c.b, 1.0f});
        effect->setEndColor({c.r, c.g, c.b, 0.0f});
    }
    effect->setPosition(at);
    effect->setAutoRemoveOnFinish(true);
    effectLayer->addChild(effect);
    return effect.get();
}

std::string GameScene::nextDelayKey(const char* what) {
    return std::string(what) + std::to_string(++delayKeySeq_);
}

int GameScene::removeCandy(int x, int y, bool withScore) {
    Candy* piece = candyAt(x, y);
    if (!piece || piece->piece().moving) return 0;
    const int K = piece->piece().type, P = piece->piece().power,
              stage = piece->piece().stateCounter;

    const board::Piece cleared = piece->piece();
    int score = board::pointsForClearing(cleared);
    if (const int icePoints = cells_.breakIce(x, y)) {
        const engine::Vec2 tile(float(x), float(posYToTileCoorY(y)));
        if (iceLayer && cells_.ice[x][y] == 2)
            iceLayer->setTileGID(kSingleIceGid, tile);
        else if (iceLayer)
            iceLayer->removeTileAt(tile);
        --goals_.iceLeft;
        score += icePoints;
    }

    if (K == TYPE_CHOCOLATE) qklRemoved = true;
    if (P == POWER_DL) {
        ELOGD(kTag, "removeCandy POWER_DL: %d, %d", x, y);
        ++pendingBombRefills;
    }
    if (!bonusPhase && P == POWER_TIME) goals_.secondsLeft += 5;

    if (m_propType == 0 && piece->piece().isBasicType() && !board::isWrapped(P)) {
        static constexpr int kAround[4][2] = {
            {0, 1}, {1, 0}, {0, -1}, {-1, 0}};  // up, right, down, left
        for (const auto& d : kAround) {
            const int nx = x + d[0], ny = y + d[1];
            Candy* n = candyAt(nx, ny);
            if (!n) continue;
            switch (board::neighbourHit(n->piece())) {
                case board::NeighbourHit::Cleared: {
                    // A neighbour that shows its own score has booked it already; adding it here
                    // too would count it twice.
                    const int hit = removeCandy(nx, ny, withScore);
                    if (!withScore) score += hit;
                    break;
                }
                case board::NeighbourHit::LosesLayer:
                    n->setType(n->piece().type - 1, POWER_BLOCK);
                    break;
                case board::NeighbourHit::Opens:
                    n->setType(board::kBoxContents[engine::arc4random() % 5], POWER_BLOCK);
                    break;
                case board::NeighbourHit::FallsAsleep:
                    n->setType(TYPE_BEAR, POWER_SLEEP);
                    n->piece().stateCounter = 3;
                    break;
                case board::NeighbourHit::None:
                    break;
            }
        }
    }

    if (piece->promptSlot >= 0 && piece->promptSlot < int(promptSlots.size()))
        promptSlots[piece->promptSlot].reset();
    if (withScore) showScore(x, y, K, score);
    addCellEffect("share/candy/share/particle/bzbase.plist", xyToBoxPos(x, y));

    if (const std::optional<board::Piece> left = board::leftAfterClearing(cleared)) {
        // A lock or a cover that comes off takes its overlay along.
        if (left->power == POWER_NONE)
            piece->setToNormal();
        else
            piece->setType(left->type, left->power);
    } else {
        RefPtr<Candy> gone = candyAt(x, y);
        listInCell(x, y, nullptr);
        // A hint's motion, a blink or a pulse (second-stage bomb, countdown bomb) would fight the
        // vanishing animation. Other actions stay: this may run inside the piece's own swap
        // callback.
        for (int tag : {kHintTag, kSecondStageBlinkTag, kCountdownPulseTag})
            gone->stopAllActionsByTag(tag);
        gone->setVisible(true);
        gone->remove();
        ++removedCount;
        if (levelItem && levelItem->stageType == data::LevelItem::kCollect) {
            for (int i = 0; i < levelItem->targetCount && i < 4; ++i) {
                if (!board::countsForTarget(levelItem->targetCode[i], board::Piece{K, P}, stage))
                    continue;
                --goals_.targetLeft[i];
                updateTargetShow();
            }
        }
    }
    updateTargetShow();
    return score;
}

void GameScene::showScore(int x, int y, int type, int points) {
    if (scoreLayer) {
        if (auto* label = dynamic_cast<engine::LabelAtlas*>(scoreLayer->getChildByTag(x * 9 + y))) {
            char key[64];
            base::formatIntegersInto(key, sizeof key, "share/candy/share/score%d.png",
                                     std::min(colorCount, std::max(type, 1)));
            if (RefPtr<engine::Texture> digits =
                    engine::TextureCache::getInstance().getTextureForKey(key))
                label->setTexture(digits);
            char text[16];
            base::formatIntegersInto(text, sizeof text, "%d", points);
            label->setString(text);
            // Pops up at full size at once, then drifts up and fades: readable while it counts.
            label->stopAllActions();
            label->setPosition(xyToBoxPos(x, y));
            label->setScale(0.7f);
            label->setOpacity(255);
            label->setVisible(true);
            label->runAction(engine::Sequence::create(
                {engine::EaseSineOut::create(engine::ScaleTo::create(0.12f, 1.0f)),
                 engine::ScaleTo::create(0.1f, 0.85f),
                 engine::Spawn::create(
                     {engine::MoveBy::create(0.9f, {0, 14}),
                      engine::Sequence::create(
                          {engine::DelayTime::create(0.45f), engine::FadeOut::create(0.45f)})}),
                 engine::Hide::create()}));
        }
    }
    addScore(points);
}

void GameScene::hitReach(int x, int y, const std::vector<board::CellPos>& reach) {
    for (const board::CellPos& c : reach) {
        Candy* p = candyAt(c.x, c.y);
        if (p && p->piece().canBePowerPop()) popChain(x, y, c.x, c.y);
    }
}

void GameScene::popChain(int thisX, int thisY, int x, int y) {
    Candy* piece = candyAt(x, y);
    if (!isObjectValid(piece)) return;
    // A falling piece is out of reach, as it is for removeCandy; firing a falling special would
    // leave it on the board, ready to fire again.
    if (piece->piece().moving) return;
    if ((x == thisX && y == thisY) || piece->piece().canRemove()) {
        removeCandy(x, y, true);
        return;
    }
    fireSpecial(x, y, piece->piece().power);  // the +5 seconds piece and the fixed elements stay
}

bool GameScene::fireSpecial(int x, int y, int power) {
    switch (power) {
        case POWER_H:
            popH(x, y);
            return true;
        case POWER_S:
            popS(x, y);
            return true;
        case POWER_BZ:
            popBZ(x, y);
            return true;
        case POWER_CS:
            popCS(x, y, board::colourForTriggeredColourBomb(colorCount));
            return true;
        default:
            return false;
    }
}

void GameScene::popH(int x, int y) {
    Candy* piece = candyAt(x, y);
    if (!piece) return;
    const int k = piece->piece().type;
    ELOGD(kTag, "popH x: %d, y: %d, type: %d", x, y, k);
    addCellEffect("share/candy/share/particle/hengbaozha.plist", xyToBoxPos(x, y), k);
    removeCandy(x, y, true);
    hitReach(x, y, board::rowReach(y));
    services::playEffectIfOn("sounds/tiao.wav");
}

void GameScene::popS(int x, int y) {
    Candy* piece = candyAt(x, y);
    if (!piece) return;
    const int k = piece->piece().type;
    ELOGD(kTag, "popS x: %d, y: %d, type: %d", x, y, k);
    addCellEffect("share/candy/share/particle/shubaozha.plist", xyToBoxPos(x, y), k);
    removeCandy(x, y, true);
    hitReach(x, y, board::columnReach(x));
    services::playEffectIfOn("sounds/tiao.wav");
}

Candy* GameScene::placeSecondStageBomb(int x, int y, int type, std::vector<RefPtr<Candy>>& list) {
    if (!isValidXY(x, y) || candyAt(x, y) || !pieceLayer) return nullptr;
    RefPtr<Candy> bomb = Candy::create(type, POWER_BZ);
    if (!bomb) return nullptr;
    bomb->piece().stateCounter = 1;
    bomb->setCell(x, y);
    bomb->setPosition(xyToBoxPos(x, y));
    engine::Action* blink =
        bomb->runAction(engine::RepeatForever::create(engine::Blink::create(1.0f, 1)));
    blink->setTag(kSecondStageBlinkTag);
    bomb->showOn(*pieceLayer);
    list.push_back(bomb);
    listInCell(x, y, bomb);
    return bomb.get();
}

void GameScene::popBZ(int x, int y) {
    Candy* piece = candyAt(x, y);
    if (!piece) return;
    const int k = piece->piece().type;
    // A second stage that goes off early (matched or hit before the settle) is its bomb's last
    // explosion. Leaving yet another second stage let a cascade feed itself for ever: on a board
    // of few colours, every landing matched the new bomb again.
    const bool lastExplosion = piece->piece().stateCounter == 1;
    ELOGD(kTag, "popBZ x: %d, y: %d, type: %d", x, y, k);
    addCellEffect("share/candy/share/particle/baozhuangbaozha1.plist", xyToBoxPos(x, y), k);
    removeCandy(x, y, true);
    hitReach(x, y, board::squareReach(x, y, 1));
    // The cell is empty unless the bomb itself could not be taken off (it was still moving);
    // then it keeps its place and no second stage is added.
    if (!lastExplosion) placeSecondStageBomb(x, y, k, pendingAreaBombs);
    services::playEffectIfOn("sounds/bz.wav");
}

void GameScene::popCS(int x, int y, int otherType) {
    ELOGD(kTag, "popCS x: %d, y: %d, otherType: %d", x, y, otherType);
    const engine::Vec2 from = xyToBoxPos(x, y);
    removeCandy(x, y);
    for (const board::CellPos& c : board::colourBombTargets(occupants(), otherType)) {
        const int i = c.x, j = c.y;
        if (engine::ParticleSystem* spark =
                addCellEffect("share/candy/share/particle/caiseguanghuan.plist", from, otherType)) {
            spark->setDuration(0.5f);
            spark->setTotalParticles(20);
            spark->setStartSize(10);
            spark->setStartSizeVar(0);
            spark->setEndSize(10);
            spark->setEndSizeVar(0);
            spark->setPosVar(engine::Vec2(3, 3));
            spark->runAction(engine::MoveTo::create(board::kSparkFlightSeconds, xyToBoxPos(i, j)));
        }
        ELOGD(kTag, "popCS thisX: %d, %d, %d, %d", x, y, i, j);
        // The spark is aimed at this piece: it is hit where it stands when the spark arrives,
        // and not at all when it has left the board meanwhile.
        RefPtr<Candy> target(candyAt(i, j));
        ++pendingHits;
        scheduleOnce(
            [this, target, x, y](float) {
                --pendingHits;
                if (isObjectValid(target.get()))
                    delayPopChain({x, y, target->getX(), target->getY()});
            },
            board::kSparkFlightSeconds, nextDelayKey("delayPopChain"));
    }
    services::playEffectIfOn("sounds/cs.wav");
    ++pendingHits;
    scheduleOnce(
        [this](float) {
            --pendingHits;
            delayPopCSFinish();
        },
        board::kColourBombEndSeconds, nextDelayKey("delayPopCSFinish"));
}

void GameScene::delayPopChain(const SparkHit& hit) {
    ELOGD(kTag, "delayPopChain thisX: %d, %d, %d, %d", hit.bombX, hit.bombY, hit.x, hit.y);
    popChain(hit.bombX, hit.bombY, hit.x, hit.y);
}

void GameScene::delayPopCSFinish() {
    // The move is counted first: the pass may settle the board at once, and the settle must see it.
    removeStep();
    clearResult(1);
}

void GameScene::updateRationPower(int code) {
    if (!levelItem || levelItem->stageType != data::LevelItem::kCollect) return;
    for (int i = 0; i < levelItem->targetCount && i < 4; ++i) {
        if (levelItem->targetCode[i] != code) continue;
        --goals_.targetLeft[i];
        updateTargetShow();
    }
}

}  // namespace play
