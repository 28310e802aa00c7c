// SDL video and the GLES2 context. Implemented: a resizable window or a window-less context
// through SDL's offscreen driver, ES 2.0 profile through EGL, 8-bit stencil, vsync. Not
// implemented: several windows, context loss (desktop contexts are not lost).
#include "engine/platform/sdl/gl_context.h"

#include <cstdlib>

#include "engine/base/log.h"
#include "sdl_library.h"

namespace engine {
namespace {
constexpr const char* kTag = "sdl";

// Only called once a context exists, so the library is open.
const SdlLibrary* openedSdl() {
    return sdlLibrary(nullptr);
}
}  // namespace

GlContext& GlContext::getInstance() {
    static GlContext* ctx = new GlContext();  // lives as long as the process, like the Director
    return *ctx;
}

bool GlContext::openWindow(const std::string& title, int w, int h) {
    return open(title, w, h, false);
}

bool GlContext::openOffscreen() {
    if (isOpen()) return true;
    return open("Brisk", 16, 16, true);
}

bool GlContext::open(const std::string& title, int w, int h, bool offscreen) {
    if (isOpen()) {
        ELOGE(kTag, "a GL context is open already");
        return false;
    }
    std::string why;
    const SdlLibrary* sdl = sdlLibrary(&why);
    if (!sdl) {
        ELOGE(kTag, "no SDL: %s", why.c_str());
        return false;
    }
    // Mesa hands out a desktop GL context under X unless EGL is forced.
    sdl->SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (offscreen && !std::getenv("SDL_VIDEODRIVER"))
        sdl->SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (!sdl->WasInit(SDL_INIT_VIDEO)) {
        if (sdl->InitSubSystem(SDL_INIT_VIDEO) != 0) {
            ELOGE(kTag, "video does not start: %s", sdl->GetError());
            return false;
        }
        sdlVideoOwned_ = true;
    }
    sdl->GL_ResetAttributes();
    sdl->GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    sdl->GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    sdl->GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    sdl->GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    sdl->GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    sdl->GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // No alpha in the window: an alpha visual lets a compositor show the desktop through it.
    sdl->GL_SetAttribute(SDL_GL_ALPHA_SIZE, offscreen ? 8 : 0);
    sdl->GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    sdl->GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    sdl->GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (offscreen) {
        flags |= SDL_WINDOW_HIDDEN;
    } else {
        flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    }
    SDL_Window* win = sdl->CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!win) {
        ELOGE(kTag, "no window (%s driver): %s", sdl->GetCurrentVideoDriver(), sdl->GetError());
        close();
        return false;
    }
    window_ = win;
    SDL_GLContext ctx = sdl->GL_CreateContext(win);
    if (!ctx) {
        ELOGE(kTag, "no OpenGL ES 2 context: %s", sdl->GetError());
        close();
        return false;
    }
    context_ = ctx;
    offscreen_ = offscreen;
    sdl->GL_MakeCurrent(win, ctx);
    if (!offscreen && sdl->GL_SetSwapInterval(1) != 0) ELOGW(kTag, "no vsync: %s", sdl->GetError());
    if (!renderer_.init()) {
        close();
        return false;
    }
    Size px = drawableSize();
    renderer_.setViewport(static_cast<int>(px.width), static_cast<int>(px.height));
    return true;
}

Size GlContext::drawableSize() const {
    if (!window_) return {};
    int w = 0, h = 0;
    openedSdl()->GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Size GlContext::windowSize() const {
    if (!window_) return {};
    int w = 0, h = 0;
    openedSdl()->GetWindowSize(static_cast<SDL_Window*>(window_), &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void GlContext::swapBuffers() {
    if (window_) openedSdl()->GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

void GlContext::close() {
    if (!context_ && !window_ && !sdlVideoOwned_) return;
    const SdlLibrary* sdl = openedSdl();
    if (context_) {
        renderer_.shutdown();
        sdl->GL_DeleteContext(static_cast<SDL_GLContext>(context_));
        context_ = nullptr;
    }
    if (window_) {
        sdl->DestroyWindow(static_cast<SDL_Window*>(window_));
        window_ = nullptr;
    }
    if (sdlVideoOwned_) {
        sdl->QuitSubSystem(SDL_INIT_VIDEO);
        sdlVideoOwned_ = false;
    }
    offscreen_ = false;
}

}  // namespace engine
