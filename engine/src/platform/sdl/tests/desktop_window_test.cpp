// The desktop window: the game's area inside a window of any shape, bars around it, after a
// resize too; focus loss and its return as the application's background and foreground. Runs on
// SDL's offscreen driver, so no display is needed.
#include <GLES2/gl2.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/nodes/layer_color.h"
#include "engine/platform/sdl/desktop_app.h"
#include "engine/platform/sdl/gl_context.h"
#include "engine/platform/sdl/letterbox.h"
#include "engine/scene/application.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"

namespace engine::testing {
namespace {

constexpr float kNarrowest = 9.0f / 19.5f, kWidest = 2.0f / 3.0f;

TEST(LetterboxTest, TheGameKeepsItsShapesInAnyWindow) {
    struct Case {
        int w, h;
        ViewportRect want;
    };
    const Case cases[] = {
        {360, 640, {0, 0, 360, 640}},       // 9:16 fills the window
        {320, 480, {0, 0, 320, 480}},       // the widest shape exactly
        {1920, 1080, {600, 0, 720, 1080}},  // landscape: bars left and right
        {300, 900, {0, 125, 300, 650}},     // taller than the narrowest: bars above and below
        {1, 1000, {0, 499, 1, 2}},         {0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ViewportRect r = letterbox(c.w, c.h, kNarrowest, kWidest);
        EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.want.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.width, c.want.width) << c.w << "x" << c.h;
        EXPECT_EQ(r.height, c.want.height) << c.w << "x" << c.h;
    }
}

class CountingApplication : public Application {
public:
    bool launch() override { return true; }
    void enterBackground() override {
        ++background;
        Director::getInstance().stopAnimation();
    }
    void enterForeground() override {
        ++foreground;
        Director::getInstance().startAnimation();
    }
    int background = 0, foreground = 0;
};

// One window for every test, opened 600 x 300 (so the game takes its widest shape) and never
// closed: closing the last GL window unloads the GL driver, whose leftovers a leak check would
// report as ours.
class DesktopWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (app) return;
        // Never a window on a developer's desktop.
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        DesktopOptions options;
        options.width = 600;
        options.height = 300;
        options.beforeBackground = [] { ++beforeBackground; };
        app = new DesktopApp();
        if (!app->open(options)) {
            delete app;
            app = nullptr;
        }
    }
    void SetUp() override {
        ASSERT_NE(app, nullptr) << "no window";
        app->setFullscreen(false);
        SDL_SetWindowSize(window(), 600, 300);
        app->pumpEvents();
        beforeBackground = 0;
        scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
        Director::getInstance().runWithScene(scene);
        app->frame(0);
    }
    void TearDown() override {
        scene.reset();
        Director::getInstance().reset();
    }

    static SDL_Window* window() {
        return static_cast<SDL_Window*>(GlContext::getInstance().sdlWindow());
    }
    static void pushWindowEvent(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        SDL_PushEvent(&e);
    }

    static DesktopApp* app;
    static int beforeBackground;
    RefPtr<Scene> scene;
};

DesktopApp* DesktopWindowTest::app = nullptr;
int DesktopWindowTest::beforeBackground = 0;

TEST_F(DesktopWindowTest, AWideWindowShowsTheGameBetweenBars) {
    ViewportRect v = app->viewport();
    EXPECT_EQ(v.x, 200);
    EXPECT_EQ(v.width, 200);
    EXPECT_EQ(v.height, 300);
    EXPECT_FLOAT_EQ(Director::getInstance().getFrameSize().width, 200);
    EXPECT_FLOAT_EQ(Director::getInstance().getFrameSize().height, 300);
    // 320 points across the game's area, so 480 points high: exactly the widest shape.
    EXPECT_FLOAT_EQ(Director::getInstance().getVisibleSize().height, 480);

    app->frame(0);
    auto pixel = [](int x, int y) {
        unsigned char p[4] = {0, 0, 0, 0};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    EXPECT_EQ(pixel(100, 150), 0x000000) << "left bar";
    EXPECT_EQ(pixel(300, 150), 0xff0000) << "the game";
    EXPECT_EQ(pixel(500, 150), 0x000000) << "right bar";
}

TEST_F(DesktopWindowTest, AResizeKeepsTheShapeTheWindowOpenedWith) {
    const float visibleHeight = Director::getInstance().getVisibleSize().height;
    SDL_SetWindowSize(window(), 300, 900);
    app->pumpEvents();
    // Still 2:3, now with bars above and below; the screens laid out for it stay right.
    ViewportRect v = app->viewport();
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 225);
    EXPECT_EQ(v.width, 300);
    EXPECT_EQ(v.height, 450);
    EXPECT_FLOAT_EQ(Director::getInstance().getFrameSize().height, 450);
    EXPECT_FLOAT_EQ(Director::getInstance().getVisibleSize().height, visibleHeight);
    EXPECT_EQ(app->place().width, 300);
    EXPECT_EQ(app->place().height, 900);
}

TEST_F(DesktopWindowTest, FullscreenKeepsTheShape) {
    app->setFullscreen(true);
    ASSERT_TRUE(app->isFullscreen());
    ViewportRect v = app->viewport();
    EXPECT_NEAR(static_cast<float>(v.width) / static_cast<float>(v.height), 2.0f / 3.0f, 0.01f);
    EXPECT_TRUE(app->place().fullscreen);
    app->setFullscreen(false);
    EXPECT_FALSE(app->isFullscreen());
    EXPECT_FALSE(app->place().fullscreen);
}

TEST_F(DesktopWindowTest, FocusLossIsTheBackgroundUntilTheFocusComesBack) {
    CountingApplication application;
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);  // the same stay in the background
    app->pumpEvents();
    EXPECT_EQ(beforeBackground, 1);
    EXPECT_EQ(application.background, 1);
    EXPECT_FALSE(Director::getInstance().isAnimating());

    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    app->pumpEvents();
    EXPECT_EQ(application.foreground, 1);
    EXPECT_TRUE(Director::getInstance().isAnimating());
}

// What the keys and the wheel deliver to the key dispatcher.
class KeyRecorder : public KeypadDelegate {
public:
    void keyBackClicked() override { log += "back "; }
    bool keyPressed(const KeyEvent& key) override {
        static const char* names[] = {"left",  "right", "up",  "down",
                                      "enter", "space", "tab", "escape"};
        log += std::string(key.shift ? "shift+" : "") + names[static_cast<int>(key.code)] + " ";
        return key.code == KeyCode::Escape && takeEscape;
    }
    bool wheelScrolled(float dx, float dy) override {
        log += "wheel" + std::to_string(static_cast<int>(dy)) + " ";
        return true;
    }
    std::string log;
    bool takeEscape = false;
};

void pushKey(SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&e);
}

TEST_F(DesktopWindowTest, KeysAndTheWheelReachTheKeyDispatcher) {
    KeyRecorder keys;
    Director::getInstance().getKeypadDispatcher().addDelegate(&keys);
    pushKey(SDLK_LEFT);
    pushKey(SDLK_LEFT, KMOD_NONE, true);  // held: arrows repeat
    pushKey(SDLK_RETURN);
    pushKey(SDLK_RETURN, KMOD_NONE, true);  // held: Enter acts once
    pushKey(SDLK_KP_ENTER);
    pushKey(SDLK_SPACE);
    pushKey(SDLK_TAB, KMOD_LSHIFT);
    pushKey(SDLK_ESCAPE);  // not taken: then the back key
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -2;
    SDL_PushEvent(&wheel);
    app->pumpEvents();
    EXPECT_EQ(keys.log, "left left enter enter space shift+tab escape back wheel-2 ");

    keys.log.clear();
    keys.takeEscape = true;
    pushKey(SDLK_ESCAPE);
    app->pumpEvents();
    EXPECT_EQ(keys.log, "escape ");

    keys.log.clear();
    pushKey(SDLK_F11);
    app->pumpEvents();
    EXPECT_TRUE(app->isFullscreen());
    pushKey(SDLK_RETURN, KMOD_LALT);
    app->pumpEvents();
    EXPECT_FALSE(app->isFullscreen());
    EXPECT_EQ(keys.log, "") << "fullscreen keys are the window's own";
    Director::getInstance().getKeypadDispatcher().removeDelegate(&keys);
}

}  // namespace
}  // namespace engine::testing
