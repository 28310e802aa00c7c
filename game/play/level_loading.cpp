// Setting a level up once the scene's UI file is loaded: catalogue record, tile map layers,
// markers, ice, blocks, portals, preset and random pieces, layout on the screen.
#include <algorithm>
#include <cstdio>
#include <optional>

#include "base/essential_assets.h"
#include "base/label_text.h"
#include "base/localized_string.h"
#include "base/random_seed.h"
#include "base/string_utils.h"
#include "board/fresh_colours.h"
#include "data/candy_game_data.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/base/value.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture.h"
#include "engine/scene/director.h"
#include "play/drawn_level_map.h"
#include "play/game_scene.h"
#include "play/level_map.h"
#include "services/host_messages.h"
#include "ui/required_frame.h"

namespace play {

using engine::RefPtr;
using engine::Vec2;

namespace {
// openLevelMap recognises this sheet by comparing pointers, not text. That works because the first
// entry of kSheets is initialised from this same constant; writing the path out again there could
// break the match.
constexpr const char* kPieceSheet = "share/candy/share/candy.plist";
constexpr const char* kSheets[] = {kPieceSheet, "share/candy/share/lj.plist",
                                   "share/candy/share/tileTip.plist"};

// A null parent or a tag without a child is passed over, so a panel that lacks some of the listed
// nodes can still be given the full list.
void setChildrenVisible(engine::Node* parent, std::initializer_list<int> tags, bool visible) {
    if (!parent) return;
    for (int tag : tags)
        if (engine::Node* c = parent->getChildByTag(tag)) c->setVisible(visible);
}

// Takes the map's own row ty, not the board row y. An absent layer reads like an empty tile, 0, so
// callers need no separate check for it.
uint32_t gidAt(const board::TileLayer* layer, int x, int ty) {
    return layer ? layer->at(x, ty) : 0;
}

bool has(const board::TileProperties& props, const char* key) {
    return props.count(key) > 0;
}

// A property's number, read as the engine reads a text value.
int intProperty(const board::TileProperties& props, const char* key) {
    // An absent property gives 0, so a caller that must tell "absent" from "0" asks has() first,
    // as readCell does.
    auto it = props.find(key);
    return it == props.end() ? 0 : engine::Value(it->second).asInt();
}

// The set the portal layer's tiles count from: the one holding its first tile (the first set when
// none does).
const board::Tileset* portalSet(const board::TmxMap& map, const board::TileLayer* trans) {
    if (!trans) return nullptr;
    // Only the first non-empty tile is looked up. If no set holds it, the search stops and the
    // first set of the map is the answer, even if later tiles would have matched.
    for (uint32_t g : trans->gids) {
        if (g == 0) continue;
        if (const board::Tileset* set = map.tilesetHolding(g)) return set;
        break;
    }
    return map.tilesets.empty() ? nullptr : &map.tilesets.front();
}

// Copies the anchor, position, size and scale of the board node, so overlays line up with it.
void alignWith(engine::Node* node, const engine::Node* board) {
    // The values are copied once. A later move of the board does not carry the node along, which
    // is why readBoardFromMap sets the x positions again after its shift.
    node->setIgnoreAnchorPointForPosition(false);
    node->setAnchorPoint(board->getAnchorPoint());
    node->setPosition(board->getPosition());
    node->setContentSize(board->getContentSize());
    node->setScale(board->getScaleX(), board->getScaleY());
}

// The string lives inside the function, so it is constructed on first use and exists however early
// setMapOverride is called.
std::string& mapOverrideStore() {
    static std::string path;
    return path;
}

}  // namespace

// Has an effect only if set before loadLevel opens the map. An empty path goes back to the map
// numbered after the level.
void GameScene::setMapOverride(const std::string& path) {
    mapOverrideStore() = path;
}
const std::string& GameScene::mapOverride() {
    return mapOverrideStore();
}

// The order of the steps matters: the catalogue record gives the level number and goals, the map
// gives the board its size, and the layers must exist before readCell puts sprites, masks and
// pieces into them. The totals come last because reading the cells counts the ice.
void GameScene::loadLevel() {
    if (loaded) return;
    // Set before any step can fail, so a load that stopped halfway is not tried again by a second
    // call.
    loaded = true;

    services::SendMessageWithParams("startAd", {{"show", "true"}});
    setTouchEnabled(true);
    setKeypadEnabled(true);

    base::setLabelString(lbScoreLabel.get(), base::LocalizedString("label_score", ""));
    base::setLabelString(lbStepLabel.get(), base::LocalizedString("label_step", ""));
    base::setLabelString(lbLevelLabel.get(), base::LocalizedString("label_level", ""));

    engine::Size win = engine::Director::getInstance().getVisibleSize();
    const float W = win.width, H = win.height;
    engine::srand48(base::levelRandomSeed());

    // A missing record ends the load here, before the goal panels, which read levelItem. A map
    // that cannot be opened ends it two lines further on, before any layer is built.
    if (!takeLevelRecord()) return;
    showGoalPanels();
    if (!openLevelMap()) return;
    addBoardLayers(W, H);
    placeProgressBarAndStars();
    readBoardFromMap();
    finishLoading();
}

// The level's catalogue record: the counters start from it. False when the level has none.
bool GameScene::takeLevelRecord() {
    data::CandyGameData* catalogue = data::CandyGameData::getInstance();
    currentLevel = catalogue->getCurrentLevel();
    data::LevelList levels = catalogue->getLevels();
    // Levels are used as direct indexes and 0 is refused, so a list of 101 entries offers levels 1
    // to 100. The range is tested first, then the pointer, then the record's own valid flag.
    if (currentLevel <= 0 || currentLevel >= static_cast<int>(levels.size()) ||
        !levels[currentLevel] || !levels[currentLevel]->valid) {
        ELOGE("GameScene", "level %d has no playable catalogue record", currentLevel);
        return false;
    }
    levelItem = levels[currentLevel];
    goals_.movesLeft = levelItem->move;
    colorCount = levelItem->candynum;
    goals_.fruitLeft[0] = levelItem->fruit[0];
    goals_.fruitLeft[1] = levelItem->fruit[1];
    for (int i = 0; i < 4; ++i) goals_.targetLeft[i] = levelItem->targetAmount[i];
    if (levelItem->stageType == data::LevelItem::kTimed)
        base::setLabelString(lbStepLabel.get(), base::LocalizedString("label_time", ""));
    // The time is a fixed text here, not a value from the record; the other kinds show the moves
    // just copied into goals_.
    base::setLabelString(lbLeftStep.get(), levelItem->stageType == data::LevelItem::kTimed
                                               ? "02:00"
                                               : base::formatInt("%d", goals_.movesLeft));
    base::setLabelString(lbLevelNumber.get(), base::formatInt("%d", levelNumber()));
    if (lbLeftStep) {
        // "02:00" is wider than a number of moves: the badge takes it at a smaller size.
        if (levelItem->stageType == data::LevelItem::kTimed)
            lbLeftStep->setScale(lbLeftStep->getScale() * 0.7f);
        // Stored after the shrink, so on a timed level this is 0.7 of the scale the label was
        // loaded with. Stored earlier, it would hold the larger scale meant for a number of moves.
        lbLeftStepScale_ = lbLeftStep->getScale();
    }

    return true;
}

// The boosters offered and the goal panel of the level's kind.
void GameScene::showGoalPanels() {
    if (currentLevel <= 6) setChildrenVisible(layerBottom.get(), {1, 2, 3, 11, 12, 13, 14}, false);
    // Locked slots keep the boosters' places until they are offered.
    if (engine::Node* locked =
            layerBottom ? layerBottom->getChildByName("lockedBoosters") : nullptr)
        locked->setVisible(currentLevel <= 6);

    // All four panels are hidden first and the switch shows at most one again, so a level kind
    // without a case shows none.
    for (engine::Layer* panel : {layerTargetScore.get(), layerTargetIce.get(),
                                 layerTargetFruit.get(), layerTargetRation.get()})
        if (panel) panel->setVisible(false);
    switch (levelItem->stageType) {
        // A timed level is won on the same score, so it shows the score goal too.
        case data::LevelItem::kScore:
        case data::LevelItem::kTimed:
            if (layerTargetScore) layerTargetScore->setVisible(true);
            break;
        case data::LevelItem::kIce:
            if (layerTargetIce) layerTargetIce->setVisible(true);
            break;
        case data::LevelItem::kFruit:
            if (layerTargetFruit) layerTargetFruit->setVisible(true);
            showAskedFruitOnly();
            break;
        case data::LevelItem::kCollect:
            if (layerTargetRation) {
                layerTargetRation->setVisible(true);
                int i = 0;
                // Goal i owns two children, tags 2i and 2i + 1. With two targets, tags 0 to 3 are
                // shown, and the second loop carries on from i = 2 to hide tags 4 and 5.
                for (; i < levelItem->targetCount; ++i) {
                    if (auto* pic = dynamic_cast<engine::Sprite*>(
                            layerTargetRation->getChildByTag(2 * i))) {
                        RefPtr<engine::Texture> t =
                            engine::TextureCache::getInstance().addImage(base::formatInt(
                                "share/candy/share/target/candy%d.png", levelItem->targetCode[i]));
                        // If the picture cannot be loaded the sprite keeps the texture it had,
                        // though it is still scaled and shown.
                        if (t) pic->setTexture(t);
                        pic->setScale(0.5f);
                    }
                    setChildrenVisible(layerTargetRation.get(), {2 * i, 2 * i + 1}, true);
                }
                for (; i <= 2; ++i)
                    setChildrenVisible(layerTargetRation.get(), {2 * i, 2 * i + 1}, false);
            }
            break;
        default:
            break;
    }
}

// The sprite sheets and the level's map, checked; false (the missing asset reported) when the
// level cannot be built from them.
bool GameScene::openLevelMap() {
    // The pieces' sheet (the first) is needed; the others only for the frames the code names.
    for (const char* sheet : kSheets) {
        bool added = engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet);
        // A failed load of the pieces' sheet is reported, but it does not stop the level; only the
        // map and the board layer decide the result of this method.
        if (!added && sheet == kPieceSheet) base::reportMissingAsset(sheet);
    }
    // The override replaces the map alone: goals, moves and colours still come from the record of
    // currentLevel.
    const std::string mapFile = mapOverride().empty()
                                    ? base::formatInt("share/candy/share/map/m%d.tmx", currentLevel)
                                    : mapOverride();
    std::optional<board::TmxMap> map = readLevelMapFile(mapFile);
    // Built from the parsed map before that map is moved into levelMap below; after the move there
    // would be nothing left to draw from.
    if (map) tileMap = drawnLevelMap(*map, levelMapPath(mapFile));
    // tileMap is set only when the file was read, so past this check map is known to hold a value
    // and can be dereferenced.
    if (!tileMap || !bottomLayer) {
        ELOGE("GameScene", "level %d: no tile map or no board layer", currentLevel);
        // With a tile map present, the missing part must be the board layer, which belongs to the
        // UI file, so that file is the one reported.
        base::reportMissingAsset(tileMap ? kUIFile : mapFile);
        return false;
    }
    // readCell and fillStartingColour read tile numbers from this copy, while tileMap's layers are
    // what is drawn and lose tiles as pieces take their place.
    levelMap = std::move(*map);
    titleLayer = tileMap->getLayer("title");
    candyLayer = tileMap->getLayer("candy");
    startLayer = tileMap->getLayer("start");
    iceLayer = tileMap->getLayer("ice");
    blockLayer = tileMap->getLayer("block");
    transLayer = tileMap->getLayer("trans");
    // The start and trans tiles are instructions, not pictures: readCell turns them into markers
    // and portal ends, so their layers stay hidden.
    startLayer->setVisible(false);
    if (transLayer) transLayer->setVisible(false);
    return true;
}

// The board and the layers over it (pieces, effects, scores, banners), placed for a W x H screen.
void GameScene::addBoardLayers(float W, float H) {
    // Layout: the board sits between the head-up panel and the booster bar, as large as fits.
    BoardPlacement place = boardPlacement(W, H);
    // The board takes the unscaled size of the map and is anchored at its middle, so the position
    // and scale from boardPlacement both apply to its centre.
    bottomLayer->setContentSize(tileMap->getContentSize());
    bottomLayer->setIgnoreAnchorPointForPosition(false);
    bottomLayer->setAnchorPoint({0.5f, 0.5f});
    bottomLayer->setPosition(place.centre);
    bottomLayer->setScale(place.scale);
    tileMap->setIgnoreAnchorPointForPosition(false);
    tileMap->setAnchorPoint({0.5f, 0.5f});
    engine::Size boardSize = bottomLayer->getContentSize();
    tileMap->setPosition(boardSize.width / 2, boardSize.height / 2);
    bottomLayer->addChild(tileMap);

    // Anchored and placed at the corner of boardClip with the board's size, so a position from
    // xyToBoxPos means the same spot here as in bottomLayer.
    pieceLayer = engine::Layer::create();
    pieceLayer->setIgnoreAnchorPointForPosition(false);
    pieceLayer->setAnchorPoint({0, 0});
    pieceLayer->setPosition(0, 0);
    pieceLayer->setContentSize(boardSize);

    // Starts empty; readCell adds one mask for each title tile. Pieces show only where a mask is,
    // so one falling in from outside the board stays hidden until it reaches a cell.
    boardStencil = engine::Node::create();
    boardClip = engine::ClippingNode::create(boardStencil);
    alignWith(boardClip.get(), bottomLayer.get());
    boardClip->addChild(pieceLayer);
    addChild(boardClip, 0);

    effectLayer = engine::Layer::create();
    alignWith(effectLayer.get(), bottomLayer.get());
    addChild(effectLayer, 50);
    scoreLayer = engine::Layer::create();
    alignWith(scoreLayer.get(), bottomLayer.get());
    addChild(scoreLayer, 60);
    // Not aligned with the board, unlike the layers above: its children are placed in screen
    // coordinates, as the result banner is.
    overlayLayer = engine::Layer::create();
    addChild(overlayLayer, 70);
}

// The score bar in place of its stub and the star markers at their thresholds.
void GameScene::placeProgressBarAndStars() {
    if (spriteProgressStub && spriteProgressStub->getParent()) {
        engine::Node* parent = spriteProgressStub->getParent();
        Vec2 pos = spriteProgressStub->getPosition();
        // The stub's frame, position and parent are taken before it is removed, since the parent
        // cannot be asked for afterwards.
        RefPtr<engine::SpriteFrame> frame(spriteProgressStub->getSpriteFrame());
        spriteProgressStub->removeFromParent();
        progressBar = engine::ProgressTimer::create(frame);
        if (progressBar) {
            progressBar->setType(engine::ProgressType::Bar);
            // The bar takes the stub's place and shape.
            progressBar->setPosition(pos);
            // The stub is still read after leaving its parent, so the scene's own reference has to
            // keep it alive until here.
            progressBar->setAnchorPoint(spriteProgressStub->getAnchorPoint());
            progressBar->setScale(spriteProgressStub->getScaleX(), spriteProgressStub->getScaleY());
            // The midpoint on the left edge and a change rate of 1 across and 0 up make the bar
            // grow from left to right at full height; at 50 percent its left half shows.
            progressBar->setMidpoint({0, 0.5f});
            progressBar->setBarChangeRate({1, 0});
            progressBar->setPercentage(0);
            parent->addChild(progressBar);
        }
    }
    if (layerStars && layerStars->getParent()) {
        RefPtr<engine::Node> parent(layerStars->getParent());
        // This reference keeps the layer alive between leaving its parent and being added again.
        // Added last, it is drawn over the progress bar when both share a parent and z-order.
        RefPtr<engine::Layer> stars = layerStars;
        stars->removeFromParent(false);
        parent->addChild(stars);
        placeStarMarkers();
    }
}

// Every cell from the map's layers, then the columns in use centred on the screen.
void GameScene::readBoardFromMap() {
    pieces_.clear();
    for (auto& col : views_) col.fill(nullptr);
    cells_.clear();
    // Both start outside the columns 0 to 8, so the first cell found replaces them. With no cell
    // at all the sum used below is 9 - 1 + 1 = 9, the same as for columns 0 to 8.
    int firstColumn = 9, endColumn = -1;

    for (int x = 0; x < kBoardSize; ++x) {
        for (int ty = 0; ty < kBoardSize; ++ty) {
            // Must come before the test below, because it fills in the cell's ice value. Cells are
            // read column by column, so a random colour is chosen against the occupants present at
            // that moment.
            readCell(x, ty);
            if (cells_.ice[x][tileCoorYToPosY(ty)] > 0) {
                firstColumn = std::min(firstColumn, x);
                endColumn = std::max(endColumn, x);
            }
        }
    }
    // Handed over after the loop, when the markers, ice and portals of all cells are known.
    pieces_.setBoardCells(cells_);

    // Centre the columns in use; the shift is in board units, so it is scaled like the board.
    float shiftX =
        bottomLayer->getContentSize().width / 2 - (firstColumn + endColumn + 1) * kCellSize / 2;
    // On a board nine cells wide with columns 0 to 6 in use, their middle lies at 3.5 cells and
    // the board's at 4.5, so everything moves right by one cell, times the board's scale.
    bottomLayer->setPositionX(bottomLayer->getPositionX() + shiftX * bottomLayer->getScaleX());
    boardClip->setPositionX(bottomLayer->getPositionX());
    effectLayer->setPositionX(bottomLayer->getPositionX());
    scoreLayer->setPositionX(bottomLayer->getPositionX());
}

// One cell (x, ty) of the map: its column marker, whether it is on the board (and its ice), the
// fixed element, the portal end and the preset piece, or else a random colour.
void GameScene::readCell(int x, int ty) {
    // Two row numbers are in use from here on: ty for the map's layers and removeTileAt, y for
    // cells_, pieces and positions. Mixing them up would address the wrong row.
    int y = tileCoorYToPosY(ty);
    Vec2 tile(static_cast<float>(x), static_cast<float>(ty));

    const board::TileLayer* start = levelMap.layer("start");
    const board::TileLayer* title = levelMap.layer("title");
    const board::TileLayer* ice = levelMap.layer("ice");
    const board::TileLayer* block = levelMap.layer("block");
    const board::TileLayer* trans = levelMap.layer("trans");
    const board::TileLayer* candy = levelMap.layer("candy");

    if (uint32_t g = gidAt(start, x, ty)) {
        if (const board::TileProperties* found = levelMap.propertiesOf(g)) {
            const board::TileProperties& props = *found;
            // A cell keeps one marker: start is tested before end, end before fruitEnd, and begin
            // last. A portal end found further down replaces whichever was set here.
            if (has(props, "start")) {
                cells_.markers[x][y] = MARKER_START;
            } else if (has(props, "end") || has(props, "fruitEnd")) {
                if (has(props, "end")) {
                    cells_.markers[x][y] = MARKER_END;
                } else {
                    // The marker is set whatever the level's kind; only the exit's picture is
                    // limited to fruit levels.
                    cells_.markers[x][y] = MARKER_FRUIT_END;
                    if (levelItem->stageType == data::LevelItem::kFruit) {
                        if (RefPtr<engine::Sprite> exit = engine::Sprite::createWithSpriteFrame(
                                ui::requireSpriteFrame("fruitEnd.png"))) {
                            Vec2 c = xyToBoxPos(x, y);
                            exit->setPosition(c.x, c.y - exit->getContentSize().height / 2);
                            bottomLayer->addChild(exit, 5);
                        }
                    }
                }
            } else if (has(props, "begin")) {
                cells_.markers[x][y] = MARKER_BEGIN;
            }
        }
    }

    // The value serves two purposes: 0 means the cell is off the board, 1 a bare cell, 2 and 3 a
    // cell under one or two layers of ice. A test for ice must therefore ask for more than 1.
    cells_.ice[x][y] = gidAt(title, x, ty) ? 1 : 0;
    if (cells_.ice[x][y] > 0) {
        if (RefPtr<engine::Sprite> mask = engine::Sprite::create("share/candy/share/mask.png")) {
            mask->setAnchorPoint({0.5f, 0.5f});
            mask->setPosition(xyToBoxPos(x, y));
            boardStencil->addChild(mask);
        }
    }

    if (ice) {
        uint32_t g = gidAt(ice, x, ty);
        // iceLeft counts layers, and the stored value is one more than that: tile 3 adds 2 and
        // stores 3, tile 4 adds 1 and stores 2.
        if (g == 3) {
            goals_.iceLeft += 2;
            cells_.ice[x][y] = 3;
        } else if (g == 4) {
            goals_.iceLeft += 1;
            cells_.ice[x][y] = 2;
        }
    }

    if (block) {
        uint32_t g = gidAt(block, x, ty);
        int type = 0, power = POWER_BLOCK;
        // Maps tile numbers to piece types. Tiles 7 and 8 fall through to the default on purpose
        // of the split with fillStartingColour, which reads them as a lock or cover over a random
        // colour; type stays 0 and nothing is placed here.
        switch (g) {
            case 2:
                type = 100;
                break;
            case 5:
                type = 106;
                break;
            case 6:
                type = 99;
                power = POWER_NONE;
                break;
            case 9:
                type = 105;
                break;
            case 10:
                type = 107;
                break;
            case 11:
                type = 101;
                break;
            case 12:
                type = 102;
                break;
            case 13:
                type = 103;
                break;
            case 14:
                type = 104;
                break;
            case 15:
                type = 109;
                break;
            case 16:
                type = 110;
                break;
            default:
                break;
        }
        if (type) {
            // The piece takes over from the drawn tile; left in the layer, the tile would still be
            // seen once the piece is gone.
            blockLayer->removeTileAt(tile);
            addCandy(x, y, type, power);
            if (type == TYPE_BEAR) bearCandy = candyAt(x, y);
        }
    }

    if (const board::Tileset* portals = portalSet(levelMap, trans)) {
        uint32_t g = gidAt(trans, x, ty);
        // Signed on purpose of the range test below: an empty cell or a tile of an earlier set
        // comes out negative and is refused, where an unsigned difference would wrap to a huge
        // number.
        int t = static_cast<int>(g) - static_cast<int>(portals->firstGid);
        if (t >= 2 && t < 2 + 2 * kBoardSize) {
            // Tiles come in pairs, entrance then exit, starting at 2: t = 2 and 3 are the two ends
            // of portal 0, and t = 7 gives k = 2, e = 1, the exit of portal 2.
            int k = (t - 2) / 2, e = t % 2;
            (e == 0 ? cells_.portals[k].entrance : cells_.portals[k].exit) = {x, y};
            cells_.markers[x][y] = e == 0 ? MARKER_PORTAL_IN : MARKER_PORTAL_OUT;
            RefPtr<engine::Sprite> end = engine::Sprite::create(
                e == 0 ? "share/candy/share/in.png" : "share/candy/share/out.png");
            if (end) {
                Vec2 c = xyToBoxPos(x, y);
                end->setPosition(c.x, e == 0 ? c.y - 8 : c.y + 8);
                bottomLayer->addChild(end, 5);
            }
        }
    }

    // Tested after the ice layer, which can raise the value. A cell off the board is listed as
    // empty and takes neither a preset nor a random piece.
    if (cells_.ice[x][y] <= 0) {
        listInCell(x, y, nullptr);
        return;
    }

    uint32_t g = gidAt(candy, x, ty);
    // Tile 55 is no preset: it goes with the empty cells to fillStartingColour, which puts a
    // locked and covered random colour there.
    if (g != 0 && g != 55) {
        if (const board::TileProperties* found = levelMap.propertiesOf(g)) {
            const board::TileProperties& props = *found;
            auto place = [&](int type, int power, int countdown = -1) {
                candyLayer->removeTileAt(tile);
                addCandy(x, y, type, power, countdown);
            };
            if (has(props, "color")) place(intProperty(props, "color"), POWER_NONE);
            // These three tiles name a power but no colour, so the piece gets type 1.
            if (has(props, "t")) place(1, POWER_H);
            if (has(props, "b")) place(1, POWER_BZ);
            if (has(props, "cs")) place(1, POWER_CS);
            if (has(props, "xr")) {
                place(TYPE_FRUIT_XR, POWER_NONE);
                // Counted while reading, so fruit preset on the map is already included when play
                // starts; the cm fruit below is counted the same way.
                ++goals_.fruitOnBoard;
            }
            if (has(props, "cm")) {
                place(TYPE_FRUIT_CM, POWER_NONE);
                ++goals_.fruitOnBoard;
            }
            if (has(props, "dlcolor") && has(props, "time")) {
                place(intProperty(props, "dlcolor"), POWER_DL, intProperty(props, "time"));
                // Holds a single value, so with several such tiles the last one read decides it.
                newBombCountDown = intProperty(props, "time");
            }
        }
    } else {
        fillStartingColour(x, y, ty);
    }
}

// The head-up panel's counters and labels for the board read.
void GameScene::finishLoading() {
    addBoardFrame();
    keepEffectsOnBoard();
    initScoreLabels();

    // Taken only now because readCell has been adding to iceLeft; the updates at the end come
    // after the totals are complete.
    goals_.iceTotal = goals_.iceLeft;
    goals_.fruitTotal[0] = goals_.fruitLeft[0];
    goals_.fruitTotal[1] = goals_.fruitLeft[1];
    // Whole-number division: 3 fruits asked for give 0 + 1 = 1, and 10 give 2 + 1 = 3, so the
    // result is at least 1.
    goals_.fruitOnBoardMin = (goals_.fruitTotal[0] + goals_.fruitTotal[1]) / 5 + 1;

    updateScore();
    updateTargetShow();
    updateCoins();
}

void GameScene::fillStartingColour(int x, int y, int ty) {
    // Chosen before anything is placed in this cell, from the colours 1 to colorCount that would
    // not complete a line with the present occupants.
    const std::vector<int> candidates = board::coloursMakingNoLine(occupants(), x, y, colorCount);

    Vec2 tile(static_cast<float>(x), static_cast<float>(ty));
    int power = POWER_NONE;
    uint32_t block = gidAt(levelMap.layer("block"), x, ty);
    if (block == 7 || block == 8) {
        power = block == 7 ? POWER_LOCK : POWER_COVER;
        blockLayer->removeTileAt(tile);
    }
    // Read after the block layer, so on a cell with both tiles the lock with cover replaces the
    // power set above.
    if (gidAt(levelMap.layer("candy"), x, ty) == 55) {
        power = POWER_LOCK_COVER;
        candyLayer->removeTileAt(tile);
    }
    // Without this return the remainder below would divide by zero. The drawn lock or cover tile
    // has been removed by then, even though no piece is added.
    if (candidates.empty()) return;
    addCandy(x, y, candidates[engine::arc4random() % candidates.size()], power);
}

void GameScene::initScoreLabels() {
    // The pictures are loaded into the cache up front, one for each colour in play, and the
    // returned textures are not needed here.
    for (int c = 1; c <= colorCount; ++c)
        engine::TextureCache::getInstance().addImage(
            base::formatInt("share/candy/share/score%d.png", c));
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            if (cells_.ice[x][y] <= 0) continue;
            RefPtr<engine::LabelAtlas> label =
                engine::LabelAtlas::create("12", "share/candy/share/score1.png", 18, 24, '0');
            if (!label) continue;
            label->setIgnoreAnchorPointForPosition(false);
            label->setAnchorPoint({0.5f, 0.5f});
            label->setPosition(xyToBoxPos(x, y));
            // One label is made for each board cell and kept hidden, so its text and picture are
            // only placeholders at this point.
            label->setVisible(false);
            // The tag encodes the cell: x = 2, y = 3 gives 21. It is unique as long as y stays
            // within 0 to 8, so code looking a label up must use the same formula.
            scoreLayer->addChild(label, 0, x * 9 + y);
        }
    }
}

}  // namespace play
