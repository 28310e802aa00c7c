#pragma once
// The level map: 271 level items on 23 horizontal pages of 3 x 4, with page dots, the player's
// coins, lives and total stars, the countdown to the next life, and buttons for the coin shop,
// lives and settings. The map pages itself (the scroll view's own touch handling is off) and
// finds the level under a finger through LsTouchEvent.

#include <vector>

#include "data/candy_game_data.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/scene.h"
#include "engine/text/label_bmfont.h"
#include "engine/ui/scroll_view.h"
#include "screens/ls_touch.h"
#include "ui/coins_view.h"
#include "ui/screen_layer.h"

namespace screens {

class LevelLayer : public ui::ScreenLayer, public LsTouchEvent, public ui::CoinsView {
public:
    static constexpr const char* kUIFile = "LevelLayer.ui";
    static constexpr const char* kClassName = "LevelLayer";

    static constexpr int kItemCount = 271;  // levels 1 .. 271; the last is a placeholder
    static constexpr int kPlayableLevels = 270;
    static constexpr int kItemsPerPage = 12;  // 3 columns x 4 rows
    static constexpr int kPageCount = (kItemCount - 1) / kItemsPerPage + 1;
    static constexpr float kCellWidth = 90, kCellHeight = 70;
    static constexpr float kTapTolerance = 13;  // a tap moves less than this in x and in y
    static constexpr float kPageFlip = 50;      // a page turns past this horizontal distance
    static constexpr float kPageSeconds = 0.2f;
    static constexpr int kHighlightTag = 10001;
    static constexpr int kPageDotsTag = 1002;

    static engine::RefPtr<LevelLayer> create();
    // The layer read from its UI file, not added anywhere (empty when the file is unusable).
    static engine::RefPtr<LevelLayer> getLayer();
    // A new scene holding getLayer().
    static engine::RefPtr<engine::Scene> scene();
    ~LevelLayer() override;
    const char* registeredName() const override { return kClassName; }

    bool assignMember(const std::string& name, engine::Node* node) override;
    engine::ControlHandler resolveControlHandler(const std::string& name) override;
    void onNodeLoaded() override;
    void onEnter() override;

    // The container of all pages with every level item placed on it.
    engine::RefPtr<engine::Layer> getContainLayer();
    // The item of level index `index` (level index + 1).
    engine::RefPtr<LsTouch> getSpriteByLevel(int index);
    // Creates the page dots on first use, then marks the current page's dot.
    void setCurPageBall();
    // dx < 0 turns to the next page, dx > 0 to the previous one, 0 re-aligns the current page.
    void adjustScrollView(float dx, bool animated = true);
    void touchEventAction(LsTouch* item, int type) override;
    // The lives countdown, every second.
    void onTimeTick(float dt);
    void updateCoins() override;
    // The lives label and the refill clock after the profile's lives, at once.
    void updateLives() override { onTimeTick(0); }
    void showToast(const std::string& text, float seconds);
    void onButtonClicked(engine::Node* sender, engine::ControlEvent event);

    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override;
    // Back to the title screen.
    void keyBackClicked() override;
    // The wheel turns the pages: towards the player (or to the right) the next one.
    bool wheelScrolled(float dx, float dy) override;

    engine::ScrollView* getScrollView() const { return scrollView_.get(); }
    void setScrollView(engine::RefPtr<engine::ScrollView> view) { scrollView_ = std::move(view); }

    // The countdown text for `secondsLeft` seconds until the next life
    // (GameData::secondsToNextLife).
    static std::string leftTimeText(int secondsLeft);
    // The page that shows `level`.
    static int pageOfLevel(int level);

    // Bound from the UI file.
    engine::RefPtr<engine::Layer> levels, layerButtons, layerHearts;
    engine::RefPtr<engine::LabelBMFont> lbCoins, lbLeftTime, lbLife, lbStars;
    engine::RefPtr<engine::Sprite> iconNew;
    engine::RefPtr<engine::Node> nodeBottom;

    data::CandyGameData* m_gameData = nullptr;
    int m_nCurPage = 0;
    int m_nPageCount = kPageCount;
    engine::Vec2 m_touchBeginPoint;
    engine::Vec2 m_beginOffset;
    int m_nTotalStars = 0;

protected:
    LevelLayer();
    engine::Node* touchEventOwner() override { return this; }
    // The dotted way from level to level on each page.
    void addPath(engine::Node& container, const std::vector<engine::Vec2>& at);
    // The pill under the page dots and the caption naming the page's levels.
    void addPageCaption(engine::Node& dots);

private:
    engine::RefPtr<engine::ScrollView> scrollView_;
    engine::RefPtr<engine::LabelBMFont> pageCaption_;
};

using LevelLayerLoader = ui::LayerLoader<LevelLayer>;

}  // namespace screens
