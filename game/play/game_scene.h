#pragma once
// The level scene of the swap-mode game: view and controller over the board's rules. The rules
// and the board's state are in board/ (cells, the pieces in them, lines, move search, what
// clearing a cell does, where the specials strike, gravity's steps, the board elements' turns,
// the bonus's picks, the goal counters and the judgement); the scene keeps the cells in a
// board::Cells, the pieces in a board::Pieces and the counters in a board::Goals, draws each
// piece as a Candy (the sprite of a board::BoardPiece) in a grid of views kept in step with the
// pieces, and runs the rule steps as animations (gravity's moves as falls, teleports, slides and
// entrances). Its member functions are split over the files of play/: pieces, level loading, one
// file per rule step, moves and score, bonus, input, tutorial.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/cells.h"
#include "board/goals.h"
#include "board/gravity.h"
#include "board/level_judgement.h"
#include "board/level_state.h"
#include "board/occupants.h"
#include "board/pieces.h"
#include "board/tmx_map.h"
#include "data/level_item.h"
#include "engine/nodes/clipping_node.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/progress_timer.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "engine/scene/touch.h"
#include "engine/text/label_atlas.h"
#include "engine/text/label_bmfont.h"
#include "engine/tiles/tmx_tiled_map.h"
#include "engine/ui/timeline.h"
#include "engine/ui/ui_binding.h"
#include "play/candy.h"
#include "play/guide_layer.h"
#include "play/level_end.h"
#include "ui/coins_view.h"

namespace play {

using board::Grid;
using board::kBoardSize;
using board::MARKER_BEGIN, board::MARKER_END, board::MARKER_FRUIT_END, board::MARKER_NONE,
    board::MARKER_PORTAL_IN, board::MARKER_PORTAL_OUT, board::MARKER_START;
constexpr float kCellSize = 35.0f;

class GameScene : public engine::Layer,
                  public engine::ui::MemberAssigner,
                  public engine::ui::HandlerResolver,
                  public engine::ui::NodeLoadListener,
                  public engine::ui::AnimationManagerDelegate,
                  public ui::CoinsView {
public:
    static constexpr const char* kUIFile = "candy/GameScene.ui";
    static constexpr const char* kClassName = "GameScene";

    static engine::RefPtr<GameScene> create();
    // A new engine scene holding the layer read from the UI file.
    static engine::RefPtr<engine::Scene> scene();
    // The layer read from the UI file, not yet added anywhere; empty when the file is unusable.
    static engine::RefPtr<GameScene> node();
    ~GameScene() override;

    // --- UI file binding ---
    bool assignMember(const std::string& name, engine::Node* node) override;
    engine::ControlHandler resolveControlHandler(const std::string& name) override;
    void onNodeLoaded() override;
    void setAnimationManger(engine::RefPtr<engine::ui::AnimationManager> manager);
    void completedAnimationSequenceNamed(const std::string& name) override;
    void onAnimationCompleted();

    // --- board model ---
    void addCandy(int x, int y, int type, int power, int countdown = -1);
    static int tileCoorYToPosY(int ty) { return board::rowOfTileRow(ty); }
    static int posYToTileCoorY(int y) { return board::tileRowOfRow(y); }
    static engine::Vec2 xyToBoxPos(int x, int y);
    static bool isValidXY(int x, int y) { return board::isOnGrid(x, y); }
    bool isValidCandyXY(int x, int y) const { return cells_.isBoardCell(x, y); }
    // The board's cells: holes, ice, column markers, portals.
    const board::Cells& cells() const { return cells_; }
    // The cells to change in place, for a test or a tool that lays out its own board; which
    // cells are on the board (ice above 0) stays as loaded.
    board::Cells& stageCells() { return cells_; }
    // The pieces in their cells.
    const board::Pieces& pieces() const { return pieces_; }
    // A piece is valid while it stands in its cell and is not on its way out.
    bool isObjectValid(const Candy* candy) const {
        return candy && pieces_.stands(&candy->piece());
    }
    // The view of the piece listed in the cell (also one that has moved on or gone), or nullptr.
    Candy* candyAt(int x, int y) const { return isValidXY(x, y) ? views_[x][y].get() : nullptr; }
    // Lists a piece and its view in the cell in place of what was there (nullptr empties it);
    // the piece's own cell is left as it is.
    void listInCell(int x, int y, const engine::RefPtr<Candy>& candy);
    // Takes the piece listed in the cell off at once, without any animation, for a test or a tool
    // that lays out its own board.
    void takeOffCell(int x, int y);
    // The pieces as the board's rules read them.
    board::Occupants occupants() const { return pieces_.occupants(); }
    void updateTargetShow();

    // --- level loading ---
    // A map file to load in place of the level's own (the headless runner, the level lab); ""
    // restores the normal "share/candy/share/map/m%d.tmx".
    static void setMapOverride(const std::string& path);
    static const std::string& mapOverride();
    // Builds the level from its catalogue record and its map, in the steps below (each in the
    // order loadLevel runs them).
    void loadLevel();
    bool takeLevelRecord();
    void showGoalPanels();
    bool openLevelMap();
    void addBoardLayers(float W, float H);
    void placeProgressBarAndStars();
    void readBoardFromMap();
    void readCell(int x, int ty);
    void finishLoading();
    // Random colour of a cell that has no preset piece, never completing a line with the two
    // pieces to its left or above it.
    void fillStartingColour(int x, int y, int ty);
    void initScoreLabels();

    // True when the board takes a touch: loaded, intro over, no move running and the last one
    // judged, not decided, and nothing on the board still in motion. Every input path (the board,
    // the boosters) asks this, so no timer or button can let a second move into a running one.
    bool isInputAccepted() const {
        return loaded && levelItem && hasShowIn && !poping && !isFinish && !timeUp_ &&
               boardIsStill();
    }
    // Nothing moves or waits to act: no piece in motion, no hit on its way, no second-stage bomb,
    // no element pass, no search or time-up settle scheduled.
    bool boardIsStill() const;
    // What a driver waits for after a move: input is taken again, or the level is decided and its
    // board has come to rest.
    bool isAtRest() const { return isInputAccepted() || (isFinish && boardIsStill()); }

    // ===== The rules. Each block is implemented in the file it names; helper functions of a
    // topic are declared in its block. =====

    // --- swap and match (play/swap_match.cpp) ---
    void swapCandy(Candy* a, Candy* b, bool recover);
    void onSwapEnd(Candy* a, Candy* b);
    void onSwapRecoverEnd(Candy* a, Candy* b);
    bool getResult(Candy* c, int combo);

    // --- clearing and special pieces (play/clearing.cpp, play/special_combos.cpp) ---
    int removeCandy(int x, int y) { return removeCandy(x, y, false); }
    int removeCandy(int x, int y, bool showScore);
    void showScore(int x, int y, int type, int score);
    void popChain(int thisX, int thisY, int x, int y);
    // Each cell of `reach` in turn whose piece a blast takes is hit from the special at (x, y).
    void hitReach(int x, int y, const std::vector<board::CellPos>& reach);
    // Sets off the special at (x, y) as another effect would (a colour bomb takes a random
    // colour); false, and nothing done, for a piece that is no special.
    bool fireSpecial(int x, int y, int power);
    void popH(int x, int y);
    void popS(int x, int y);
    void popBZ(int x, int y);
    void popCS(int x, int y, int otherType);
    // A colour bomb's spark arriving: the bomb's cell and the cell of the piece it hits.
    struct SparkHit {
        int bombX, bombY, x, y;
    };
    void delayPopChain(const SparkHit& hit);
    void delayPopCSFinish();
    void updateRationPower(int code);
    void onCandyHBiged(Candy* piece);
    void onCandyHPoped(Candy* piece);
    void onCandySBiged(Candy* piece);
    void onCandySPoped(Candy* piece);
    // What onSwapEnd remembers of a swapped special before removing it.
    struct SwapPiece {
        int type, power, x, y;
        engine::Vec2 pos;  // display position in pieceLayer
    };
    // Runs the combination of two specials already taken off the board; `a` is the dragged piece
    // and its cell the origin. Ends by starting gravity (the stripe + area bomb pair at the end of
    // its enlarged sequence).
    void combineSpecials(const SwapPiece& a, const SwapPiece& b);
    // A particle effect from `file` at the centre of a cell, on effectLayer, tinted with the
    // colour of `tintType` when it is a plain colour.
    engine::ParticleSystem* addCellEffect(const char* file, engine::Vec2 at, int tintType = 0);
    // Blinking second-stage area bomb on an empty cell, appended to `list`; none when the cell is
    // occupied.
    Candy* placeSecondStageBomb(int x, int y, int type, std::vector<engine::RefPtr<Candy>>& list);
    // Action tag of a second-stage area bomb's blink.
    static constexpr int kSecondStageBlinkTag = 107;
    // Each delayed call of the scene gets its own scheduler key.
    std::string nextDelayKey(const char* what);

    // --- gravity, refill and transports (play/gravity.cpp, play/refill.cpp; the steps in
    // board/gravity) ---
    bool clearResult(int combo);
    void onClearEnd(Candy* piece, int combo);
    void onClearEndFinish(int combo);
    // The slides into holes of a pass: a still piece first; once nothing falls, one that runs
    // only a looping animation. True when one slid.
    bool checkMove();
    // A board cell holds no piece that stands there.
    bool hasEmptyBoardCell() const;
    bool removeXR(int x, int y);
    // Animation tags of a piece's fall, portal teleport and diagonal slide.
    static constexpr int kTagFall = 102, kTagTeleport = 103, kTagSlide = 104;
    // Seconds of a fall over `distance` points.
    static float fallDuration(float distance);
    // A valid piece stands on the cell: isObjectValid for the piece of a known cell.
    bool hasPieceAt(int x, int y) const { return pieces_.standsAt(x, y); }
    // Animation tags of a hint's motion and of a countdown bomb's pulse.
    static constexpr int kHintTag = 101, kCountdownPulseTag = 106;
    // Lists a piece in fallingPieces once.
    void trackFalling(Candy* piece);
    // Shows the moves of a gravity step, in order: each view follows its piece to its new cell
    // and runs its fall, teleport, slide or entrance, ending in onClearEnd with `combo`.
    void showMoves(const board::PieceMoves& moves, int combo);
    void showSlide(const board::PieceMove& move, int combo);
    // The view of a moved piece goes with it from its old cell to its new one.
    engine::RefPtr<Candy> moveView(const board::PieceMove& move);
    // Eased fall from where the piece is shown to the centre of its cell, ending in onClearEnd.
    void startFall(Candy* piece, int combo);
    // While a tutorial runs, a new piece takes the first colour from `type` on that completes no
    // line where it lands, so no cascade the guide did not plan moves the pieces its next step
    // shows; otherwise, and for fruit and elements, `type` itself. Draws nothing from the random
    // stream, so play without a tutorial is unchanged.
    int tutorialSafeColour(int x, int y, int type) const;
    // The piece coming in at a column segment's top for cell (x, y), shown above the segment at
    // `enterRow` later; its view waits in enteringViews_. Empty when it has no picture.
    board::Pieces::Handle newRefillPiece(int x, int y);
    // A plain piece for a hole nothing else reaches.
    board::Pieces::Handle newHolePiece(int x, int y);
    // Once a wave has nothing left to move: a new plain piece in every board cell still empty,
    // landing with `combo`; false when there was none.
    bool fillStrandedHoles(int combo);
    // Second stage of every pending area bomb still on the board; empties both lists.
    void fireSecondStageBombs();

    // --- move search, hints and shuffle (play/move_search.cpp, the search in board/) ---
    // Finds the moves the board offers and hints the best of them; false when there is none.
    bool findSolution();
    // The move of the last search: the mover's cell, then the cell it goes to.
    std::array<int, 4> hintMove{-1, -1, -1, -1};
    // A tutorial step shows a move with its hand.
    bool guideShowsMove() const;
    // The swap a tutorial step shows is taken on the board as it stands: it makes a line, or
    // combines two specials, or gives a colour bomb a colour.
    bool guideMoveWorks(const GuideItem& step) const;
    void findSolutionRetry();
    void promptCandys(Candy* a, Candy* b, Candy* c);
    void cancelPromptCandys();
    void onShowNoSwap(engine::Node* node);
    void shuffleCandys();
    // Scheduler key of the search that follows a shuffle or a settle in which elements acted.
    static constexpr const char* kSearchKey = "findSolutionRetry";

    // --- the settle step and the special board elements (play/board_elements.cpp) ---
    void onHintHide(engine::Node* node);
    void addQKL();
    bool checkMachine();
    // A piece of type `type` (or `otherType`) is in the grid: without one, no element spreads.
    bool hasPieceOfType(int type, int otherType = -1) const;
    void onCheckMachineChangeType(Candy* piece);
    bool checkBear();
    void onBearMoved(engine::Node* node);
    // Counts the bombs down; true when one reached zero and the level is lost.
    bool countDownBombs();
    // End of a machine's fade: input is released unless a search is pending.
    void releaseAfterElement();
    void resumeSettle();

    // --- moves, score, goals and the end (play/moves_score.cpp) ---
    void removeStep();
    void addStep(int n);
    void addScore(int points);
    void updateScore();
    void onUpdate(float dt);
    bool judgeFinish();
    // The moves or seconds left, the score and what each goal still asks for: what the judgement
    // (board/level_judgement.h) reads. Changeable for a test or a tool that sets up a level.
    const board::Goals& goals() const { return goals_; }
    board::Goals& goals() { return goals_; }
    void showFinishBar(bool win);
    void onShowFinishBar(engine::Node* node, bool win);
    void stageWin();
    void stageFail();
    board::LevelState* getLevelState();
    // The timed level's one-second clock is scheduled under this key (also when the intro ends).
    static constexpr const char* kClockKey = "onUpdate";
    // The goal kind of the loaded level (0 when none is loaded).
    int levelKind() const { return levelItem ? levelItem->stageType : 0; }
    // The number that names the level being played: its record's stageid. The profile's current
    // level only says which catalogue entry (and which map) to load; lives, unlocking, the best
    // score, guides, analytics and the dialogs all go by this one number.
    int levelNumber() const { return levelItem ? levelItem->stageid : currentLevel; }
    // Timed level: the clock has run out (seconds gained after that come too late and are dropped).
    bool timeRanOut();
    // The clock reached zero: input stops, and one settle judges the level once the board is still.
    void onTimeUp();
    void settleAtTimeUp();
    // What the stand-in level-end dialogs were asked to open, in order (play/level_end.h).
    std::vector<OpenedDialog> openedDialogs;

    // --- end-of-level bonus (play/bonus.cpp) ---
    bool awardTime();
    bool hasPowerCandy();
    bool startPopAllPower(bool unused);
    void delayedStartPopAllPower();
    void delayedStartAwardStep();
    bool popAllPower(engine::Node* node);
    void popAwardDropCandy();
    void popAwardHSCandy();
    void onPowerDroped(Candy* piece);
    void onChangeType(Candy* piece);
    void onPowerPop(Candy* piece);
    void onClearResult();

    // --- placing the board (play/board_layout.cpp) and the head-up feedback
    // (play/hud_feedback.cpp) ---
    struct BoardPlacement {
        float scale;
        engine::Vec2 centre;
    };
    // The board's scale and centre for a W x H screen: centred between the head-up panel ("hud")
    // and layerBottom of the UI file, as large as the width and that space allow.
    BoardPlacement boardPlacement(float W, float H) const;
    // The framed panel under the board's cells ("boardFrame", a child of bottomLayer).
    void addBoardFrame();
    // Places the star markers along the progress bar at their thresholds, kept a marker's width
    // apart however close the thresholds are.
    void placeStarMarkers();
    // Lights the star markers the score has passed, each with a pop.
    void updateStarMarkers();
    // A fruit level shows only the fruit it asks for, a single kind in the middle of the panel.
    void showAskedFruitOnly();
    // Beams and bursts stay on the board: the effect layer is clipped to the board's frame.
    void keepEffectsOnBoard();
    // The result banner's stars: as many lit as the score earned.
    void addRibbonStars(engine::Node& bar);
    // A tick in place of each count whose goal is reached.
    void showGoalTicks();
    // The moves counter during the bonus, as award pieces take moves off it.
    void showBonusMovesLeft(int moves);

    // --- input and boosters (play/input.cpp, play/boosters.cpp, play/scene_entry.cpp) ---
    void onEnter() override;
    void onExit() override;
    void onShowIn(engine::Node* node);
    void showGuideLayer(int id);
    void onButtonClicked(engine::Node* sender, engine::ControlEvent event);
    void updatePropButtonEnable(int tag, bool enabled);
    void updatePropCoinsShow(int tag);
    void updateCoins() override;
    void onBack();
    void touchesBegan(const std::vector<engine::Touch*>& touches) override;
    void touchesMoved(const std::vector<engine::Touch*>& touches) override;
    void touchesEnded(const std::vector<engine::Touch*>& touches) override;
    void touchesCancelled(const std::vector<engine::Touch*>& touches) override;
    void keyBackClicked() override;
    // How far a drag goes before it swaps: half a cell as drawn.
    float dragThreshold() const;
    // A tap on a piece without a drag: selects it, lets the selected one go, or swaps the selected
    // piece with this neighbour.
    void onPieceTapped(Candy* piece);
    // The selected piece stops its pulse; none is selected after.
    void clearSelection();
    // The pulse of the selected piece.
    static constexpr int kSelectedTag = 108;
    // The board node's scale and its lower-left corner on the screen (it is centred on its
    // position).
    float boardScale() const;
    engine::Vec2 boardOrigin() const;
    // Price in coins of the next purchase of a booster: tag 1 hammer, 2 fruit booster, 3 shuffle.
    int propPrice(int tag) const;
    // Takes the price of the armed hammer (tag 1) or fruit booster (tag 2) as it is used; false,
    // with the booster disarmed and the no-coins dialog open, when the coins no longer suffice.
    bool chargeBooster(int tag);
    // The armed booster's look (a ring and a cancel badge on its button) follows m_propType.
    void showArmedBooster();
    // Call when a level is won: a guided level raises the profile's guide level to its number,
    // so a tutorial the player has finished is not forced on them again.
    void onGuidedLevelWon();

    engine::RefPtr<Candy> bearCandy;

    // Bound from the UI file.
    engine::RefPtr<engine::Layer> bottomLayer, layerBottom;
    engine::RefPtr<engine::LabelBMFont> lbScore, lbLeftStep, lbCoins;
    engine::RefPtr<engine::Layer> layerTargetScore, layerTargetIce, layerTargetFruit,
        layerTargetRation;

    // Made by loading: the level's map as the board's reader read it, the cells are read from;
    // tileMap draws its tile layers and is edited as ice, blocks and preset pieces go.
    board::TmxMap levelMap;
    engine::RefPtr<engine::TMXTiledMap> tileMap;
    engine::RefPtr<engine::TMXLayer> candyLayer, startLayer, iceLayer, blockLayer, transLayer;
    engine::RefPtr<engine::Layer> pieceLayer, effectLayer, scoreLayer, overlayLayer;
    engine::RefPtr<engine::Node> boardStencil;
    engine::RefPtr<engine::ClippingNode> boardClip;
    engine::RefPtr<engine::ProgressTimer> progressBar;
    const data::LevelItem* levelItem = nullptr;
    engine::RefPtr<engine::ui::AnimationManager> animationManager;

    // Level values.
    int colorCount = 0;
    int newBombCountDown = -1;
    bool poping = false;
    bool isFinish = false;
    bool finishJudged = false;
    bool levelStarted = false;
    bool hasShowIn = false;

    // Move state shared by the rules (the rule files say what each means).
    engine::RefPtr<Candy> touchCandy;
    engine::RefPtr<Candy> selectedCandy;  // picked by a tap, waiting for a neighbour's
    int m_propType = 0;
    engine::RefPtr<GuideLayer> guideLayer;
    int usedStepCount = 0;
    int usedPropCount = 0;
    int fruitBuyCount = 0;
    int addStepCount = 0;
    int removedCount = 0;
    bool beatBest = false;  // the won level's score beat the best score stored before it
    int bonusPhase = 0;
    std::array<engine::RefPtr<Candy>, 9> promptSlots{};
    int noSolutionCount = 0;
    int lastSettledStep = -1;
    bool qklRemoved = false;
    std::vector<engine::RefPtr<Candy>> fallingPieces;
    int lastDropCombo = 0;
    // Second-stage area bombs waiting for the board to stand still (3 x 3 and 5 x 5), in the order
    // they were made. An entry is a counted reference to the bomb piece itself, appended when the
    // bomb is placed (popBZ, the area bomb pair). When nothing falls any more, each entry still
    // valid (isObjectValid) explodes around the cell it stands on *now* (it may have fallen); an
    // entry whose piece left the board meanwhile is dropped without any effect: it was either
    // fired again (which listed a new second stage of its own) or used up by a combination or a
    // booster. Take a list out (swap with an empty one) before firing it: explosions can fire a
    // listed bomb again, which appends its new second stage for the next settle.
    std::vector<engine::RefPtr<Candy>> pendingAreaBombs;
    std::vector<engine::RefPtr<Candy>> pendingBigAreaBombs;
    int pendingBombRefills = 0;

protected:
    GameScene();

private:
    // Board state: the cells, the goal counters, the pieces in the cells and the view of each
    // listed piece (the same cells as pieces_, changed only together with it).
    board::Cells cells_;
    board::Goals goals_;
    board::Pieces pieces_;
    Grid<engine::RefPtr<Candy>> views_{};
    // The views of the new pieces of a gravity step, until the step's moves are shown.
    std::vector<engine::RefPtr<Candy>> enteringViews_;
    // The moves of the last gravity step, kept for their room: a step runs at every landing, and
    // showing its moves starts only animations, never another step.
    board::PieceMoves gravityMoves_;

    // Bound from the UI file.
    engine::RefPtr<engine::Layer> gameLayer, layerStars;
    engine::RefPtr<engine::LabelBMFont> lbScoreLabel, lbStepLabel, lbLevelLabel;
    // The level's number beside its caption (optional in the file).
    engine::RefPtr<engine::LabelBMFont> lbLevelNumber;
    engine::RefPtr<engine::Sprite> spriteProgressStub;
    // Made by loading.
    engine::RefPtr<engine::TMXLayer> titleLayer;

    // Level and move state (the rule files say what each means).
    int currentLevel = 0;  // the catalogue entry (and map) loaded; levelNumber() names the level
    bool loaded = false;
    bool touchSwapped = false;  // the current touch has made its swap
    int hammerBuyCount = 0;
    int shuffleBuyCount = 0;
    int winCoins = 0;  // the reward of the won level, stored by judgeFinish, shown by stageWin
    std::unique_ptr<board::LevelState> levelStateRecord;
    std::vector<engine::RefPtr<Candy>> awardPieces;
    int fallingCount = 0;

    // Delayed hits and effect ends scheduled and not yet run; a wave is not over before they are.
    int pendingHits = 0;
    int delayKeySeq_ = 0;
    // Every piece that may run a hint's motion (only promptCandys starts one), so the cancel asks
    // these and not every cell's actions.
    std::vector<engine::RefPtr<Candy>> hintedPieces_;
    // Deepest combo of the cascade in progress. A piece carries the combo of the pass that last
    // moved it, so the last landing of a deep cascade may carry a low one; the praise and the
    // second-stage pass go by this instead. 0 between moves.
    int waveCombo = 0;
    // Set from the bear's landing until the gravity pass that fills its old cell has ended; that
    // pass's settle resumes the move's settle at the end decision (resumeSettle).
    bool elementPass_ = false;
    bool timeUp_ = false;
    bool timeUpSettlePending_ = false;

    // The head-up panel's state.
    int starsLit_ = 0;  // bit i: star marker i is lit
    float lbLeftStepScale_ = 1;
    int bonusMovesShown_ = 0;
};

}  // namespace play
