// Falling, sliding, portals and the cascade loop: every clearing ends with a gravity pass, each
// landing piece looks for new lines and starts the next pass, and when nothing moves any more
// the wave ends (second-stage area bombs, praise, the settle step). The board's steps
// (board/gravity) decide what moves where; this shows their moves and is driven only by the
// end callbacks of the pieces' animations. New pieces, fruit exits and the second-stage bombs
// are in refill.cpp.
#include <algorithm>
#include <cmath>
#include <utility>

#include "base/essential_assets.h"
#include "board/gravity.h"
#include "engine/base/log.h"
#include "engine/scene/actions.h"
#include "play/game_scene.h"
#include "services/sound.h"
#include "ui/required_frame.h"

namespace play {

using engine::RefPtr;

using board::PieceMove;

namespace {

// The new pieces of a step, made by the scene.
class SceneNewPieces final : public board::NewPieces {
public:
    explicit SceneNewPieces(GameScene& scene) : scene_(scene) {}
    board::Pieces::Handle atSegmentTop(int x, int y) override {
        return scene_.newRefillPiece(x, y);
    }
    board::Pieces::Handle inHole(int x, int y) override { return scene_.newHolePiece(x, y); }

private:
    GameScene& scene_;
};

// Slides: only a piece that runs no animation, or (as a last resort) one that runs only a
// looping one.
class SlideWhen final : public board::SlideFilter {
public:
    SlideWhen(const GameScene& scene, bool loopingToo) : scene_(scene), loopingToo_(loopingToo) {}
    bool maySlide(const board::BoardPiece& piece) const override {
        const Candy* c = scene_.candyAt(piece.cell().x, piece.cell().y);
        if (!loopingToo_) return c->getNumberOfRunningActions() == 0;
        return c->getNumberOfRunningActions() ==
               c->getNumberOfRunningActionsByTag(GameScene::kCountdownPulseTag) +
                   c->getNumberOfRunningActionsByTag(GameScene::kHintTag);
    }

private:
    const GameScene& scene_;
    bool loopingToo_;
};

}  // namespace

float GameScene::fallDuration(float distance) {
    // 0.2 s per row, slowing the speed-up over long falls: one row 0.18 s, nine rows 0.95 s.
    return distance / (175.0f * (1.0f + 0.1f * distance / kCellSize));
}

void GameScene::trackFalling(Candy* piece) {
    for (const RefPtr<Candy>& c : fallingPieces)
        if (c.get() == piece) return;
    fallingPieces.emplace_back(piece);
    fallingCount = static_cast<int>(fallingPieces.size());
}

void GameScene::startFall(Candy* piece, int combo) {
    engine::Vec2 to = xyToBoxPos(piece->getX(), piece->getY());
    float distance = (to - piece->getPosition()).length();
    RefPtr<Candy> keep(piece);
    auto fall = engine::Sequence::create(
        {engine::EaseSineIn::create(engine::MoveTo::create(fallDuration(distance), to)),
         engine::CallFunc::create([this, keep, combo] { onClearEnd(keep.get(), combo); })});
    fall->setTag(kTagFall);
    piece->runAction(fall);
}

bool GameScene::clearResult(int combo) {
    waveCombo = std::max(waveCombo, combo);
    if (levelItem && levelItem->stageType == data::LevelItem::kFruit)
        for (int x = 0; x < kBoardSize; ++x)
            for (int y = 0; y < kBoardSize; ++y) removeXR(x, y);

    // The column passes and the slides act only on empty board cells, and act only by filling
    // them: on a board without one (most landings of a cascade) the pass would do nothing.
    if (hasEmptyBoardCell()) {
        gravityMoves_.clear();
        SceneNewPieces fresh(*this);
        bool moved = board::fillColumns(pieces_, cells_, fresh, gravityMoves_);
        showMoves(gravityMoves_, combo);
        if (checkMove()) moved = true;
        if (moved) return false;
    }
    onClearEndFinish(combo);
    return true;
}

void GameScene::showMoves(const board::PieceMoves& moves, int combo) {
    auto entering = [this](const PieceMove& m) {
        for (auto it = enteringViews_.begin(); it != enteringViews_.end(); ++it)
            if (&(*it)->piece() == m.piece.get()) {
                RefPtr<Candy> view = *it;
                enteringViews_.erase(it);
                views_[m.to.x][m.to.y] = view;
                return view;
            }
        return RefPtr<Candy>();
    };
    for (const PieceMove& m : moves) {
        switch (m.kind) {
            case PieceMove::Kind::Fall: {
                Candy* piece = views_[m.from.x][m.from.y].get();
                if (m.wasPassing) {
                    piece->stopActionByTag(kTagSlide);
                    piece->stopActionByTag(kTagTeleport);
                    piece->setPosition(xyToBoxPos(m.from.x, m.from.y));
                }
                moveView(m);
                trackFalling(piece);
                // Already on its way: it takes the new target.
                if (m.wasFalling) piece->stopActionByTag(kTagFall);
                startFall(piece, combo);
                break;
            }
            case PieceMove::Kind::Teleport: {
                RefPtr<Candy> piece = moveView(m);
                trackFalling(piece.get());
                engine::Vec2 exit = xyToBoxPos(m.to.x, m.to.y);
                piece->setPosition(exit);
                auto teleport = engine::Sequence::create(
                    {engine::Place::create(exit), engine::CallFunc::create([this, piece, combo] {
                         onClearEnd(piece.get(), combo);
                     })});
                teleport->setTag(kTagTeleport);
                piece->runAction(teleport);
                break;
            }
            case PieceMove::Kind::Slide:
                showSlide(m, combo);
                break;
            case PieceMove::Kind::Enter: {
                RefPtr<Candy> piece = entering(m);
                // From its row above the segment's top.
                piece->setPosition(static_cast<float>((m.to.x + 0.5) * kCellSize),
                                   static_cast<float>((m.enterRow + 0.5) * kCellSize));
                const float rows = static_cast<float>(m.enterRow - m.to.y);
                auto fall = engine::Sequence::create(
                    {engine::EaseSineIn::create(engine::MoveBy::create(
                         0.2f * rows / (0.1f * rows + 1), {0, -kCellSize * rows})),
                     engine::CallFunc::create(
                         [this, piece, combo] { onClearEnd(piece.get(), combo); })});
                fall->setTag(kTagFall);
                piece->runAction(fall);
                trackFalling(piece.get());
                break;
            }
            case PieceMove::Kind::Appear: {
                RefPtr<Candy> piece = entering(m);
                ELOGD("GameScene", "fillStrandedHoles x: %d, y: %d", m.to.x, m.to.y);
                // Lands at once, like a piece coming out of a portal; it only grows into view.
                engine::Vec2 at = xyToBoxPos(m.to.x, m.to.y);
                auto land = engine::Sequence::create(
                    {engine::Place::create(at), engine::CallFunc::create([this, piece, combo] {
                         onClearEnd(piece.get(), combo);
                     })});
                land->setTag(kTagTeleport);
                piece->setScale(0.2f);
                piece->runAction(engine::ScaleTo::create(0.2f, 1.0f));
                piece->runAction(land);
                trackFalling(piece.get());
                break;
            }
        }
    }
}

bool GameScene::fillStrandedHoles(int combo) {
    gravityMoves_.clear();
    SceneNewPieces fresh(*this);
    const bool filled = board::fillStrandedHoles(pieces_, cells_, fresh, gravityMoves_);
    showMoves(gravityMoves_, combo);
    return filled;
}

RefPtr<Candy> GameScene::moveView(const PieceMove& m) {
    // The piece stood in `from`, so the view there is its own: the views follow their pieces in
    // the order the pieces moved.
    RefPtr<Candy> view = std::move(views_[m.from.x][m.from.y]);
    views_[m.to.x][m.to.y] = view;
    return view;
}

void GameScene::showSlide(const PieceMove& m, int combo) {
    RefPtr<Candy> piece = moveView(m);
    engine::Vec2 to = xyToBoxPos(m.to.x, m.to.y);
    float duration = std::fabs(to.y - piece->getPosition().y) / 245.0f;
    auto slide = engine::Sequence::create(
        {engine::MoveTo::create(duration, to),
         engine::CallFunc::create([this, piece, combo] { onClearEnd(piece.get(), combo); })});
    slide->setTag(kTagSlide);
    piece->runAction(slide);
}

void GameScene::onClearEnd(Candy* piece, int combo) {
    RefPtr<Candy> keep(piece);
    // The animation that called us is still listed as running until we return.
    piece->stopActionByTag(kTagFall);
    piece->stopActionByTag(kTagTeleport);
    piece->stopActionByTag(kTagSlide);
    piece->piece().motion = board::Motion::None;

    if (!isObjectValid(piece)) {
        // Taken off the board while moving: forget it and let the wave finish without it.
        std::erase_if(fallingPieces, [piece](const RefPtr<Candy>& c) { return c.get() == piece; });
        fallingCount = static_cast<int>(fallingPieces.size());
        if (!clearResult(combo)) onClearEndFinish(combo);
        return;
    }

    int x = piece->getX(), y = piece->getY();
    piece->setPosition(xyToBoxPos(x, y));

    if (const std::optional<PieceMove> slide = board::slideOnLanding(pieces_, cells_, x, y)) {
        showSlide(*slide, combo);
        return;
    }

    piece->piece().moving = false;
    // Only this piece can stand on its cell; other entries there are stale.
    std::erase_if(fallingPieces, [piece, x, y](const RefPtr<Candy>& c) {
        return c.get() == piece || (c->getX() == x && c->getY() == y);
    });
    fallingCount = static_cast<int>(fallingPieces.size());
    // One drop sound per wave: pieces of an earlier wave still landing do not sound again.
    if (combo > lastDropCombo) {
        services::playEffectIfOn("sounds/drop.wav");
        lastDropCombo = combo;
    }

    bool r;
    if (removeXR(x, y) || getResult(piece, combo + 1))
        r = clearResult(combo + 1);
    else
        r = clearResult(combo);
    if (!r) onClearEndFinish(combo);
}

void GameScene::onClearEndFinish(int combo) {
    // A listed piece that left the board without landing would hold the wave open for ever.
    std::erase_if(fallingPieces,
                  [this](const RefPtr<Candy>& c) { return !isObjectValid(c.get()); });
    fallingCount = static_cast<int>(fallingPieces.size());
    if (!fallingPieces.empty()) return;
    // Hits still on their way (a colour bomb's sparks) belong to this wave: the pass that ends
    // the effect finishes it, so the settle and the end decision see every point.
    if (pendingHits > 0) return;

    int depth = std::max(combo, waveCombo);
    if (pendingAreaBombs.empty() && pendingBigAreaBombs.empty()) {
        // Nothing moves any more: a cell that is still empty can be reached by no fall, portal
        // or slide. It gets a new piece where it is; those landings go on with the wave.
        if (fillStrandedHoles(combo)) return;
        ELOGD("GameScene", "onClearEnd all clear finish");
        waveCombo = 0;
        if (depth < 2) {
            onHintHide(nullptr);
            return;
        }
        RefPtr<engine::Sprite> praise =
            engine::Sprite::createWithSpriteFrame(ui::requireSpriteFrame("lj5.png"));
        if (!praise || !overlayLayer) {
            onHintHide(nullptr);
            return;
        }
        engine::Size size = overlayLayer->getContentSize();
        praise->setPosition(size.width / 2, size.height / 2);
        praise->setScale(0);
        praise->runAction(engine::Sequence::create(
            {engine::ScaleTo::create(0.5f, 1.0f), engine::MoveBy::create(0.5f, {0, 50}),
             engine::CallFunc::create([this](engine::Node* node) { onHintHide(node); })}));
        overlayLayer->addChild(praise);
        return;
    }

    ELOGD("GameScene", "onClearEnd all clear finish baozhuang size > 0");
    fireSecondStageBombs();
    clearResult(depth + 1);
}

bool GameScene::checkMove() {
    // Only a piece that runs no animation slides into a hole. The pulse of a countdown bomb and
    // the blink of a hint never end by themselves, so a piece that runs nothing else slides as a
    // last resort, once no still piece can fill any hole and nothing falls: otherwise the hole
    // would stay for as long as the bomb lives. The blink of a second-stage bomb is not waited
    // out this way: the bomb fires when the wave ends, and its cell refills.
    for (bool loopingToo : {false, true}) {
        if (loopingToo && !fallingPieces.empty()) break;
        if (const std::optional<PieceMove> slide =
                board::slideIntoHole(pieces_, cells_, SlideWhen(*this, loopingToo))) {
            trackFalling(views_[slide->from.x][slide->from.y].get());
            // A slide that fills a hole the cascade left scores its lines as a first wave.
            showSlide(*slide, 0);
            return true;
        }
    }
    return false;
}

bool GameScene::hasEmptyBoardCell() const {
    return pieces_.hasEmptyBoardCell(cells_);
}

}  // namespace play
