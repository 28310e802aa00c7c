#pragma once
// The browser backend: a canvas with a WebGL (OpenGL ES 2) context drawn by the GLES2 renderer,
// the mouse as touch 0 and the touch screen's fingers as touches, Escape as the back key, keys
// to text-entry boxes, and frames driven by the browser (requestAnimationFrame) with real frame
// times fed to the Director. The canvas's drawing buffer follows its size on the page times the
// device pixel ratio, capped in pixels a design point; the design is always 320 points wide.

#include <functional>
#include <string>

namespace engine {

struct WebOptions {
    // CSS selector of the canvas.
    std::string canvas = "#canvas";
    // Longer frames (a background tab, a stall) are clamped so animations do not jump.
    float maxFrameTime = 1.0f / 15.0f;
    // The drawing buffer never has more pixels per design point than this, however high the
    // device pixel ratio: three quarters of the pictures' own 2, which looks as sharp on a phone
    // and keeps a cascade at 30 frames a second or more on a software rasteriser.
    double maxPixelsPerPoint = 1.5;
    // Game time per real time: 1 for players; tests speed animations up with more.
    float timeScale = 1.0f;
};

class WebApp {
public:
    WebApp();
    ~WebApp();
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    // Creates the WebGL context and attaches the renderer to the Director; false (logged) when
    // the page gives no WebGL with a stencil buffer.
    bool open(const WebOptions& options = {});
    // Hands the frames to the browser and returns at once; the page keeps running after main()
    // returns. `afterFrame` (optional) runs after each frame is drawn.
    void run(std::function<void()> afterFrame = nullptr);
    // One frame of dt seconds (what run() does per animation frame).
    void frame(float dt);
    void close();

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace engine
