/*
 * Shows the level map as pages side by side in one wide container, which is shifted sideways to
 * bring a page into view. Loading builds the items, the stones between them and the page dots from
 * the player's progress, then a tick each second keeps the lives and their countdown current. A
 * touch is either a tap, which touchEventAction turns into opening a level or a dialog, or a drag,
 * which ends on a whole page. Drags and the mouse wheel change m_nCurPage through
 * adjustScrollView, and setCurPageBall has to follow it, since the dots and the caption are not
 * updated there.
 */
#include "screens/level_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/localized_string.h"
#include "base/string_utils.h"
#include "board/level_judgement.h"
#include "data/game_data.h"
#include "engine/nodes/scale9_sprite.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/actions.h"
#include "engine/scene/director.h"
#include "screens/level_start.h"
#include "screens/main_scene.h"
#include "screens/pending_dialogs.h"
#include "screens/screen_stack.h"
#include "screens/stars.h"
#include "services/analytics.h"
#include "services/host_messages.h"
#include "services/online_config.h"
#include "services/sound.h"
#include "ui/toast.h"

namespace screens {

namespace {
// The map's buttons, by their tags in the UI file.
enum Button : int {
    kCoinsButton = 0,
    kSettingsButton = 2,
    kAddCoinsButton = 3,
    kAddLivesButton = 10
};
}  // namespace

using engine::RefPtr;
using engine::Vec2;

namespace {
constexpr const char* kTickKey = "onTimeTick";

// Accepts a null parent so that lookups can be nested: if a group is missing from the UI file, the
// search beneath it gives nullptr too.
engine::Node* childOf(engine::Node* parent, int tag) {
    return parent ? parent->getChildByTag(tag) : nullptr;
}

// Also nullptr when the tag belongs to a node that is not a button.
engine::ControlButton* buttonOf(engine::Node* parent, int tag) {
    return dynamic_cast<engine::ControlButton*>(childOf(parent, tag));
}
}  // namespace

RefPtr<LevelLayer> LevelLayer::create() {
    return RefPtr<LevelLayer>(new LevelLayer());
}

LevelLayer::LevelLayer() {
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(0);
    setSwallowsTouches(true);
}

LevelLayer::~LevelLayer() = default;

RefPtr<LevelLayer> LevelLayer::getLayer() {
    return LevelLayerLoader::load();
}

RefPtr<engine::Scene> LevelLayer::scene() {
    RefPtr<engine::Scene> s = engine::Scene::create();
    // If the UI file fails to load, the scene is still returned, only empty.
    if (RefPtr<LevelLayer> layer = getLayer()) s->addChild(layer);
    return s;
}

bool LevelLayer::assignMember(const std::string& name, engine::Node* node) {
    using engine::ui::bindMember;
    return bindMember(name, node, "levels", levels) ||
           bindMember(name, node, "layerButtons", layerButtons) ||
           bindMember(name, node, "layerHearts", layerHearts) ||
           bindMember(name, node, "lbCoins", lbCoins) ||
           bindMember(name, node, "lbLeftTime", lbLeftTime) ||
           bindMember(name, node, "lbLife", lbLife) || bindMember(name, node, "iconNew", iconNew) ||
           bindMember(name, node, "lbStars", lbStars) ||
           bindMember(name, node, "nodeBottom", nodeBottom);
}

engine::ControlHandler LevelLayer::resolveControlHandler(const std::string& name) {
    return engine::ui::bindControlHandler(name, "onButtonClicked", this,
                                          &LevelLayer::onButtonClicked);
}

int LevelLayer::pageOfLevel(int level) {
    // Levels count from 1, hence the subtraction: level kItemsPerPage is still on page 0 and the
    // one after it opens page 1. The clamp keeps a number past the last item on the last page.
    return std::clamp((level - 1) / kItemsPerPage, 0, kPageCount - 1);
}

void LevelLayer::onNodeLoaded() {
    // Has to come first: the labels, the tick and the building of the items all read the profile
    // through this pointer.
    m_gameData = data::CandyGameData::getInstance();
    services::playMusicIfOn("sounds/bg1.mp3");
    services::SendMessageWithParams("startAd", {{"show", "false"}});
    setKeypadEnabled(true);
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::getInstance();
    // The frames must be in the cache before getContainLayer runs, because the items and stones
    // look their pictures up there by name.
    frames.addSpriteFramesWithFile("level.plist");
    frames.addSpriteFramesWithFile("share/stars.plist");

    addButton(buttonOf(nodeBottom.get(), 2));
    // Tags are looked up under their own parent: 0 under layerButtons is the group that holds
    // button 10, while 0 under the coin group is a button itself.
    engine::Node* coinGroup = childOf(layerButtons.get(), 1);
    addButton(buttonOf(coinGroup, 0));
    addButton(buttonOf(coinGroup, 3));
    addButton(buttonOf(childOf(layerButtons.get(), 0), 10));
    addButton(buttonOf(layerButtons.get(), 11));

    updateCoins();
    if (lbLeftTime) lbLeftTime->setString("00:00");
    if (lbLife) lbLife->setString(std::to_string(m_gameData->getLifeCount()));

    m_nTotalStars = totalStars();
    if (lbStars) lbStars->setString(std::to_string(m_nTotalStars));

    // Run once by hand, otherwise the countdown would stand at 00:00 for the first second even
    // with lives missing.
    onTimeTick(1.0f);
    schedule([this](float dt) { onTimeTick(dt); }, 1.0f, kTickKey);
    ELOGD("LevelLayer", "life: %d", m_gameData->getLifeCount());

    // getContainLayer also sets m_nPageCount, so this has to precede the page dots and
    // adjustScrollView, which clamps against that count.
    RefPtr<engine::ScrollView> view =
        engine::ScrollView::create(getContentSize(), getContainLayer());
    view->setDirection(engine::ScrollView::Direction::Horizontal);
    // The layer moves the pages itself in touchMoved and touchEnded; a view that also followed the
    // finger would work against it.
    view->setTouchEnabled(false);
    view->setBounceable(false);
    setScrollView(view);
    // The negative order draws the pages behind their siblings, whichever parent they get.
    if (levels) {
        levels->addChild(view, -5);
    } else {
        addChild(view, -5);
    }
    ELOGD("LevelLayer", "level view pages: %d", m_nPageCount);

    setTouchEnabled(true);
    // The map opens on the page of the level last chosen, which need not be the page of the newest
    // one.
    m_nCurPage = pageOfLevel(m_gameData->getCurrentLevel());
    ELOGD("LevelLayer", "m_nCurPage: %d, maxLevel: %d", m_nCurPage, m_gameData->getMaxLevel());
    setCurPageBall();
    // A shift of 0 keeps the page and only places the container, without animation as the map is
    // just appearing.
    adjustScrollView(0, false);

    if (iconNew) iconNew->setVisible(false);
    if (engine::Node* community = childOf(layerButtons.get(), 11)) community->setVisible(false);

    // The message goes out only when the setting is exactly "1" and no life is left.
    if (services::getConfigParams("showLevelNoLife") == "1" && m_gameData->getLifeCount() <= 0)
        services::SendMessageWithParams("startChartboost", {{"location", "LevelNoLife"}});
}

void LevelLayer::onEnter() {
    ui::ScreenLayer::onEnter();
    std::string showRate = services::getConfigParams("showRate");
    ELOGD("LevelLayer", "getConfigParams showRate: %s", showRate.c_str());
    int rateFlag = base::parseIntLikeAtoi(showRate);
    ELOGD("LevelLayer", "getConfigParams rateFlag: %d", rateFlag);
    // A setting of 2 or more opens the dialog on every entry to the map; 0 and 1 do not.
    if (rateFlag >= 2) openCheckinDialog(*this, 50);
}

RefPtr<engine::Layer> LevelLayer::getContainLayer() {
    engine::Size win = engine::Director::getInstance().getVisibleSize();
    m_nPageCount = kPageCount;
    ELOGD("LevelLayer", "关卡数：%d, 页数：%d", kItemCount, m_nPageCount);
    RefPtr<engine::Layer> container = engine::Layer::create();
    container->setPosition(0, 0);
    container->setContentSize({win.width * m_nPageCount, win.height});
    // Ties the grid to the middle of the screen, not its top. With a height of 480, top is 70 and
    // the first row lies at 480 - (35 + 70) = 375, which is 135 above the middle at any even
    // height.
    int top = static_cast<int>(win.height / 2 - 140 - 30);
    std::vector<Vec2> at(kItemCount);
    for (int i = 0; i < kItemCount; ++i) {
        // The column comes from i itself, not from the place on the page, so a page starts at
        // column 0 only while kItemsPerPage is a multiple of 3.
        int page = i / kItemsPerPage, column = i % 3, row = (i % kItemsPerPage) / 3;
        at[i] = Vec2(win.width * page + column * kCellWidth + 70,
                     win.height - (row * kCellHeight + 35 + top));
        RefPtr<LsTouch> item = getSpriteByLevel(i);
        item->setPosition(at[i]);
        // Order 2 leaves room beneath the items: stones lie at 0 and the touch highlight at 1.
        container->addChild(item, 2, i);
    }
    // Needs the positions of all items, since each stone is tested against every level on its
    // page.
    addPath(*container, at);
    return container;
}

void LevelLayer::addPath(engine::Node& container, const std::vector<Vec2>& at) {
    // Stones from each level to the next on its page, under the items: gold where the player has
    // been. Along a row the way runs straight; from the end of a row it runs back through the
    // gap under that row into the first level of the next, so it never passes behind a level.
    const int limit = std::min(m_gameData->getMaxLevel(), kPlayableLevels);
    constexpr float kGap = 12, kClear = 32;
    for (int i = 0; i + 1 < kItemCount; ++i) {
        // The last level of a page gets no way onward, as the next one lies on another page.
        if ((i + 1) % kItemsPerPage == 0) continue;
        Vec2 a = at[i], b = at[i + 1];
        std::vector<Vec2> way{a};
        // y grows upwards, so a lower y means the next level starts a new row. The margin of 1
        // keeps rounding from passing for a new row.
        if (b.y < a.y - 1) {
            // Down out of the row's last level, a round bend into the gap, along it, and a bend
            // down into the next row's first level.
            float mid = (a.y + b.y) / 2, r = std::min(kCellHeight / 3, (a.x - b.x) / 2);
            // Each bend is a quarter circle drawn as 6 short chords. The first runs from (a.x, mid
            // + r) to (a.x - r, mid), the second from (b.x + r, mid) to (b.x, mid - r), and the
            // straight piece along the gap joins them. r is at most half the horizontal distance,
            // so the two bends can meet but not overlap.
            constexpr int kBend = 6;
            for (int k = 0; k <= kBend; ++k) {
                float t = static_cast<float>(M_PI / 2) * k / kBend;
                way.push_back({a.x - r + r * std::cos(t), mid + r - r * std::sin(t)});
            }
            for (int k = 0; k <= kBend; ++k) {
                float t = static_cast<float>(M_PI / 2) * k / kBend;
                way.push_back({b.x + r - r * std::sin(t), mid - r + r * std::cos(t)});
            }
        }
        way.push_back(b);
        float length = 0;
        for (size_t k = 1; k < way.size(); ++k) length += (way[k] - way[k - 1]).length();
        // Rounds down, then stretches the spacing so that the stones divide the way evenly. A
        // length of 80 gives 6 steps of about 13.3 and, without the two ends, 5 stones. A way
        // shorter than kGap gives 0 steps: max() then avoids a division by zero and the loop below
        // does not run.
        int stones = static_cast<int>(length / kGap);
        float step = length / static_cast<float>(std::max(stones, 1));
        // Gold needs the level at the far end to be reached. With a limit of 5, the way from level
        // 4 to 5 (i = 3) is gold and the one from 5 to 6 (i = 4) is not.
        const bool travelled = i + 1 < limit;
        const int pageFirst = i / kItemsPerPage * kItemsPerPage;
        const int pageEnd = std::min(pageFirst + kItemsPerPage, kItemCount);
        // The segment and its starting distance carry over from stone to stone; the distance t
        // only grows, so the way is walked once.
        size_t seg = 1;
        float segStart = 0;
        for (int k = 1; k < stones; ++k) {
            float t = k * step;
            // Moves on to the segment that contains distance t. The size check keeps rounding near
            // the end from running past the last point.
            while (seg + 1 < way.size() && t > segStart + (way[seg] - way[seg - 1]).length())
                segStart += (way[seg] - way[seg - 1]).length(), ++seg;
            Vec2 d = way[seg] - way[seg - 1];
            float segLength = d.length();
            // The lower bound of 1 avoids dividing by zero on a segment without length, such as
            // the straight piece when the two bends meet.
            Vec2 p = way[seg - 1] + d * ((t - segStart) / std::max(segLength, 1.0f));
            bool hidden = false;
            // Drops stones within kClear of any level's centre on the page, the two ends included,
            // so none peeks out from under an item.
            for (int j = pageFirst; j < pageEnd && !hidden; ++j)
                hidden = (p - at[j]).length() < kClear;
            if (hidden) continue;
            RefPtr<engine::Sprite> stone = engine::Sprite::createWithSpriteFrameName(
                travelled ? "level/path_on.png" : "level/path_off.png");
            // Without the picture the whole path is given up, not just this stone; the map works
            // without it.
            if (!stone) return;
            stone->setName("pathStone");
            stone->setPosition(p);
            container.addChild(stone, 0);
        }
    }
}

RefPtr<LsTouch> LevelLayer::getSpriteByLevel(int index) {
    const int level = index + 1;
    // Items up to this number can be open. It is the player's progress, capped by the number of
    // playable levels.
    const int limit = std::min(m_gameData->getMaxLevel(), kPlayableLevels);
    data::LevelList records = m_gameData->getLevels();
    // Records are indexed by level number, so index 0 here reads record 1; a catalogue that is too
    // short gives nullptr and a locked item.
    const data::LevelItem* record =
        level < static_cast<int>(records.size()) ? records[level] : nullptr;
    // A level without a usable record is shown locked, whatever the profile says.
    bool open = index < limit && record && record->valid;

    RefPtr<engine::Sprite> picture;
    // An open level without a picture for its goal kind borrows the one of kind 1.
    if (open) {
        picture = engine::Sprite::createWithSpriteFrameName(
            base::formatInt("level/level_%d.png", record->stageType));
        if (!picture) picture = engine::Sprite::createWithSpriteFrameName("level/level_1.png");
    }
    // Reached by locked levels and by open ones for which no picture was found. Clearing `open`
    // keeps the number and stars off the locked picture.
    if (!picture) {
        open = false;
        picture = engine::Sprite::createWithSpriteFrameName("level/level_disable.png");
    }
    // An empty sprite stands in when even the locked picture is missing, so the code below always
    // has a node to work on.
    if (!picture) picture = engine::Sprite::create();
    engine::Size size = picture->getContentSize();
    if (open) {
        if (RefPtr<engine::LabelBMFont> number =
                engine::LabelBMFont::create(std::to_string(level), "font/font_step.fnt")) {
            number->setPosition(size.width / 2 - 2, size.height / 2);
            picture->addChild(number);
        }
        // `open` guarantees a record here. The star count is part of the frame name, so 2 stars
        // use x2.png.
        int stars = board::starsForScore(*record, m_gameData->getLevelMaxScore(level));
        if (RefPtr<engine::Sprite> star =
                engine::Sprite::createWithSpriteFrameName(base::formatInt("x%d.png", stars))) {
            star->setPosition(size.width / 2, 10);
            picture->addChild(star);
        }
    }
    // Marks the furthest level within the limit. It does not test `open`, so the glow appears even
    // if that level is drawn locked. At 18 degrees a second, one turn takes 20 seconds.
    if (index == limit - 1) {
        if (RefPtr<engine::Sprite> glow = engine::Sprite::create("level_current_light.png")) {
            glow->setPosition(size.width / 2, size.height / 2);
            glow->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 18.0f)));
            picture->addChild(glow, -1);
        }
    }
    picture->setName("levelPicture");
    RefPtr<LsTouch> item = LsTouch::create();
    item->setDisplay(picture);
    // The index is handed over as the item's event id, which touchEventAction turns back into a
    // level number by adding 1.
    addLsTouch(item, index);
    return item;
}

void LevelLayer::setCurPageBall() {
    // The dots are built on the first call only; later calls find them by tag and just change
    // their pictures and the caption.
    auto* dots = childOf(this, kPageDotsTag);
    if (!dots) {
        engine::Size visible = engine::Director::getInstance().getVisibleSize();
        RefPtr<engine::Layer> layer = engine::Layer::create();
        layer->setName("pageDots");
        layer->setContentSize({m_nPageCount * 12.0f, 12});
        for (int page = 0; page < m_nPageCount; ++page) {
            RefPtr<engine::Sprite> dot =
                engine::Sprite::createWithSpriteFrameName("level/ball_unsel.png");
            if (!dot) continue;
            dot->setScale(0.6f);
            dot->setPosition(6 + 12.0f * page, 6);
            // The page number is the tag, which the loop further down compares with m_nCurPage.
            layer->addChild(dot, 0, page);
        }
        layer->setPosition(visible.width / 2 - m_nPageCount * 12 / 2.0f,
                           static_cast<int>(visible.height / 2 - 130));
        addChild(layer, 0, kPageDotsTag);
        dots = layer.get();
        // Comes after setPosition, because the pill and the caption are placed relative to the
        // dots.
        addPageCaption(*layer);
    }
    for (const auto& child : dots->getChildren())
        if (auto* dot = dynamic_cast<engine::Sprite*>(child.get()))
            dot->setSpriteFrame(dot->getTag() == m_nCurPage ? "level/ball_sel.png"
                                                            : "level/ball_unsel.png");
    if (pageCaption_) {
        int first = m_nCurPage * kItemsPerPage + 1;
        // The last page may hold more items than there are playable levels, so the range stops at
        // the last playable one.
        int last = std::min(first + kItemsPerPage - 1, kPlayableLevels);
        char text[96];
        // The localized text is itself the format and has to take two ints, first level then last.
        // Text beyond the buffer is cut off.
        std::snprintf(text, sizeof text, base::LocalizedString("level_page_range", ""), first,
                      last);
        pageCaption_->setString(text);
    }
}

void LevelLayer::addPageCaption(engine::Node& dots) {
    // The dots sit on a dark pill of their own, so that they never read as the way between
    // levels, with the levels of the page written under it.
    Vec2 at = dots.getPosition();
    float width = m_nPageCount * 12.0f;
    if (RefPtr<engine::Scale9Sprite> pill = engine::Scale9Sprite::createWithSpriteFrameName(
            "level/page_pill.png", engine::Rect(10, 0, 12, 20))) {
        pill->setName("pagePill");
        pill->setAnchorPoint({0.5f, 0.5f});
        // Sticks out 7 points beyond the dots on either side.
        pill->setContentSize({width + 14, 20});
        pill->setPosition(at.x + width / 2, at.y + 6);
        // Order -1 puts the pill behind the dots, which were added at 0.
        addChild(pill, -1);
    }
    // Starts empty; setCurPageBall writes the range as soon as this method returns.
    pageCaption_ = engine::LabelBMFont::create("", "font/font_button.fnt");
    if (pageCaption_) {
        pageCaption_->setName("pageCaption");
        pageCaption_->setScale(0.85f);
        pageCaption_->setPosition(at.x + width / 2, at.y - 14);
        addChild(pageCaption_, 0);
    }
}

// Only the sign of dx counts: negative, a finger moving left, goes one page on, positive one page
// back, and 0 returns to the current page.
void LevelLayer::adjustScrollView(float dx, bool animated) {
    if (dx < 0) ++m_nCurPage;
    if (dx > 0) --m_nCurPage;
    // At the first or last page a further turn changes nothing, and the move below brings the
    // container back from beyond the edge.
    m_nCurPage = std::clamp(m_nCurPage, 0, m_nPageCount - 1);
    if (scrollView_) {
        // The container moves left to show later pages: at a width of 320, page 2 is at offset
        // -640.
        Vec2 target(-engine::Director::getInstance().getVisibleSize().width * m_nCurPage, 0);
        if (animated) {
            scrollView_->setContentOffsetInDuration(target, kPageSeconds);
        } else {
            scrollView_->setContentOffset(target, false);
        }
    }
    ELOGD("LevelLayer", "current page index: %d", m_nCurPage);
}

bool LevelLayer::touchBegan(engine::Touch* touch) {
    ELOGD("LevelLayer", "touch begin.");
    m_touchBeginPoint = touch->getLocation();
    // touchMoved adds the finger's whole distance to this offset, so the position follows from the
    // start of the drag and no rounding adds up.
    m_beginOffset = scrollView_ ? scrollView_->getContentOffset() : Vec2();
    sendTouchMessage(touch, kTouchBegan);
    offerTouchToButtons(touch);
    // Claims every touch, as without this the moves and the end would not be delivered here.
    return true;
}

void LevelLayer::touchMoved(engine::Touch* touch) {
    // The pages follow the finger, also past the first and the last page.
    if (scrollView_)
        scrollView_->setContentOffset(
            {m_beginOffset.x + touch->getLocation().x - m_touchBeginPoint.x, 0}, false);
    forwardTouchMoved(touch);
}

void LevelLayer::touchEnded(engine::Touch* touch) {
    // A tap can lead to a handler that removes this layer; the reference keeps it alive until the
    // last call below has returned.
    RefPtr<LevelLayer> keep(this);
    Vec2 d = touch->getLocation() - m_touchBeginPoint;
    // Three outcomes: little movement is a tap, a sideways drag beyond kPageFlip turns the page,
    // and anything between, including a mainly vertical drag, slides back to the same page.
    if (std::fabs(d.x) < kTapTolerance && std::fabs(d.y) < kTapTolerance) {
        sendTouchMessage(touch, kTap);
    } else if (std::fabs(d.x) > kPageFlip) {
        adjustScrollView(d.x);
        setCurPageBall();
    } else {
        adjustScrollView(0);
    }
    // Sent after a tap as well as after a drag, so the highlight is removed either way.
    sendTouchMessage(touch, kTouchEnded);
    forwardTouchEnded(touch);
}

void LevelLayer::touchCancelled(engine::Touch* touch) {
    // A cancelled touch turns no page and counts as no tap; the pages return to where they were.
    adjustScrollView(0);
    forwardTouchCancelled(touch);
}

void LevelLayer::touchEventAction(LsTouch* item, int type) {
    if (item) ELOGD("LevelLayer", "touch event action id: %d  type: %d", item->getEventId(), type);
    engine::Node* container = scrollView_ ? scrollView_->getContainer() : nullptr;
    // Done for every message, so at most one highlight exists and any later message clears it.
    if (container) container->removeChildByTag(kHighlightTag);
    if (type == kTouchBegan && item && container) {
        if (RefPtr<engine::Sprite> highlight =
                engine::Sprite::createWithSpriteFrameName("level/sel.png")) {
            highlight->setScale(3.0f, 3.0f);
            highlight->setPosition(item->getPosition());
            // Above the stones at 0 and below the items at 2, so it shows as a rim around the
            // item.
            container->addChild(highlight, 1, kHighlightTag);
        }
    }
    if (type != kTap || !item) return;

    services::playEffectIfOn("sounds/button_click.wav");
    const int level = item->getEventId() + 1;
    const int max = m_gameData->getMaxLevel();
    const int limit = std::min(max, kPlayableLevels);
    ELOGD("LevelLayer", "level: %d, maxLv: %d, limit: %d", level, max, limit);
    // The order matters: lives are checked first, and only for the newest level. With max at 12
    // and no lives, tapping 12 offers lives while 7 can still be replayed. A locked level within
    // the playable range matches no branch, so tapping it does nothing beyond the sound.
    if (level == max && m_gameData->getLifeCount() <= 0) {
        openBuyLivesDialog(*this, 50);
    } else if (level > kPlayableLevels) {
        showToast(base::LocalizedString("level_not_open", ""), 1.0f);
    } else if (level <= limit && m_gameData->isLevelPlayable(level)) {
        services::analytics::logEvent("level_click_item", {{"__ct__", std::to_string(level)}});
        // Must precede openLevelStart: the popup lights its stars from the current level while it
        // loads.
        m_gameData->setCurrentLevel(level);
        openLevelStart(*this, level);
    }
}

std::string LevelLayer::leftTimeText(int secondsLeft) {
    char text[16];
    // Only the seconds are padded: 125 gives "2:05" and 600 gives "10:00".
    std::snprintf(text, sizeof text, "%d:%02d", secondsLeft / 60, secondsLeft % 60);
    return text;
}

void LevelLayer::onTimeTick(float) {
    // With full lives no refill is running, so the clock rests at 00:00.
    if (m_gameData->getLifeCount() > data::GameData::kMaxLives - 1) {
        if (lbLeftTime) lbLeftTime->setString("00:00");
    } else {
        // The clock went back: the profile restarts the interval from now.
        if (m_gameData->secondsIntoLifeRefill() < 0) m_gameData->updateLifeCount();
        // Read after the possible restart above, so a clock set back does not leave a stale
        // countdown on screen.
        int left = m_gameData->secondsToNextLife();
        ELOGD("LevelLayer", "next life in %d s", left);
        if (lbLeftTime) lbLeftTime->setString(leftTimeText(left));
        // The refill is granted here, while the map is open. If it fills the lives, the clock is
        // cleared at once instead of a second later.
        if (m_gameData->isLifeDue()) {
            m_gameData->updateLifeCount();
            if (m_gameData->getLifeCount() >= data::GameData::kMaxLives && lbLeftTime)
                lbLeftTime->setString("00:00");
        }
    }
    // Written on every tick, so lives changed elsewhere, such as by a dialog, show within a
    // second.
    if (lbLife) lbLife->setString(std::to_string(m_gameData->getLifeCount()));
}

void LevelLayer::updateCoins() {
    if (lbCoins) lbCoins->setString(std::to_string(m_gameData->getCoinsCount()));
}

void LevelLayer::showToast(const std::string& text, float seconds) {
    ui::showBannerToast(*this, text, seconds);
}

void LevelLayer::onButtonClicked(engine::Node* sender, engine::ControlEvent) {
    // The coin display and the plus button beside it share one action. Tags without a case are
    // ignored.
    switch (clickHead(sender)) {
        case kCoinsButton:
        case kAddCoinsButton:
            openCoinShopDialog(*this, 50);
            services::analytics::logEvent(
                "level_click_add_coins", {{"__ct__", std::to_string(m_gameData->getCoinsCount())}});
            break;
        case kSettingsButton:
            openSettingsDialog(*this, 50);
            break;
        case kAddLivesButton:
            openBuyLivesDialog(*this, 50);
            services::analytics::logEvent("level_click_add_life",
                                          {{"__ct__", std::to_string(m_gameData->getLifeCount())}});
            break;
        default:
            break;
    }
}

bool LevelLayer::wheelScrolled(float dx, float dy) {
    // The stronger axis decides, and dx is negated to fit adjustScrollView, where negative means
    // onward: dx = 3 with dy = 1 gives -3, the next page, and so does dy = -2 alone. Each event
    // turns one page, however large its value.
    float turn = std::abs(dx) > std::abs(dy) ? -dx : dy;
    if (turn == 0) return false;
    // A dialog over the map keeps the map still.
    if (!screens::openDialogs().empty()) return true;
    // Taking the event while a dialog is open also keeps it from being passed on as unhandled.
    adjustScrollView(turn);
    setCurPageBall();
    return true;
}

void LevelLayer::keyBackClicked() {
    // An open dialog gets the back key first; only without one does the map give way to the main
    // scene.
    if (passBackToTopDialog()) return;
    engine::Director::getInstance().replaceScene(MainScene::scene());
}

}  // namespace screens
