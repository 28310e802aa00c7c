// What the gravity pass brings in and takes out: the views of the new pieces above a "start" cell
// and in cells nothing else can reach (their codes from board/new_piece_codes), fruit leaving at
// a fruit exit, and the second stage of the area bombs once the board is still.
#include <algorithm>
#include <utility>

#include "board/fresh_colours.h"
#include "board/new_piece_codes.h"
#include "engine/base/log.h"
#include "engine/nodes/particle_system.h"
#include "engine/scene/actions.h"
#include "play/game_scene.h"
#include "services/sound.h"

namespace play {

using engine::RefPtr;

int GameScene::tutorialSafeColour(int x, int y, int type) const {
    if (!guideLayer || !guideLayer->guiding || type < 1 || type > 6) return type;
    int colours = std::clamp(colorCount, 1, 6);
    const board::Occupants pieces = occupants();
    for (int k = 0; k < colours; ++k) {
        int t = (type - 1 + k) % colours + 1;
        if (!board::completesLine(pieces, x, y, t)) return t;
    }
    return type;
}

board::Pieces::Handle GameScene::newRefillPiece(int x, int i) {
    board::RefillLevel level;
    level.colourCount = colorCount;
    level.fruit = levelKind() == data::LevelItem::kFruit;
    level.timed = levelKind() == data::LevelItem::kTimed;
    level.fruitLeft[0] = goals_.fruitLeft[0];
    level.fruitLeft[1] = goals_.fruitLeft[1];
    level.fruitInPlay = goals_.fruitOnBoardMin;
    board::RefillCounts counts{goals_.fruitOnBoard, pendingBombRefills};
    const board::Piece codes = board::refillCodes(level, counts);
    goals_.fruitOnBoard = counts.fruitOnBoard;
    pendingBombRefills = counts.bombsToReplace;
    RefPtr<Candy> piece = Candy::create(tutorialSafeColour(x, i, codes.type), codes.power);
    if (!piece) return nullptr;
    piece->setCountDown(newBombCountDown);
    if (pieceLayer) piece->showOn(*pieceLayer);
    enteringViews_.push_back(piece);
    return piece->pieceHandle();
}

board::Pieces::Handle GameScene::newHolePiece(int x, int y) {
    const board::Piece codes = board::holeCodes(colorCount);
    RefPtr<Candy> piece = Candy::create(tutorialSafeColour(x, y, codes.type), codes.power);
    if (!piece) return nullptr;
    piece->setPosition(xyToBoxPos(x, y));
    if (pieceLayer) piece->showOn(*pieceLayer);
    enteringViews_.push_back(piece);
    return piece->pieceHandle();
}

bool GameScene::removeXR(int x, int y) {
    if (!hasPieceAt(x, y) || cells_.markers[x][y] != MARKER_FRUIT_END) return false;
    Candy* piece = candyAt(x, y);
    if (!piece->piece().isTransportType() || piece->piece().moving) return false;
    int kind = piece->piece().type == TYPE_FRUIT_XR ? 0 : 1;
    RefPtr<Candy> keep(piece);
    removeCandy(x, y);
    // Count the fruit only once it has really left the cell.
    if (candyAt(x, y) == piece) return false;
    --goals_.fruitOnBoard;
    if (goals_.fruitLeft[kind] > 0) --goals_.fruitLeft[kind];
    showScore(x, y, 1, 10000);
    updateTargetShow();
    services::playEffectIfOn("sounds/xr_down.wav");
    return true;
}

void GameScene::fireSecondStageBombs() {
    // New second-stage bombs made by these explosions (a bomb hit again) wait for the next
    // still board, after they have fallen, rather than going off on the spot.
    std::vector<RefPtr<Candy>> small, big;
    small.swap(pendingAreaBombs);
    big.swap(pendingBigAreaBombs);
    auto fire = [this](std::vector<RefPtr<Candy>>& list, int reach, const char* effect) {
        while (!list.empty()) {
            RefPtr<Candy> bomb = std::move(list.back());
            list.pop_back();
            // A bomb that was fired again or taken off has done its work already.
            if (!isObjectValid(bomb.get())) continue;
            int bx = bomb->getX(), by = bomb->getY();
            if (RefPtr<engine::ParticleSystem> p = engine::ParticleSystem::create(effect)) {
                p->setPosition(xyToBoxPos(bx, by));
                p->setAutoRemoveOnFinish(true);
                if (effectLayer) effectLayer->addChild(p);
            }
            for (int i = bx - reach; i <= bx + reach; ++i)
                for (int j = by - reach; j <= by + reach; ++j)
                    if (hasPieceAt(i, j) && candyAt(i, j)->piece().canBePowerPop())
                        popChain(bx, by, i, j);
        }
    };
    fire(small, 1, "share/candy/share/particle/baozhuangbaozha1.plist");
    fire(big, 2, "share/candy/share/particle/baozhuangbaozha2.plist");
}

}  // namespace play
