// Desktop backend on SDL2. Implemented: portrait resizable window, GLES2 through EGL, vsync,
// mouse as touch 0, Escape as back, SDL text input behind engine::TextInput, real clamped frame
// times, quit on window close or Director::end(), a minimised window as the application's
// background (restored: foreground). Not implemented: multi-touch. Null twin: the headless
// driver (engine/src/platform/headless).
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

    Vec2 toDesign(int x, int y) const {
        // Mouse coordinates are window units; the frame is in drawable pixels (high-DPI differs).
        GlContext& gl = GlContext::getInstance();
        Size win = gl.windowSize(), px = gl.drawableSize();
        // A 400-unit window with an 800-pixel drawable has sx = 2, so x = 100 becomes frame pixel
        // 200. An empty window size falls back to a scale of 1 instead of dividing by zero.
        float sx = win.width > 0 ? px.width / win.width : 1, sy = win.height > 0 ? px.height / win.height : 1;
        return Director::getInstance().convertFrameToDesign({static_cast<float>(x) * sx, static_cast<float>(y) * sy});
    }

    void followDrawable() {
        GlContext& gl = GlContext::getInstance();
        Size px = gl.drawableSize();
        // With no window or an empty drawable, the last good frame size and viewport stay in
        // force.
        if (px.width <= 0 || px.height <= 0) return;
        Director::getInstance().setFrameSize(px);
        gl.renderer().setViewport(static_cast<int>(px.width), static_cast<int>(px.height));
    }
};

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
        // Remembered so that close() gives back only what was started here. GlContext then finds
        // video running and does not claim it for itself.
        m.ownsVideo = true;
    }
    int w = options.width, h = options.height;
    if (w <= 0 || h <= 0) fitWindow(w, h);
    // This also fails when GlContext already holds a context, such as one opened offscreen.
    if (!GlContext::getInstance().openWindow(options.title, w, h)) return false;
    // Text input is on by default in SDL2; only a focused text-entry box wants it.
    SDL_StopTextInput();
    // The backend is a member of Impl, so close() must unregister it before Impl is deleted.
    TextInput::setBackend(&m.textInput);
    Director::getInstance().setRenderer(&GlContext::getInstance().renderer());
    m.followDrawable();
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
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) m.followDrawable();
            // A minimised window is the desktop's background.
            if (Application* app = Application::getInstance()) {
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) app->enterBackground();
                // SDL also sends RESTORED when a maximised window returns to normal size, so the
                // foreground call is made only while the Director is not animating.
                if (e.window.event == SDL_WINDOWEVENT_RESTORED && !Director::getInstance().isAnimating())
                    app->enterForeground();
            }
            // The button may be released over another window, so the touch is cancelled now.
            // Clearing mouseDown makes a late button-up do nothing.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && m.mouseDown) {
                int x = 0, y = 0;
                SDL_GetMouseState(&x, &y);
                m.mouseDown = false;
                touches.touchesCancelled({{0, m.toDesign(x, y)}});
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // mouseDown keeps touch 0 paired: a second press cannot begin it twice, and moves or
            // releases without a press are dropped.
            if (e.button.button == SDL_BUTTON_LEFT && !m.mouseDown) {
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
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                // Holding the key sends repeats; only the first press counts as a back step.
                // Backspace below does accept repeats, so holding it keeps deleting.
                if (!e.key.repeat) Director::getInstance().getKeypadDispatcher().dispatchBack();
            } else if (TextInput::isActive() && e.key.keysym.sym == SDLK_BACKSPACE) {
                TextInput::deliverKey(TextInput::Key::Backspace);
            } else if (TextInput::isActive() &&
                       (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)) {
                if (!e.key.repeat) TextInput::deliverKey(TextInput::Key::Return);
            }
            break;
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
    // Restarts the clock so that time spent between open() and run() is not charged to the first
    // frame.
    m.lastCounter = SDL_GetPerformanceCounter();
    while (pumpEvents()) {
        Uint64 now = SDL_GetPerformanceCounter();
        float dt = static_cast<float>(static_cast<double>(now - m.lastCounter) / freq);
        m.lastCounter = now;
        // A long stall, such as dragging the window, advances the game by at most maxFrameTime,
        // which must not be negative for the clamp to be valid.
        frame(std::clamp(dt, 0.0f, m.options.maxFrameTime));
        // The callback is emptied before it is called, so it runs once, after the first frame has
        // been swapped.
        if (m.options.afterFirstFrame) std::exchange(m.options.afterFirstFrame, nullptr)();
        if (Director::getInstance().isEnding()) break;
        // Without vsync, do not spin faster than about 60 frames a second.
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / freq;
        // If a frame took 4 ms, about 12.67 ms remain and the cast makes that a 12 ms delay.
        if (SDL_GL_GetSwapInterval() == 0 && spent < 1.0 / 60) SDL_Delay(static_cast<Uint32>((1.0 / 60 - spent) * 1000));
    }
    close();
    return 0;
}

// Repeated calls return at the open flag, so the destructor may follow the close() at the end of
// run().
void DesktopApp::close() {
    Impl& m = *impl_;
    if (!m.open) return;
    m.open = false;
    TextInput::stop();
    TextInput::setBackend(nullptr);
    // Another renderer may have been installed meanwhile; only our own is taken away from the
    // Director.
    if (Director::getInstance().getRenderer() == &GlContext::getInstance().renderer())
        Director::getInstance().setRenderer(nullptr);
    // Textures that outlive the context forget their GL names (see Gles2Renderer::shutdown).
    GlContext::getInstance().close();
    // Video goes last, after GlContext has destroyed the context and window that depend on it.
    if (m.ownsVideo) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m.ownsVideo = false;
    }
}

}  // namespace engine
