// The six combinations of two special pieces swapped together.

#include "board/colour_bomb.h"
#include "board/special_reach.h"
#include "engine/base/log.h"
#include "engine/scene/actions.h"
#include "play/game_scene.h"
#include "services/sound.h"

namespace play {

using engine::RefPtr;

// Expects both pieces to be off the board already and the move counted, as onSwapEnd does; a and b
// are copies, so nothing here depends on the removed pieces. Effects centre on a's cell. Each
// branch must end in clearResult(1), at once or, for an area bomb with a striped piece, at the end
// of a chain of timed callbacks.
void GameScene::combineSpecials(const SwapPiece& a, const SwapPiece& b) {
    const int ox = a.x, oy = a.y;
    const engine::Vec2 origin = xyToBoxPos(ox, oy);
    const board::SpecialPair pair = board::specialPairOf(a.power, b.power);
    updateRationPower(board::collectionCodeOf(pair));

    if (pair == board::SpecialPair::TwoAreaBombs) {
        hitReach(ox, oy, board::squareReach(ox, oy, 2));
        services::playEffectIfOn("sounds/bz.wav");
        addCellEffect("share/candy/share/particle/baozhuangbaozha2.plist", origin);
        placeSecondStageBomb(ox, oy, a.type, pendingBigAreaBombs);
        clearResult(1);
    } else if (pair == board::SpecialPair::TwoColourBombs) {
        services::playEffectIfOn("sounds/cs.wav");
        hitReach(ox, oy, board::wholeBoardReach());
        clearResult(1);
    } else if (pair == board::SpecialPair::TwoStriped) {
        services::playEffectIfOn("sounds/tiao.wav");
        // Row and column are both hit from a's cell, whichever way the two stripes pointed.
        hitReach(ox, oy, board::rowReach(oy));
        addCellEffect("share/candy/share/particle/hengbaozha.plist", origin);
        hitReach(ox, oy, board::columnReach(ox));
        addCellEffect("share/candy/share/particle/shubaozha.plist", origin);
        clearResult(1);
    } else if (pair == board::SpecialPair::AreaBombAndColourBomb) {
        services::playEffectIfOn("sounds/cs.wav");
        // The pair comes in either swap order, so the roles are picked by power and not by
        // position.
        const SwapPiece& bomb = a.power == POWER_CS ? a : b;
        const SwapPiece& area = a.power == POWER_BZ ? a : b;
        const int colourA = bomb.type;
        // Drawn once before the loop, so the whole sweep tests against the same two colours.
        const int colourB = board::colourForTriggeredColourBomb(colorCount);
        // Each hit may set off more, so every cell is looked at as it stands when its turn comes.
        for (const board::CellPos& c : board::wholeBoardReach()) {
            Candy* p = candyAt(c.x, c.y);
            if (!p || !board::takenByColourBlast(p->piece(), colourA, colourB)) continue;
            // The spark is only decoration: popChain is called without waiting for its flight, and
            // also when no effect could be made.
            if (engine::ParticleSystem* spark =
                    addCellEffect("share/candy/share/particle/caiseguanghuan.plist", area.pos))
                spark->runAction(
                    engine::MoveTo::create(board::kPairSparkFlightSeconds, xyToBoxPos(c.x, c.y)));
            popChain(ox, oy, c.x, c.y);
        }
        clearResult(1);
    } else if (pair == board::SpecialPair::AreaBombAndStriped) {
        services::playEffectIfOn("sounds/tiao.wav");
        // Starts the staged blast: this piece grows, onCandyHBiged hits the rows, onCandyHPoped
        // grows a second piece, onCandySBiged hits the columns and onCandySPoped settles the
        // board. The rows always come first, whatever the stripe's direction.
        RefPtr<Candy> big = Candy::create(a.type, POWER_H);
        if (!big || !effectLayer) {
            // Without the piece no callback would ever run, so the board is settled here and the
            // blast is skipped.
            clearResult(1);
            return;
        }
        // The later stages read their centre from this cell. The piece is added to the effect
        // layer only and does not take the cell on the board.
        big->setCell(ox, oy);
        big->setPosition(a.pos);
        effectLayer->addChild(big);
        big->runAction(engine::Sequence::create(
            {engine::ScaleTo::create(board::kEnlargeSeconds, 2.0f),
             engine::CallFunc::create([this, big] { onCandyHBiged(big.get()); })}));
    } else {
        // Colour bomb with a striped piece: every piece of the stripe's colour becomes striped,
        // alternately column and row, and fires at once.
        const bool aStriped = a.power == POWER_S || a.power == POWER_H;
        const int colour = aStriped ? a.type : b.type;
        int n = 0;
        for (const board::CellPos& c : board::wholeBoardReach()) {
            // Looked up afresh for each cell, because the reach fired for an earlier piece may
            // have changed this one.
            Candy* p = candyAt(c.x, c.y);
            if (!isObjectValid(p) || p->piece().moving || p->piece().type != colour) continue;
            // n counts converted pieces, not visited cells, so skipped cells do not disturb the
            // alternation.
            const int stripe = board::convertedStripePower(n);
            p->setType(colour, stripe);
            hitReach(ox, oy, stripe == POWER_S ? board::columnReach(c.x) : board::rowReach(c.y));
            ++n;
        }
        services::playEffectIfOn("sounds/tiao.wav");
        clearResult(1);
    }
}

// Runs when the enlarged piece reaches full size. The row band is hit at once; the pause after it
// only delays the column stage.
void GameScene::onCandyHBiged(Candy* piece) {
    const int x = piece->getX(), y = piece->getY();
    addCellEffect("share/candy/share/particle/hengbaozha2.plist", xyToBoxPos(x, y));
    hitReach(x, y, board::rowBandReach(y));
    // The callback owns a reference, so the pointer it passes on is still valid when the delay
    // ends.
    RefPtr<Candy> keep(piece);
    piece->runAction(engine::Sequence::create(
        {engine::DelayTime::create(board::kStripeStageSeconds),
         engine::CallFunc::create([this, keep] { onCandyHPoped(keep.get()); })}));
}

// Swaps the row piece for a column piece of the same type, cell and position, which then grows in
// its turn.
void GameScene::onCandyHPoped(Candy* piece) {
    RefPtr<Candy> column = Candy::create(piece->piece().type, POWER_S);
    if (column && effectLayer) {
        column->setCell(piece->getX(), piece->getY());
        column->setPosition(piece->getPosition());
        effectLayer->addChild(column);
        column->runAction(engine::Sequence::create(
            {engine::ScaleTo::create(board::kEnlargeSeconds, 2.0f),
             engine::CallFunc::create([this, column] { onCandySBiged(column.get()); })}));
    } else {
        // The column stage is lost if its piece can't be shown, but the rows already hit must
        // still be settled.
        clearResult(1);
    }
    // Removed last, since its type, cell and position are read above.
    piece->removeFromParent();
}

// Mirrors onCandyHBiged for the columns around the same cell.
void GameScene::onCandySBiged(Candy* piece) {
    const int x = piece->getX(), y = piece->getY();
    addCellEffect("share/candy/share/particle/shubaozha2.plist", xyToBoxPos(x, y));
    hitReach(x, y, board::columnBandReach(x));
    RefPtr<Candy> keep(piece);
    piece->runAction(engine::Sequence::create(
        {engine::DelayTime::create(board::kStripeStageSeconds),
         engine::CallFunc::create([this, keep] { onCandySPoped(keep.get()); })}));
}

void GameScene::onCandySPoped(Candy* piece) {
    piece->removeFromParent();
    // Settling waits until here so that both bands have been hit before the pass starts.
    clearResult(1);
}

}  // namespace play
