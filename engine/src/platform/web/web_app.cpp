// Browser backend on Emscripten's html5 API. Implemented: WebGL 1 context with an 8-bit stencil
// and no alpha on the page's canvas, drawing buffer at the canvas's CSS size times the device
// pixel ratio (capped in pixels a design point), pictures the browser decoded
// uploaded from its bitmaps, the time of the first drawn frame told to the page, the mouse as touch
// 0, touch-screen fingers as touches 1.., Escape as back, keys to text-entry boxes while one is
// focused, frames on requestAnimationFrame with clamped real times, a hidden tab as the
// application's background, a lost WebGL context rebuilt when the browser restores it. Not
// implemented: the on-screen keyboard of phones. Input that comes before the page has mounted every
// asset file (web/packages.js mounts the rest after the title's first frame) is held and
// delivered, in order, once they are in. Null twin: the headless driver
// (engine/src/platform/headless).
#include "engine/platform/web/web_app.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "browser_pictures.h"
#include "engine/base/log.h"
#include "engine/render/gles2/gles2_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/application.h"
#include "engine/scene/director.h"
#include "engine/scene/text_input.h"

namespace engine {
namespace {

// Runs the engine on a page's canvas. open() creates the WebGL context, sizes the drawing buffer,
// hands the renderer to the Director and registers browser callbacks, each given the address of
// Impl. From then on the browser drives everything: input callbacks pass touches and keys straight
// to the engine, and onAnimationFrame() steps the Director once per animation frame after run()
// has returned. Impl must therefore stay alive while the loop runs, and close() cancels the loop
// before tearing down the renderer.
constexpr const char* kTag = "web";

// Touch-screen fingers come after the mouse's touch 0.
constexpr int kFirstFingerId = 1;

// Tells the page when the first whole frame was drawn (something in it, and no picture blank for
// want of its decoding): Module.briskFirstFrameAt, milliseconds since navigation, and a
// performance mark, which is what the page's load is measured by.
// clang-format off
EM_JS(void, brisk_first_frame, (), {
    if (Module.briskFirstFrameAt) return;
    Module.briskFirstFrameAt = performance.now();
    if (performance.mark) performance.mark("brisk-first-frame");
    if (Module.briskOnFirstFrame) Module.briskOnFirstFrame();
});
// clang-format on

// 0 while the page still has asset files to mount (Module.briskAllFiles false); 1 once all are in,
// and on a page that mounts everything before the game starts.
// clang-format off
EM_JS(int, brisk_all_files, (), {
    return Module.briskAllFiles === false ? 0 : 1;
});
// clang-format on

class WebTextInput : public TextInput::Backend {
public:
    void startTextInput() override {}
    void stopTextInput() override {}
};

}  // namespace

struct WebApp::Impl {
    WebOptions options;
    WebTextInput textInput;
    Gles2Renderer renderer;
    BrowserPictures pictures;
    bool drewFirstFrame = false;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    bool open = false;
    bool mouseDown = false;
    bool contextLost = false;
    double lastMs = 0;
    int pixelW = 0, pixelH = 0;
    double cssW = 0, cssH = 0;
    std::function<void()> afterFrame;
    // Input held until every asset file is in: a press on the title while the rest downloads
    // must neither be lost nor open a screen whose files are missing.
    std::vector<std::function<void()>> held;
    bool filesIn = false;

    void deliver(std::function<void()> f) {
        if (!filesIn) filesIn = brisk_all_files() != 0;
        if (filesIn && held.empty()) {
            f();
            return;
        }
        held.push_back(std::move(f));
    }

    void deliverHeld() {
        if (held.empty()) return;
        if (!filesIn) filesIn = brisk_all_files() != 0;
        if (!filesIn) return;
        std::vector<std::function<void()>> list = std::move(held);
        held.clear();
        for (auto& f : list) f();
    }

    const char* canvas() const { return options.canvas.c_str(); }

    // Canvas coordinates (CSS pixels from its top left) to design points.
    Vec2 toDesign(double x, double y) const {
        // The ratio comes from the sizes cached by followCanvas(). A canvas 300 CSS pixels wide
        // with a 450-pixel buffer gives sx = 1.5, so x = 100 becomes 150.
        double sx = cssW > 0 ? pixelW / cssW : 1, sy = cssH > 0 ? pixelH / cssH : 1;
        return Director::getInstance().convertFrameToDesign(
            {static_cast<float>(x * sx), static_cast<float>(y * sy)});
    }

    // The drawing buffer follows the canvas's size on the page.
    void followCanvas() {
        double w = 0, h = 0;
        if (emscripten_get_element_css_size(canvas(), &w, &h) != EMSCRIPTEN_RESULT_SUCCESS ||
            w <= 0 || h <= 0)
            return;
        // A buffer finer than options.maxPixelsPerPoint shows little more and costs fill rate (a
        // phone at ratio 3 would draw 2.4 megapixels a frame).
        double designWidth = Director::getInstance().getDesignWidth();
        double finest = designWidth > 0 ? options.maxPixelsPerPoint * designWidth / w : 1.0;
        double ratio = std::max(1.0, std::min(emscripten_get_device_pixel_ratio(), finest));
        int pw = static_cast<int>(std::lround(w * ratio)),
            ph = static_cast<int>(std::lround(h * ratio));
        cssW = w;
        cssH = h;
        if (pw == pixelW && ph == pixelH) return;
        pixelW = pw;
        pixelH = ph;
        // Setting a canvas's size reallocates its drawing buffer even when the size is the same;
        // the page gives the canvas this size before the game starts.
        int haveW = 0, haveH = 0;
        if (emscripten_get_canvas_element_size(canvas(), &haveW, &haveH) !=
                EMSCRIPTEN_RESULT_SUCCESS ||
            haveW != pw || haveH != ph)
            emscripten_set_canvas_element_size(canvas(), pw, ph);
        Director::getInstance().setFrameSize({static_cast<float>(pw), static_cast<float>(ph)});
        renderer.setViewport(pw, ph);
    }

    static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* data) {
        Impl& m = *static_cast<Impl*>(data);
        // Positions against the canvas, also for events the window receives.
        double x = e->targetX, y = e->targetY;
        if (type != EMSCRIPTEN_EVENT_MOUSEDOWN) {
            double left = 0, top = 0;
            m.canvasOrigin(left, top);
            x = e->clientX - left;
            y = e->clientY - top;
        }
        switch (type) {
            case EMSCRIPTEN_EVENT_MOUSEDOWN:
                if (e->button != 0 || m.mouseDown) return EM_FALSE;
                m.mouseDown = true;
                m.deliver([p = m.toDesign(x, y)] { touches().touchesBegan({{0, p}}); });
                return EM_TRUE;
            case EMSCRIPTEN_EVENT_MOUSEMOVE:
                if (!m.mouseDown) return EM_FALSE;
                m.deliver([p = m.toDesign(x, y)] { touches().touchesMoved({{0, p}}); });
                return EM_TRUE;
            case EMSCRIPTEN_EVENT_MOUSEUP:
                if (e->button != 0 || !m.mouseDown) return EM_FALSE;
                m.mouseDown = false;
                m.deliver([p = m.toDesign(x, y)] { touches().touchesEnded({{0, p}}); });
                return EM_TRUE;
            default:
                return EM_FALSE;
        }
    }

    void canvasOrigin(double& left, double& top) const;

    static TouchDispatcher& touches() { return Director::getInstance().getTouchDispatcher(); }

    static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* data) {
        Impl& m = *static_cast<Impl*>(data);
        std::vector<std::pair<int, Vec2>> changed;
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            changed.push_back({kFirstFingerId + static_cast<int>(t.identifier),
                               m.toDesign(t.targetX, t.targetY)});
        }
        if (changed.empty()) return EM_TRUE;
        m.deliver([type, changed = std::move(changed)] {
            switch (type) {
                case EMSCRIPTEN_EVENT_TOUCHSTART:
                    touches().touchesBegan(changed);
                    break;
                case EMSCRIPTEN_EVENT_TOUCHMOVE:
                    touches().touchesMoved(changed);
                    break;
                case EMSCRIPTEN_EVENT_TOUCHEND:
                    touches().touchesEnded(changed);
                    break;
                default:
                    touches().touchesCancelled(changed);
                    break;
            }
        });
        // Handled here: the browser must not also send the mouse events it makes from touches.
        return EM_TRUE;
    }

    static EM_BOOL onKey(int, const EmscriptenKeyboardEvent* e, void* data) {
        Impl& m = *static_cast<Impl*>(data);
        if (std::strcmp(e->key, "Escape") == 0 || std::strcmp(e->key, "GoBack") == 0) {
            if (!e->repeat)
                m.deliver([] { Director::getInstance().getKeypadDispatcher().dispatchBack(); });
            return EM_TRUE;
        }
        if (!TextInput::isActive() || e->ctrlKey || e->metaKey || e->altKey) return EM_FALSE;
        if (std::strcmp(e->key, "Backspace") == 0) {
            TextInput::deliverKey(TextInput::Key::Backspace);
            return EM_TRUE;
        }
        if (std::strcmp(e->key, "Enter") == 0) {
            if (!e->repeat) TextInput::deliverKey(TextInput::Key::Return);
            return EM_TRUE;
        }
        // A printable key names itself with one character (one UTF-8 sequence).
        size_t n = std::strlen(e->key);
        unsigned char c0 = static_cast<unsigned char>(e->key[0]);
        size_t one = c0 < 0x80 ? 1 : c0 < 0xE0 ? 2 : c0 < 0xF0 ? 3 : 4;
        if (n == 0 || n != one) return EM_FALSE;
        TextInput::deliverText(e->key);
        return EM_TRUE;
    }

    static EM_BOOL onContextLost(int, const void*, void* data) {
        Impl& m = *static_cast<Impl*>(data);
        ELOGW(kTag, "WebGL context lost");
        m.contextLost = true;
        m.renderer.contextLost();
        // Returning true prevents the default action, which WebGL requires before the browser will
        // restore a lost context.
        return EM_TRUE;
    }

    static EM_BOOL onContextRestored(int, const void*, void* data) {
        Impl& m = *static_cast<Impl*>(data);
        emscripten_webgl_make_context_current(m.context);
        // The restored context starts empty, so the renderer has to build its GL objects again
        // before anything is drawn.
        if (!m.renderer.init()) return EM_TRUE;
        // The viewport must be set by hand here: followCanvas() returns early while the canvas
        // size is unchanged.
        m.renderer.setViewport(m.pixelW, m.pixelH);
        m.contextLost = false;
        ELOGI(kTag, "WebGL context restored");
        return EM_TRUE;
    }

    // A hidden tab is the browser's background: the game stops its frames and sound there.
    static EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
        Application* app = Application::getInstance();
        if (!app) return EM_FALSE;
        // Foreground is entered only if the Director is not already animating, so a visibility
        // event for a running game changes nothing.
        if (e->hidden) {
            app->enterBackground();
        } else if (!Director::getInstance().isAnimating()) {
            app->enterForeground();
        }
        return EM_FALSE;
    }

    static void onAnimationFrame(void* data) {
        Impl& m = *static_cast<Impl*>(data);
        double now = emscripten_get_now();
        float dt = static_cast<float>((now - m.lastMs) / 1000.0);
        m.lastMs = now;
        m.followCanvas();
        m.deliverHeld();
        Director::getInstance().mainLoop(std::clamp(dt, 0.0f, m.options.maxFrameTime) *
                                         m.options.timeScale);
        if (!m.drewFirstFrame && m.renderer.lastDrawCalls() > 0 &&
            m.renderer.lastPicturesNotReady() == 0) {
            m.drewFirstFrame = true;
            brisk_first_frame();
        }
        if (m.afterFrame) m.afterFrame();
    }
};

// The canvas's top left in client coordinates, for events that reach the window.
// clang-format off
EM_JS(void, brisk_canvas_origin, (const char* selector, double* left, double* top), {
    var el = document.querySelector(UTF8ToString(selector));
    var r = el ? el.getBoundingClientRect() : {left: 0, top: 0};
    HEAPF64[left >> 3] = r.left;
    HEAPF64[top >> 3] = r.top;
});
// clang-format on

void WebApp::Impl::canvasOrigin(double& left, double& top) const {
    brisk_canvas_origin(canvas(), &left, &top);
}

WebApp::WebApp() : impl_(new Impl()) {}

WebApp::~WebApp() {
    close();
    delete impl_;
}

bool WebApp::open(const WebOptions& options) {
    Impl& m = *impl_;
    m.options = options;
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_FALSE;
    attrs.stencil = EM_TRUE;
    attrs.antialias = EM_FALSE;
    attrs.premultipliedAlpha = EM_FALSE;
    attrs.majorVersion = 1;
    attrs.minorVersion = 0;
    // The renderer is plain GLES2; enabling every extension the browser has costs the first
    // frame tens of milliseconds for nothing.
    attrs.enableExtensionsByDefault = EM_FALSE;
    m.context = emscripten_webgl_create_context(m.canvas(), &attrs);
    if (m.context <= 0) {
        ELOGE(kTag, "no WebGL context on %s (error %d)", m.canvas(), static_cast<int>(m.context));
        return false;
    }
    emscripten_webgl_make_context_current(m.context);
    EmscriptenWebGLContextAttributes got;
    if (emscripten_webgl_get_context_attributes(m.context, &got) == EMSCRIPTEN_RESULT_SUCCESS &&
        !got.stencil)
        ELOGW(kTag, "the WebGL context has no stencil buffer; clipping is off");
    if (!m.renderer.init()) {
        emscripten_webgl_destroy_context(m.context);
        m.context = 0;
        return false;
    }
    m.renderer.setPictureUploader(&m.pictures);
    TextureCache::setFileReadHook(&BrowserPictures::startDecoding);
    m.followCanvas();
    Director::getInstance().setRenderer(&m.renderer);

    const char* c = m.canvas();
    emscripten_set_mousedown_callback(c, &m, EM_TRUE, &Impl::onMouse);
    // Moves and the release are followed on the whole page, so a drag may leave the canvas.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &m, EM_TRUE, &Impl::onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &m, EM_TRUE, &Impl::onMouse);
    emscripten_set_touchstart_callback(c, &m, EM_TRUE, &Impl::onTouch);
    emscripten_set_touchmove_callback(c, &m, EM_TRUE, &Impl::onTouch);
    emscripten_set_touchend_callback(c, &m, EM_TRUE, &Impl::onTouch);
    emscripten_set_touchcancel_callback(c, &m, EM_TRUE, &Impl::onTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &m, EM_TRUE, &Impl::onKey);
    emscripten_set_visibilitychange_callback(&m, EM_TRUE, &Impl::onVisibility);
    emscripten_set_webglcontextlost_callback(c, &m, EM_TRUE, &Impl::onContextLost);
    emscripten_set_webglcontextrestored_callback(c, &m, EM_TRUE, &Impl::onContextRestored);
    TextInput::setBackend(&m.textInput);
    m.open = true;
    return true;
}

// Steps one frame by hand. The time is passed on unclamped and afterFrame is not called; there is
// no buffer swap, since the browser presents the canvas itself.
void WebApp::frame(float dt) {
    Impl& m = *impl_;
    m.followCanvas();
    Director::getInstance().mainLoop(dt);
}

// Returns immediately, so the WebApp must outlive the function that calls this. If the app is not
// open, the callback is dropped and no loop starts. Otherwise afterFrame is kept and called after
// every animation frame.
void WebApp::run(std::function<void()> afterFrame) {
    Impl& m = *impl_;
    if (!m.open) return;
    m.afterFrame = std::move(afterFrame);
    // Starts the clock here so that loading time after open() does not enter the first frame.
    m.lastMs = emscripten_get_now();
    // 0 frames a second: the browser's animation frames; no simulated endless loop, main returns.
    emscripten_set_main_loop_arg(&Impl::onAnimationFrame, &m, 0, 0);
}

void WebApp::close() {
    Impl& m = *impl_;
    if (!m.open) return;
    m.open = false;
    emscripten_cancel_main_loop();
    const char* c = m.canvas();
    emscripten_set_mousedown_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchstart_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, nullptr);
    TextInput::stop();
    TextInput::setBackend(nullptr);
    TextureCache::setFileReadHook(nullptr);
    if (Director::getInstance().getRenderer() == &m.renderer)
        Director::getInstance().setRenderer(nullptr);
    m.renderer.shutdown();
    emscripten_webgl_destroy_context(m.context);
    m.context = 0;
}

}  // namespace engine
