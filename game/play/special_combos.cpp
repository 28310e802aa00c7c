// The six combinations of two special pieces swapped together.
#include <algorithm>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/scene/actions.h"
#include "play/game_scene.h"
#include "services/sound.h"

namespace play {

using engine::RefPtr;

namespace {
constexpr float kEnlargeSeconds = 0.2f;
constexpr float kStripeStageSeconds = 0.3f;

bool isStriped(int power) {
    return power == POWER_S || power == POWER_H;
}
}  // namespace

void GameScene::combineSpecials(const SwapPiece& a, const SwapPiece& b) {
    const int ox = a.x, oy = a.y;
    auto hitIfPoppable = [&](int i, int j) {
        Candy* p = candyAt(i, j);
        if (p && p->piece().canBePowerPop()) popChain(ox, oy, i, j);
    };
    const engine::Vec2 origin = xyToBoxPos(ox, oy);

    if (a.power == POWER_BZ && b.power == POWER_BZ) {
        updateRationPower(99);
        for (int i = ox - 2; i <= ox + 2; ++i)
            for (int j = oy - 2; j <= oy + 2; ++j) hitIfPoppable(i, j);
        playEffectIfOn("sounds/bz.wav");
        addCellEffect("share/candy/share/particle/baozhuangbaozha2.plist", origin);
        placeSecondStageBomb(ox, oy, a.type, pendingBigAreaBombs);
        clearResult(1);
    } else if (a.power == POWER_CS && b.power == POWER_CS) {
        updateRationPower(88);
        playEffectIfOn("sounds/cs.wav");
        for (int i = 0; i < kBoardSize; ++i)
            for (int j = 0; j < kBoardSize; ++j) hitIfPoppable(i, j);
        clearResult(1);
    } else if (isStriped(a.power) && isStriped(b.power)) {
        updateRationPower(77);
        playEffectIfOn("sounds/tiao.wav");
        for (int i = 0; i < kBoardSize; ++i) hitIfPoppable(i, oy);
        addCellEffect("share/candy/share/particle/hengbaozha.plist", origin);
        for (int j = 0; j < kBoardSize; ++j) hitIfPoppable(ox, j);
        addCellEffect("share/candy/share/particle/shubaozha.plist", origin);
        clearResult(1);
    } else if ((a.power == POWER_BZ && b.power == POWER_CS) ||
               (a.power == POWER_CS && b.power == POWER_BZ)) {
        updateRationPower(89);
        playEffectIfOn("sounds/cs.wav");
        const SwapPiece& bomb = a.power == POWER_CS ? a : b;
        const SwapPiece& area = a.power == POWER_BZ ? a : b;
        const int colourA = bomb.type;
        const int colourB = int(engine::arc4random() % unsigned(std::max(colorCount, 1))) + 1;
        for (int i = 0; i < kBoardSize; ++i)
            for (int j = 0; j < kBoardSize; ++j) {
                Candy* p = candyAt(i, j);
                if (!p || (p->piece().type != colourA && p->piece().type != colourB) ||
                    !p->piece().canBePowerPop())
                    continue;
                if (engine::ParticleSystem* spark =
                        addCellEffect("share/candy/share/particle/caiseguanghuan.plist", area.pos))
                    spark->runAction(engine::MoveTo::create(0.5f, xyToBoxPos(i, j)));
                popChain(ox, oy, i, j);
            }
        clearResult(1);
    } else if ((a.power == POWER_BZ && isStriped(b.power)) ||
               (isStriped(a.power) && b.power == POWER_BZ)) {
        updateRationPower(79);
        playEffectIfOn("sounds/tiao.wav");
        RefPtr<Candy> big = Candy::create(a.type, POWER_H);
        if (!big || !effectLayer) {
            clearResult(1);
            return;
        }
        big->setCell(ox, oy);
        big->setPosition(a.pos);
        effectLayer->addChild(big);
        big->runAction(engine::Sequence::create(
            {engine::ScaleTo::create(kEnlargeSeconds, 2.0f),
             engine::CallFunc::create([this, big] { onCandyHBiged(big.get()); })}));
    } else {
        // Colour bomb with a striped piece: every piece of the stripe's colour becomes striped,
        // alternately column and row, and fires at once.
        updateRationPower(78);
        const int colour = isStriped(a.power) ? a.type : b.type;
        int n = 0;
        for (int i = 0; i < kBoardSize; ++i)
            for (int j = 0; j < kBoardSize; ++j) {
                Candy* p = candyAt(i, j);
                if (!isObjectValid(p) || p->piece().moving || p->piece().type != colour) continue;
                const bool column = n % 2 == 0;
                p->setType(colour, column ? POWER_S : POWER_H);
                if (column) {
                    for (int jj = 0; jj < kBoardSize; ++jj) hitIfPoppable(i, jj);
                } else {
                    for (int ii = 0; ii < kBoardSize; ++ii) hitIfPoppable(ii, j);
                }
                ++n;
            }
        playEffectIfOn("sounds/tiao.wav");
        clearResult(1);
    }
}

void GameScene::onCandyHBiged(Candy* piece) {
    const int x = piece->getX(), y = piece->getY();
    addCellEffect("share/candy/share/particle/hengbaozha2.plist", xyToBoxPos(x, y));
    for (int i = 0; i < kBoardSize; ++i)
        for (int j = y - 1; j <= y + 1; ++j) {
            Candy* p = candyAt(i, j);
            if (p && p->piece().canBePowerPop()) popChain(x, y, i, j);
        }
    RefPtr<Candy> keep(piece);
    piece->runAction(engine::Sequence::create(
        {engine::DelayTime::create(kStripeStageSeconds),
         engine::CallFunc::create([this, keep] { onCandyHPoped(keep.get()); })}));
}

void GameScene::onCandyHPoped(Candy* piece) {
    RefPtr<Candy> column = Candy::create(piece->piece().type, POWER_S);
    if (column && effectLayer) {
        column->setCell(piece->getX(), piece->getY());
        column->setPosition(piece->getPosition());
        effectLayer->addChild(column);
        column->runAction(engine::Sequence::create(
            {engine::ScaleTo::create(kEnlargeSeconds, 2.0f),
             engine::CallFunc::create([this, column] { onCandySBiged(column.get()); })}));
    } else {
        clearResult(1);
    }
    piece->removeFromParent();
}

void GameScene::onCandySBiged(Candy* piece) {
    const int x = piece->getX(), y = piece->getY();
    addCellEffect("share/candy/share/particle/shubaozha2.plist", xyToBoxPos(x, y));
    for (int j = 0; j < kBoardSize; ++j)
        for (int i = x - 1; i <= x + 1; ++i) {
            Candy* p = candyAt(i, j);
            if (p && p->piece().canBePowerPop()) popChain(x, y, i, j);
        }
    RefPtr<Candy> keep(piece);
    piece->runAction(engine::Sequence::create(
        {engine::DelayTime::create(kStripeStageSeconds),
         engine::CallFunc::create([this, keep] { onCandySPoped(keep.get()); })}));
}

void GameScene::onCandySPoped(Candy* piece) {
    piece->removeFromParent();
    clearResult(1);
}

}  // namespace play
