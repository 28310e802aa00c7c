// The level start popup, the settings dialog and the about dialog on the real screens: the goal
// text by goal kind and the stars earned, starting with and without lives, what quit means on
// each screen, the music, sound and reminder switches, the about dialog's version and coupon
// entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/label_text.h"
#include "engine/audio/audio_engine.h"
#include "engine/io/settings_store.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/director.h"
#include "play_fixture.h"
#include "screens/about_layer.h"
#include "screens/game_back_layer.h"
#include "screens/level_detail_layer.h"
#include "screens/level_layer.h"
#include "screens/main_scene.h"
#include "screens/pause_layer.h"
#include "screens/pending_dialogs.h"
#include "screens/screen_flow.h"
#include "screens/screen_stack.h"
#include "services/online_config.h"

namespace {

using engine::RefPtr;
using screens::AboutLayer;
using screens::LevelDetailLayer;
using screens::PauseLayer;
using ui::DialogLayer;

// Tries both label classes because a dialog may use either. A null node or another kind of node
// fails both casts and gives the marker text, so a comparison fails with something readable
// instead of a crash.
std::string labelText(engine::Node* node) {
    if (auto* bm = dynamic_cast<engine::LabelBMFont*>(node)) return bm->getString();
    if (auto* ttf = dynamic_cast<engine::LabelTTF*>(node)) return ttf->getString();
    return "<no label>";
}

// Puts real screens and dialogs under the test driver. The helpers split into those that run a
// screen or add a dialog, those that tap, and those that read back the outcome as plain strings
// and lists which a test can compare whole.
class StartSettingsDialogsTest : public playtest::PlayTest {
protected:
    // The pending dialog requests and the online configuration outlive a single test, so both are
    // emptied here before anything reads them. The base set-up comes first and the screen flow
    // installed after it is taken out again in TearDown.
    void SetUp() override {
        PlayTest::SetUp();
        screens::installScreenFlow();
        screens::clearPendingDialogRequests();
        services::clearOnlineConfig();
        profile = data::GameData::getInstance();
        profile->setGuideLevel(999);
        overlay(scenetest::fixturePath("play"));
        engine::Director::getInstance().setFrameSize(frameSize);
    }
    // Undoes this fixture's own set-up first and leaves the base class for last, the reverse of
    // SetUp.
    void TearDown() override {
        services::clearOnlineConfig();
        screens::uninstallScreenFlow();
        PlayTest::TearDown();
    }

    // Runs a screen scene (the title screen or the map) and returns its layer.
    ui::ScreenLayer* runScreen(RefPtr<engine::Scene> s) {
        // replaceScene only queues the scene; the step makes it the running one. Asking for the
        // running screen before the step would give the previous screen.
        engine::Director::getInstance().replaceScene(s);
        driver->step();
        ui::ScreenLayer* screen = screens::runningScreen();
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and can't
        // stand in a function that returns one. Callers therefore have to check the result
        // themselves.
        EXPECT_TRUE(screen);
        return screen;
    }

    // The map on the page of level 1.
    screens::LevelLayer* runMap() {
        profile->setCurrentLevel(1);
        // The cast gives null when some other screen is running, so callers assert the map before
        // they use it.
        return dynamic_cast<screens::LevelLayer*>(runScreen(screens::LevelLayer::scene()));
    }

    // Adds a dialog to `parent` and lets it enter.
    template <class D>
    RefPtr<D> show(engine::Node* parent, RefPtr<D> dialog, int z = 50) {
        EXPECT_TRUE(parent && dialog);
        // The expectation above records the failure but doesn't stop the function, so the null
        // case has to leave here before `parent` is used.
        if (!parent || !dialog) return {};
        parent->addChild(dialog, z);
        driver->step();
        // The caller's reference keeps the dialog alive after it has been closed. The tests rely
        // on that when they check that a closed dialog's parent is null.
        return dialog;
    }

    // Works out the centre in the node's own coordinates and converts it to world space for the
    // driver. The tap then takes the normal touch path, so a covered or hidden button doesn't
    // react as it would to a direct handler call. A failed ASSERT leaves only this helper, not the
    // test.
    void tapCentreOf(engine::Node* node) {
        ASSERT_TRUE(node);
        engine::Size s = node->getContentSize();
        driver->tap(node->convertToWorldSpace({s.width / 2, s.height / 2}));
    }

    // Looks the tag up in the dialog's own button list, which also holds hidden buttons; the
    // coupon test needs this to tap where an invisible button lies. It returns right after the
    // tap, so the loop doesn't go on through the list of a dialog that the tap may have closed.
    void press(DialogLayer* dialog, int tag) {
        ASSERT_TRUE(dialog);
        for (auto& b : dialog->getButtons())
            if (b->getTag() == tag) return tapCentreOf(b.get());
        // Not fatal: the test goes on after a missing button, and its later expectations may fail
        // as well.
        ADD_FAILURE() << dialog->registeredName() << " has no button with tag " << tag;
    }

    // Takes the last open dialog as the topmost. Null means either that no dialog is open or that
    // the top one is of another type, so a test that needs to know which compares
    // openDialogNames() instead.
    template <class D>
    D* topDialog() const {
        std::vector<DialogLayer*> open = screens::openDialogs();
        return open.empty() ? nullptr : dynamic_cast<D*>(open.back());
    }

    // Comparing the complete list shows two things at once: the expected dialog is open, and no
    // other is open with it.
    std::vector<std::string> openDialogNames() const {
        std::vector<std::string> names;
        for (DialogLayer* d : screens::openDialogs()) names.emplace_back(d->registeredName());
        return names;
    }

    // What the running scene is about to be replaced by: "title", "map", "level" or "".
    std::string nextScreen() const {
        // A replacement is visible here only between the press that queued it and the next driver
        // step, so tests ask before they step. The kind of screen is told by the class of the
        // scene's direct children.
        engine::Scene* next = engine::Director::getInstance().getNextScene();
        if (!next) return "";
        for (auto& c : next->getChildren()) {
            if (dynamic_cast<screens::MainScene*>(c.get())) return "title";
            if (dynamic_cast<screens::LevelLayer*>(c.get())) return "map";
            if (dynamic_cast<play::GameScene*>(c.get())) return "level";
        }
        return "other";
    }

    // The picture of the normal state is what shows whether a switch is on or off. A null
    // container, a missing tag or a child that is no button gives the marker text, which matches
    // none of the expected frames.
    static std::string buttonFrame(engine::Node* container, int tag) {
        auto* b = container ? dynamic_cast<engine::ControlButton*>(container->getChildByTag(tag))
                            : nullptr;
        return b ? b->getBackgroundFrameForState(engine::ControlState::Normal) : "<no button>";
    }

    // The null backend keeps a list of the calls made to it, and that list is what the tests
    // compare. Without such a backend the list is empty, the same as when nothing was called.
    static std::vector<std::string> audio() {
        engine::NullAudioBackend* backend = engine::AudioEngine::getInstance().nullBackend();
        return backend ? backend->history() : std::vector<std::string>{};
    }
    static void clearAudio() {
        if (engine::NullAudioBackend* backend = engine::AudioEngine::getInstance().nullBackend())
            backend->clearHistory();
    }
    // The music calls only (the click effects left out).
    static std::vector<std::string> musicCalls() {
        // Reduces each track to a short name: a line that starts with "music " and contains
        // bg1.mp3 becomes "bg1". An unknown track keeps its full line, so a failed comparison
        // shows what was really played. The rfind call with position 0 is a starts-with test.
        std::vector<std::string> out;
        for (const std::string& line : audio()) {
            if (line == "stopMusic") out.push_back(line);
            if (line.rfind("music ", 0) == 0)
                out.push_back(line.find("bg2.mp3") != std::string::npos   ? "bg2"
                              : line.find("bg1.mp3") != std::string::npos ? "bg1"
                                                                          : line);
        }
        return out;
    }

    // The profile as a restarted game reads it: the store closed and opened again.
    void reopenStore() {
        engine::SettingsStore& store = engine::SettingsStore::getInstance();
        store.close();
        store.open((dataDir / "settings.db").string());
    }

    // Borrowed from the GameData singleton in SetUp, not owned.
    data::GameData* profile = nullptr;
};

// --- the level start popup ---

TEST_F(StartSettingsDialogsTest, StartPopupNamesTheGoalOfTheLevelsKind) {
    struct Case {
        int level;  // of the fixture catalogue
        const char* goal;
        // The score expected in the popup's target line. Level 12 shares its goal text with level
        // 9 but expects 50000 instead of 1000, so a fixed number in the popup would fail.
        int oneStar;
    };
    const Case cases[] = {
        {1, "Reach the target score", 1000},      {2, "Break all the ice", 1000},
        {3, "Bring all the fruit down", 1000},    {4, "Score big in 120 seconds", 1000},
        {9, "Collect the target pieces", 1000},   {11, "Reach the target score", 1000},
        {12, "Collect the target pieces", 50000},
    };
    screens::LevelLayer* map = runMap();
    ASSERT_TRUE(map);
    for (const Case& c : cases) {
        profile->setCurrentLevel(c.level);
        RefPtr<LevelDetailLayer> popup = show(map, LevelDetailLayer::getLayer(c.level));
        ASSERT_TRUE(popup);
        EXPECT_EQ(labelText(popup->lbTitle.get()), "Level " + std::to_string(c.level));
        EXPECT_EQ(labelText(popup->lbTargetType.get()), c.goal) << c.level;
        EXPECT_EQ(labelText(popup->lbScoreTarget.get()),
                  "Target score: " + std::to_string(c.oneStar))
            << c.level;
        // Closed before the next round so that the popups don't pile up on the one map used for
        // all cases.
        popup->close();
    }
    // The kinds in order, the seventh reading like the fifth; nothing for unknown kinds.
    EXPECT_STREQ(LevelDetailLayer::targetTypeKey(4), "target_bomb_complete");
    EXPECT_STREQ(LevelDetailLayer::targetTypeKey(6), "target_unlock_complete");
    EXPECT_STREQ(LevelDetailLayer::targetTypeKey(7), "target_fruit_complete");
    // 0 and 8 lie just outside the kinds 1 to 7. An unknown kind gives a null pointer, not an
    // empty string, so a caller must check before using the key as text.
    EXPECT_EQ(LevelDetailLayer::targetTypeKey(0), nullptr);
    EXPECT_EQ(LevelDetailLayer::targetTypeKey(8), nullptr);
}

TEST_F(StartSettingsDialogsTest, StartPopupLightsTheStarsAlreadyEarned) {
    // Level 11 of the fixture: stars at 1000 / 2000 / 3000.
    const struct {
        // Reaching a threshold exactly earns its star: 999 gives none and 1000 gives one, 2999
        // gives two and 3000 gives three. Far beyond the last threshold, 90000 still gives three.
        int best, stars;
    } cases[] = {{0, 0}, {999, 0}, {1000, 1}, {2500, 2}, {2999, 2}, {3000, 3}, {90000, 3}};
    screens::LevelLayer* map = runMap();
    ASSERT_TRUE(map);
    // The lit picture is recognised below by comparing pointers, which works because a star
    // showing it holds the same frame object as the cache.
    auto lit = engine::SpriteFrameCache::getInstance().getSpriteFrameByName("images/dxx2.png");
    ASSERT_TRUE(lit);
    for (auto c : cases) {
        profile->setCurrentLevel(11);
        // Stored before the popup is made, since the popup takes its stars from the best score.
        profile->setLevelMaxScore(11, c.best);
        RefPtr<LevelDetailLayer> popup = show(map, LevelDetailLayer::getLayer(11));
        ASSERT_TRUE(popup && popup->starLayer);
        EXPECT_EQ(popup->stars, c.stars) << c.best;
        for (int i = 0; i < 3; ++i) {
            auto* star = dynamic_cast<engine::Sprite*>(popup->starLayer->getChildByTag(i));
            ASSERT_TRUE(star);
            // The stars light up from tag 0 upwards. A best of 2500 gives two stars, so tags 0 and
            // 1 must be lit and tag 2 must not.
            EXPECT_EQ(star->getSpriteFrame() == lit.get(), i < c.stars) << c.best << " star " << i;
        }
        popup->close();
    }
}

TEST_F(StartSettingsDialogsTest, ALevelTapOpensThePopupWhosePlayStartsTheLevel) {
    struct Case {
        int lives, tapped;
        bool popup;
    };
    // Max level 5: an older level opens without lives; the newest needs one (buy lives instead).
    const Case cases[] = {{0, 3, true}, {0, 5, false}, {1, 5, true}, {5, 5, true}};
    for (const Case& c : cases) {
        // The profile is filled in before the map is built for the case. Emptying the pending
        // requests as well means that a request found after the tap comes from this tap and not
        // from an earlier case.
        profile->setMaxLevel(5);
        profile->setLifeCount(c.lives);
        screens::clearPendingDialogRequests();
        screens::LevelLayer* map = runMap();
        ASSERT_TRUE(map);
        // The touch nodes are indexed from 0 and levels from 1, so level 5 is entry 4. The tap
        // lands on the node's own origin, not on a computed centre.
        driver->tap(map->getLsTouches()[c.tapped - 1]->convertToWorldSpace({}));
        auto* popup = topDialog<LevelDetailLayer>();
        ASSERT_EQ(popup != nullptr, c.popup) << c.lives << " lives, level " << c.tapped;
        if (!popup) {
            // Buying lives shows up as a pending request, not as an open dialog. There is no popup
            // to go on with, so the case ends here.
            EXPECT_EQ(screens::pendingDialogRequests(), std::vector<std::string>{"AddHeartLayer"});
            continue;
        }
        EXPECT_EQ(popup->level, c.tapped);
        EXPECT_EQ(profile->getCurrentLevel(), c.tapped);
        EXPECT_EQ(nextScreen(), "") << "the map waits for the popup";
        // Touches go to the popup, not to the map beneath it.
        driver->tap(map->getLsTouches()[0]->convertToWorldSpace({}));
        // The tap aimed at level 1, while the cases use levels 3 and 5. Had it reached the map,
        // the current level would now be 1.
        EXPECT_EQ(profile->getCurrentLevel(), c.tapped);
        press(popup, 1);
        EXPECT_EQ(nextScreen(), "level");
        EXPECT_EQ(profile->getLifeCount(), c.lives) << "the popup neither tests nor takes lives";
        // Lets the queued level scene take over before the next case replaces it with a new map.
        driver->step();
    }
}

TEST_F(StartSettingsDialogsTest, ClosingThePopupLeavesTheMap) {
    screens::LevelLayer* map = runMap();
    ASSERT_TRUE(map);
    driver->tap(map->getLsTouches()[0]->convertToWorldSpace({}));
    auto* popup = topDialog<LevelDetailLayer>();
    ASSERT_TRUE(popup);
    press(popup, 0);
    // The dialog leaves the list at once, without a driver step in between.
    EXPECT_TRUE(screens::openDialogs().empty());
    EXPECT_EQ(nextScreen(), "");
    // The map takes touches again: the same level opens a new popup.
    driver->step();
    driver->tap(map->getLsTouches()[0]->convertToWorldSpace({}));
    EXPECT_EQ(openDialogNames(), std::vector<std::string>{"LevelDetailLayer"});
}

// --- the settings dialog ---

TEST_F(StartSettingsDialogsTest, EverySettingsButtonOpensTheSettingsDialog) {
    // Title screen: the settings item of the bottom menu.
    auto* title = dynamic_cast<screens::MainScene*>(runScreen(screens::MainScene::scene()));
    ASSERT_TRUE(title && title->menuBottom);
    tapCentreOf(title->menuBottom->getChildByTag(2));
    EXPECT_EQ(openDialogNames(), std::vector<std::string>{"GameSetting"});

    // Level map: the settings button of the bottom bar, at z 50.
    screens::LevelLayer* map = runMap();
    ASSERT_TRUE(map && map->nodeBottom);
    tapCentreOf(map->nodeBottom->getChildByTag(2));
    // ASSERT, because the next lines use topDialog() without a null check.
    ASSERT_EQ(openDialogNames(), std::vector<std::string>{"GameSetting"});
    EXPECT_EQ(topDialog<PauseLayer>()->getParent(), map);
    EXPECT_EQ(topDialog<PauseLayer>()->getLocalZOrder(), 50);

    // Level scene: the settings button and the back key, at z 200.
    ASSERT_TRUE(open(1));
    // Calls the scene's button handler directly instead of tapping; the step afterwards gives the
    // dialog time to enter.
    scene->onButtonClicked(scene->layerBottom->getChildByTag(0),
                           engine::ControlEvent::TouchUpInside);
    driver->step();
    ASSERT_EQ(openDialogNames(), std::vector<std::string>{"GameSetting"});
    EXPECT_EQ(topDialog<PauseLayer>()->getLocalZOrder(), 200);
    // The dialog opened by the button has to go first. Otherwise the list at the end couldn't show
    // that the back key opened one by itself.
    press(topDialog<PauseLayer>(), 0);
    EXPECT_TRUE(screens::openDialogs().empty());
    driver->step();
    driver->pressBack();
    EXPECT_EQ(openDialogNames(), std::vector<std::string>{"GameSetting"});
}

// The same button, tag 1, is pressed in four situations. Each has its own block, so its dialog
// reference is released before the next screen is built. What tells the outcomes apart is the
// Director's ending state, the queued scene and the open dialogs.
TEST_F(StartSettingsDialogsTest, QuitMeansWhatTheScreenBelowMeans) {
    // Title screen: the game ends.
    {
        ui::ScreenLayer* title = runScreen(screens::MainScene::scene());
        RefPtr<PauseLayer> settings = show(title, PauseLayer::getLayer(), 0);
        press(settings.get(), 1);
        EXPECT_TRUE(engine::Director::getInstance().isEnding());
        EXPECT_EQ(settings->getParent(), nullptr);
        // The press has put the Director into its ending state, so it is reset before the later
        // blocks check that state again. The frame size is then given once more, as in SetUp.
        engine::Director::getInstance().reset();
        engine::Director::getInstance().setFrameSize(frameSize);
    }
    // Level map: back to the title screen, and the game goes on.
    {
        screens::LevelLayer* map = runMap();
        RefPtr<PauseLayer> settings = show(map, PauseLayer::getLayer());
        press(settings.get(), 1);
        EXPECT_EQ(nextScreen(), "title");
        EXPECT_FALSE(engine::Director::getInstance().isEnding());
        EXPECT_EQ(settings->getParent(), nullptr);
        driver->step();
    }
    // Level scene before the first swap: straight to the map; nothing was spent.
    {
        ASSERT_TRUE(open(1));
        RefPtr<PauseLayer> settings = show(scene, PauseLayer::getLayer(), 200);
        press(settings.get(), 1);
        EXPECT_EQ(nextScreen(), "map");
        EXPECT_FALSE(engine::Director::getInstance().isEnding());
        EXPECT_EQ(settings->getParent(), nullptr);
        driver->step();
    }
    // Level scene after it: the quit dialog over the level, which goes on beneath it.
    {
        ASSERT_TRUE(open(1));
        // Stands in for the first swap. This flag makes quit ask through a dialog instead of
        // leaving for the map at once.
        scene->levelStarted = true;
        RefPtr<PauseLayer> settings = show(scene, PauseLayer::getLayer(), 200);
        press(settings.get(), 1);
        EXPECT_EQ(nextScreen(), "");
        EXPECT_FALSE(engine::Director::getInstance().isEnding());
        EXPECT_EQ(settings->getParent(), nullptr);
        EXPECT_EQ(openDialogNames(), std::vector<std::string>{"GameBack"});
    }
}

TEST_F(StartSettingsDialogsTest, MusicSwitchesOffAndBackToTheScreensOwnMusic) {
    struct Case {
        const char* screen;
        const char* music;
    };
    for (Case c : {Case{"title", "bg1"}, Case{"map", "bg1"}, Case{"level", "bg2"}}) {
        // Switched on before the screen is built, so each round starts from the same state and the
        // first press always turns the music off.
        profile->setMusicOn(true);
        engine::Node* below = nullptr;
        if (std::string(c.screen) == "title") below = runScreen(screens::MainScene::scene());
        if (std::string(c.screen) == "map") below = runMap();
        if (std::string(c.screen) == "level") below = open(1);
        // `below` stays null when no screen name matches or the screen fails to start.
        ASSERT_TRUE(below) << c.screen;
        RefPtr<PauseLayer> settings = show(below, PauseLayer::getLayer());
        ASSERT_TRUE(settings);
        EXPECT_EQ(buttonFrame(settings->layerButtons.get(), 3), "icon_music_on.png");
        // Drops the call with which the screen started its own music, so that only the effect of
        // the press is left.
        clearAudio();
        press(settings.get(), 3);
        EXPECT_FALSE(profile->isMusicOn());
        EXPECT_EQ(musicCalls(), std::vector<std::string>{"stopMusic"}) << c.screen;
        EXPECT_EQ(buttonFrame(settings->layerButtons.get(), 3), "icon_music_off.png");
        clearAudio();
        press(settings.get(), 3);
        EXPECT_TRUE(profile->isMusicOn());
        // The level expects bg2 and the other two bg1, so the dialog must resume the track of the
        // screen beneath it; one fixed track would fail.
        EXPECT_EQ(musicCalls(), std::vector<std::string>{c.music}) << c.screen;
        EXPECT_EQ(buttonFrame(settings->layerButtons.get(), 3), "icon_music_on.png");
        EXPECT_EQ(settings->getParent(), below) << "the switches keep the dialog open";
        driver->step();
    }
}

TEST_F(StartSettingsDialogsTest, SwitchesAreKeptAndShownByTheNextDialog) {
    screens::LevelLayer* map = runMap();
    RefPtr<PauseLayer> settings = show(map, PauseLayer::getLayer());
    ASSERT_TRUE(settings);
    EXPECT_EQ(buttonFrame(settings->layerButtons.get(), 4), "icon_sound_on.png");
    EXPECT_EQ(buttonFrame(settings->layerButtons.get(), 1), "icon_quit.png");
    EXPECT_EQ(buttonFrame(settings->layerButtons.get(), 2), "icon_settings.png");
    press(settings.get(), 4);
    press(settings.get(), 3);
    EXPECT_EQ(buttonFrame(settings->layerButtons.get(), 4), "icon_sound_off.png");
    // With sound off the buttons click silently.
    clearAudio();
    // Compared with the unfiltered history, because the click effect is exactly what must be
    // missing. The clearing above is needed since the music switch has just recorded a stop.
    press(settings.get(), 0);
    EXPECT_TRUE(audio().empty());

    // From here on the switches are read from the reopened store, so settings that never reached
    // it would show up as still on.
    reopenStore();
    EXPECT_FALSE(profile->isSoundOn());
    EXPECT_FALSE(profile->isMusicOn());
    // The title screen starts no music now, and its settings dialog shows both switches off.
    clearAudio();
    ui::ScreenLayer* title = runScreen(screens::MainScene::scene());
    EXPECT_TRUE(musicCalls().empty());
    RefPtr<PauseLayer> again = show(title, PauseLayer::getLayer(), 0);
    EXPECT_EQ(buttonFrame(again->layerButtons.get(), 3), "icon_music_off.png");
    EXPECT_EQ(buttonFrame(again->layerButtons.get(), 4), "icon_sound_off.png");
}

// --- the about dialog ---

TEST_F(StartSettingsDialogsTest, AboutTakesTheSettingsPlaceAndShowsTheVersion) {
    ASSERT_TRUE(open(1));
    RefPtr<PauseLayer> settings = show(scene, PauseLayer::getLayer(), 200);
    press(settings.get(), 2);
    // The settings dialog closes itself when it hands over; only the test's reference still holds
    // it.
    EXPECT_EQ(settings->getParent(), nullptr);
    driver->step();
    ASSERT_EQ(openDialogNames(), std::vector<std::string>{"GameAbout"});
    auto* about = topDialog<AboutLayer>();
    // The new dialog takes over the parent and the z order of the one it replaces, here the scene
    // and 200.
    EXPECT_EQ(about->getParent(), scene);
    EXPECT_EQ(about->getLocalZOrder(), 200);
    EXPECT_EQ(labelText(about->lbTitle.get()), "About");
    EXPECT_EQ(labelText(about->lbVersion.get()), "Version 1.1.2");
    EXPECT_EQ(labelText(about->lbLabelNotify.get()), "Remind me when my lives are full");
    ASSERT_EQ(about->getButtons().size(), 3u);
    for (auto& b : about->getButtons())
        EXPECT_EQ(b->getTitleBMFontForState(engine::ControlState::Disabled),
                  "font/font_button.fnt");
    press(about, 0);
    EXPECT_TRUE(screens::openDialogs().empty());
}

TEST_F(StartSettingsDialogsTest, ReminderSwitchIsKept) {
    screens::LevelLayer* map = runMap();
    RefPtr<AboutLayer> about = show(map, AboutLayer::getLayer());
    ASSERT_TRUE(about);
    EXPECT_EQ(buttonFrame(about->layerButtons.get(), 4), "images/btn_notify_on.png");
    press(about.get(), 4);
    EXPECT_FALSE(profile->isNotify());
    EXPECT_EQ(buttonFrame(about->layerButtons.get(), 4), "images/btn_notify_off.png");
    reopenStore();
    EXPECT_FALSE(profile->isNotify());
    // The first dialog is still on the map. The second is created after the store was reopened, so
    // its picture has to come from the stored value.
    RefPtr<AboutLayer> again = show(map, AboutLayer::getLayer());
    EXPECT_EQ(buttonFrame(again->layerButtons.get(), 4), "images/btn_notify_off.png");
    press(again.get(), 4);
    EXPECT_TRUE(profile->isNotify());
}

TEST_F(StartSettingsDialogsTest, CouponEntryOnlyWhenTheConfigurationSaysExactlyOne) {
    screens::LevelLayer* map = runMap();
    // Near misses: an empty value, other numbers, a 1 with a trailing space and a word. The value
    // is compared as it stands, without trimming or conversion.
    for (const char* value : {"", "0", "2", "1 ", "true"}) {
        // Set before the dialog is created, as each round makes a new dialog to see the effect of
        // its value.
        services::setOnlineConfigParam("showCode", value);
        RefPtr<AboutLayer> about = show(map, AboutLayer::getLayer());
        ASSERT_TRUE(about);
        EXPECT_FALSE(about->layerButtons->getChildByTag(3)->isVisible()) << "'" << value << "'";
        // A hidden button takes no touch.
        press(about.get(), 3);
        EXPECT_TRUE(screens::pendingDialogRequests().empty());
        EXPECT_EQ(about->getParent(), map);
        // Makes room for the next round's dialog, which sits at the same place and has to receive
        // the tap.
        about->close();
    }
    services::setOnlineConfigParam("showCode", "1");
    RefPtr<AboutLayer> about = show(map, AboutLayer::getLayer());
    ASSERT_TRUE(about->layerButtons->getChildByTag(3)->isVisible());
    press(about.get(), 3);
    EXPECT_EQ(screens::pendingDialogRequests(), std::vector<std::string>{"EditBoxDialog"});
    // The coupon entry is requested, and the about dialog closes itself instead of staying open
    // beneath it.
    EXPECT_EQ(about->getParent(), nullptr);
}

}  // namespace
