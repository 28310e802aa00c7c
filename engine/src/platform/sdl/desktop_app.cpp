// Desktop backend on SDL2. Implemented: resizable window letterboxed to the game's shapes,
// fullscreen (F11, Alt+Enter), the window's place for the next start, GLES2 through EGL, vsync,
// mouse as touch 0, the wheel, Escape as back, arrows, Enter, Space and Tab as key events, SDL
// text input behind engine::TextInput, real clamped frame times, quit on window close or
// Director::end(), a window without focus or minimised as the application's background (focus
// back: foreground). Not implemented: multi-touch. Null twin: the headless driver
// (engine/src/platform/headless).
#include "engine/platform/sdl/desktop_app.h"

#include <SDL.h>

#include <algorithm>
#include <utility>

#include "engine/base/log.h"
#include "engine/platform/sdl/gl_context.h"
#include "engine/scene/application.h"
#include "engine/scene/director.h"
#include "engine/scene/text_input.h"

namespace engine {
namespace {

// Runs the engine in one desktop window. open() starts SDL video, has GlContext make the window
// and hands its renderer to the Director. run() then alternates pumpEvents(), which turns SDL
// events into touches, keys and text, with frame(), which steps the Director and swaps buffers,
// until the window or the Director asks to quit. The window and renderer belong to the GlContext
// singleton, so frame sizes and pointer scaling are read from there, while Impl keeps the input,
// quit and timing state.
constexpr const char* kTag = "sdl";

class SdlTextInput : public TextInput::Backend {
public:
    void startTextInput() override { SDL_StartTextInput(); }
    void stopTextInput() override { SDL_StopTextInput(); }
};

// A 9:16 window about 85% of the display's usable height.
void fitWindow(int& w, int& h) {
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0) usable = {0, 0, 1280, 800};
    // A usable area of 1920x1080 gives h = 918 and w = 918 * 9 / 16 = 516.
    h = std::max(320, static_cast<int>(usable.h * 0.85f));
    w = h * 9 / 16;
    // On a narrower display the width leads and the height is derived again to keep the shape:
    // 500x1080 gives w = 500, h = 888.
    if (w > usable.w && usable.w > 0) {
        w = usable.w;
        h = w * 16 / 9;
    }
}

}  // namespace

struct DesktopApp::Impl {
    DesktopOptions options;
    SdlTextInput textInput;
    bool open = false;
    bool mouseDown = false;
    bool quit = false;
    bool ownsVideo = false;
    Uint64 lastCounter = 0;
    ViewportRect viewport;
    // The game's shape, chosen from the window as it opened: screens lay out once for it, so a
    // resize keeps it and letterboxes the rest.
    float aspect = 0;
    // The last place of the window in its normal state (not fullscreen, maximised or minimised).
    WindowPlace place;

    SDL_Window* window() const {
        return static_cast<SDL_Window*>(GlContext::getInstance().sdlWindow());
    }

    Vec2 toDesign(int x, int y) const {
        // Mouse coordinates are window units; the frame is in drawable pixels (high-DPI differs).
        GlContext& gl = GlContext::getInstance();
        Size win = gl.windowSize(), px = gl.drawableSize();
        float sx = win.width > 0 ? px.width / win.width : 1,
              sy = win.height > 0 ? px.height / win.height : 1;
        return Director::getInstance().convertFrameToDesign(
            {static_cast<float>(x) * sx - static_cast<float>(viewport.x),
             static_cast<float>(y) * sy - static_cast<float>(viewport.y)});
    }

    bool insideGame(int x, int y) const {
        GlContext& gl = GlContext::getInstance();
        Size win = gl.windowSize(), px = gl.drawableSize();
        float sx = win.width > 0 ? px.width / win.width : 1,
              sy = win.height > 0 ? px.height / win.height : 1;
        float fx = static_cast<float>(x) * sx - static_cast<float>(viewport.x);
        float fy = static_cast<float>(y) * sy - static_cast<float>(viewport.y);
        return fx >= 0 && fy >= 0 && fx < static_cast<float>(viewport.width) &&
               fy < static_cast<float>(viewport.height);
    }

    void followDrawable() {
        GlContext& gl = GlContext::getInstance();
        Size px = gl.drawableSize();
        if (px.width <= 0 || px.height <= 0) return;
        int w = static_cast<int>(px.width), h = static_cast<int>(px.height);
        if (aspect <= 0) {
            ViewportRect first = letterbox(w, h, options.narrowestAspect, options.widestAspect);
            aspect = static_cast<float>(first.width) / static_cast<float>(first.height);
        }
        viewport = letterbox(w, h, aspect, aspect);
        Director::getInstance().setFrameSize(
            Size(static_cast<float>(viewport.width), static_cast<float>(viewport.height)));
        gl.renderer().setViewport(viewport.width, viewport.height);
        // GL counts rows from the bottom.
        gl.renderer().setViewportOrigin(viewport.x, h - viewport.y - viewport.height);
    }

    void rememberPlace() {
        SDL_Window* win = window();
        if (!win) return;
        Uint32 flags = SDL_GetWindowFlags(win);
        place.fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
        if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
        SDL_GetWindowPosition(win, &place.x, &place.y);
        SDL_GetWindowSize(win, &place.width, &place.height);
    }

    // The focus went elsewhere or the window was minimised: the game hears of it first (a level
    // opens its settings dialog), that frame is drawn, then no frame runs until the window is back.
    void toBackground(DesktopApp& app) {
        Application* application = Application::getInstance();
        if (!application || !Director::getInstance().isAnimating()) return;
        if (options.beforeBackground) options.beforeBackground();
        app.frame(0);
        application->enterBackground();
    }

    void toForeground() {
        Application* application = Application::getInstance();
        if (!application || Director::getInstance().isAnimating()) return;
        application->enterForeground();
        lastCounter = SDL_GetPerformanceCounter();
    }
};

namespace {

// The keys the game hears besides Escape.
bool keyCodeOf(SDL_Keycode sym, KeyCode& code) {
    switch (sym) {
        case SDLK_LEFT:
            code = KeyCode::Left;
            return true;
        case SDLK_RIGHT:
            code = KeyCode::Right;
            return true;
        case SDLK_UP:
            code = KeyCode::Up;
            return true;
        case SDLK_DOWN:
            code = KeyCode::Down;
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            code = KeyCode::Enter;
            return true;
        case SDLK_SPACE:
            code = KeyCode::Space;
            return true;
        case SDLK_TAB:
            code = KeyCode::Tab;
            return true;
        default:
            return false;
    }
}

// A place on no display (a monitor since unplugged) is left to the desktop.
bool onSomeDisplay(int x, int y, int w, int h) {
    SDL_Rect window{x, y, std::max(w, 1), std::max(h, 1)};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect display, common;
        if (SDL_GetDisplayBounds(i, &display) == 0 &&
            SDL_IntersectRect(&window, &display, &common) && common.w >= 64 && common.h >= 64)
            return true;
    }
    return false;
}

}  // namespace

DesktopApp::DesktopApp() : impl_(new Impl()) {}

DesktopApp::~DesktopApp() {
    close();
    delete impl_;
}

bool DesktopApp::open(const DesktopOptions& options) {
    Impl& m = *impl_;
    m.options = options;
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            ELOGE(kTag, "video does not start: %s", SDL_GetError());
            return false;
        }
        m.ownsVideo = true;
    }
    int w = options.width, h = options.height;
    if (w <= 0 || h <= 0) fitWindow(w, h);
    if (!GlContext::getInstance().openWindow(options.title, w, h)) return false;
    if (options.x != WindowPlace::kUnplaced && options.y != WindowPlace::kUnplaced &&
        onSomeDisplay(options.x, options.y, w, h))
        SDL_SetWindowPosition(m.window(), options.x, options.y);
    m.rememberPlace();
    // Text input is on by default in SDL2; only a focused text-entry box wants it.
    SDL_StopTextInput();
    TextInput::setBackend(&m.textInput);
    Director::getInstance().setRenderer(&GlContext::getInstance().renderer());
    // The shape comes from the window, also when it goes fullscreen at once.
    m.aspect = 0;
    m.followDrawable();
    if (options.fullscreen) setFullscreen(true);
    m.open = true;
    m.quit = false;
    m.lastCounter = SDL_GetPerformanceCounter();
    return true;
}

bool DesktopApp::pumpEvents() {
    Impl& m = *impl_;
    TouchDispatcher& touches = Director::getInstance().getTouchDispatcher();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                m.quit = true;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        m.followDrawable();
                        m.rememberPlace();
                        break;
                    case SDL_WINDOWEVENT_MOVED:
                        m.rememberPlace();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_MINIMIZED:
                        if (m.mouseDown) {
                            int x = 0, y = 0;
                            SDL_GetMouseState(&x, &y);
                            m.mouseDown = false;
                            touches.touchesCancelled({{0, m.toDesign(x, y)}});
                        }
                        m.toBackground(*this);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        m.toForeground();
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEWHEEL: {
                float dy = static_cast<float>(e.wheel.y), dx = static_cast<float>(e.wheel.x);
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dx = -dx, dy = -dy;
                Director::getInstance().getKeypadDispatcher().dispatchWheel(dx, dy);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
                // A click on the bars around the game touches nothing.
                if (e.button.button == SDL_BUTTON_LEFT && !m.mouseDown &&
                    m.insideGame(e.button.x, e.button.y)) {
                    m.mouseDown = true;
                    touches.touchesBegan({{0, m.toDesign(e.button.x, e.button.y)}});
                }
                break;
            case SDL_MOUSEMOTION:
                if (m.mouseDown) touches.touchesMoved({{0, m.toDesign(e.motion.x, e.motion.y)}});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && m.mouseDown) {
                    m.mouseDown = false;
                    touches.touchesEnded({{0, m.toDesign(e.button.x, e.button.y)}});
                }
                break;
            case SDL_KEYDOWN: {
                const SDL_Keycode sym = e.key.keysym.sym;
                const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
                KeyCode code;
                if (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER))) {
                    if (!e.key.repeat) setFullscreen(!isFullscreen());
                } else if (sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) {
                    KeypadDispatcher& keys = Director::getInstance().getKeypadDispatcher();
                    if (!e.key.repeat && !keys.dispatchKey({KeyCode::Escape})) keys.dispatchBack();
                } else if (TextInput::isActive() && sym == SDLK_BACKSPACE) {
                    TextInput::deliverKey(TextInput::Key::Backspace);
                } else if (TextInput::isActive() && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) {
                    if (!e.key.repeat) TextInput::deliverKey(TextInput::Key::Return);
                } else if (TextInput::isActive() && sym == SDLK_SPACE) {
                    // typed as text (SDL_TEXTINPUT)
                } else if (keyCodeOf(sym, code)) {
                    // Arrows repeat while held (moving the cursor); the others act once per press.
                    bool arrow = code == KeyCode::Left || code == KeyCode::Right ||
                                 code == KeyCode::Up || code == KeyCode::Down;
                    if (!e.key.repeat || arrow)
                        Director::getInstance().getKeypadDispatcher().dispatchKey(
                            {code, (e.key.keysym.mod & KMOD_SHIFT) != 0});
                }
                break;
            }
            case SDL_TEXTINPUT:
                TextInput::deliverText(e.text.text);
                break;
            default:
                break;
        }
    }
    if (Director::getInstance().isEnding()) m.quit = true;
    return !m.quit;
}

void DesktopApp::frame(float dt) {
    Director::getInstance().mainLoop(dt);
    GlContext::getInstance().swapBuffers();
}

int DesktopApp::run() {
    Impl& m = *impl_;
    if (!m.open) return 1;
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    m.lastCounter = SDL_GetPerformanceCounter();
    while (pumpEvents()) {
        // In the background nothing is drawn: wait for the window to come back.
        if (!Director::getInstance().isAnimating()) {
            SDL_WaitEventTimeout(nullptr, 250);
            continue;
        }
        Uint64 now = SDL_GetPerformanceCounter();
        float dt = static_cast<float>(static_cast<double>(now - m.lastCounter) / freq);
        m.lastCounter = now;
        frame(std::clamp(dt, 0.0f, m.options.maxFrameTime));
        if (m.options.afterFirstFrame) std::exchange(m.options.afterFirstFrame, nullptr)();
        if (Director::getInstance().isEnding()) break;
        // Without vsync, do not spin faster than about 60 frames a second.
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / freq;
        if (SDL_GL_GetSwapInterval() == 0 && spent < 1.0 / 60)
            SDL_Delay(static_cast<Uint32>((1.0 / 60 - spent) * 1000));
    }
    close();
    return 0;
}

void DesktopApp::close() {
    Impl& m = *impl_;
    if (!m.open) return;
    m.rememberPlace();
    m.open = false;
    TextInput::stop();
    TextInput::setBackend(nullptr);
    if (Director::getInstance().getRenderer() == &GlContext::getInstance().renderer())
        Director::getInstance().setRenderer(nullptr);
    // Textures that outlive the context forget their GL names (see Gles2Renderer::shutdown).
    GlContext::getInstance().close();
    if (m.ownsVideo) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m.ownsVideo = false;
    }
}

void DesktopApp::setFullscreen(bool on) {
    SDL_Window* win = impl_->window();
    if (!win || on == isFullscreen()) return;
    // The desktop's own mode: no mode change, the game letterboxed on the whole screen.
    if (SDL_SetWindowFullscreen(win, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        ELOGW(kTag, "fullscreen %s: %s", on ? "on" : "off", SDL_GetError());
    impl_->followDrawable();
    impl_->place.fullscreen = isFullscreen();
}

bool DesktopApp::isFullscreen() const {
    SDL_Window* win = impl_->window();
    return win && (SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN) != 0;
}

WindowPlace DesktopApp::place() const {
    if (impl_->open) impl_->rememberPlace();
    return impl_->place;
}

ViewportRect DesktopApp::viewport() const {
    return impl_->viewport;
}

}  // namespace engine
