#pragma once
// The one OpenGL ES 2 context of the process, made through SDL: either the desktop window's or a
// window-less one (SDL's offscreen driver) for screenshots and pixel tests without any display.
// Both come with an 8-bit stencil and a Gles2Renderer that draws into them. SDL is opened by the
// first context made, so a process that never draws does not load it.

#include <string>

#include "engine/base/geometry.h"
#include "engine/render/gles2/gles2_renderer.h"

namespace engine {

class GlContext {
public:
    static GlContext& getInstance();

    // A resizable window of w x h (window units) titled `title`, with vsync; false (one log
    // line) when SDL, EGL or GLES2 cannot provide it.
    bool openWindow(const std::string& title, int w, int h);
    // A context without a display. Uses SDL's offscreen video driver unless SDL_VIDEODRIVER names
    // another one. Does nothing when a context is open already.
    bool openOffscreen();
    bool isOpen() const { return context_ != nullptr; }
    bool hasVisibleWindow() const { return isOpen() && !offscreen_; }
    // SDL_Window* of the window (void* keeps SDL out of this header).
    void* sdlWindow() const { return window_; }
    // Size of the window's framebuffer in pixels.
    Size drawableSize() const;
    // Window size in window units (mouse coordinates).
    Size windowSize() const;
    Gles2Renderer& renderer() { return renderer_; }
    void swapBuffers();
    void close();

private:
    GlContext() = default;
    bool open(const std::string& title, int w, int h, bool offscreen);

    void* window_ = nullptr;
    void* context_ = nullptr;
    bool offscreen_ = false;
    bool sdlVideoOwned_ = false;
    Gles2Renderer renderer_;
};

}  // namespace engine
