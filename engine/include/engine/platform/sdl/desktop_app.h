#pragma once
// The desktop backend: a portrait window on SDL2 with a GLES2 context, the mouse as one touch and
// its wheel, Escape as the back key and the other keys as key events, SDL text input for
// text-entry boxes, and real frame times fed to the Director. The window can take any shape: the
// game takes the window's shape as it opens, within its own narrowest and widest, and keeps it
// through resizes and fullscreen, drawn in the largest centred area of that shape with bars
// around it (letterbox.h). F11 and Alt+Enter switch fullscreen. A window that loses the focus or is
// minimised sends the application to the background until it comes back.

#include <climits>
#include <functional>
#include <string>

#include "engine/platform/sdl/letterbox.h"

namespace engine {

// Where the window is on the desktop, to open it there again.
struct WindowPlace {
    // Window units; x and y kUnplaced when the desktop chooses.
    static constexpr int kUnplaced = INT_MIN;
    int x = kUnplaced, y = kUnplaced;
    int width = 0, height = 0;
    bool fullscreen = false;
};

struct DesktopOptions {
    std::string title = "Brisk";
    // Window size in window units; 0 fits a 9:16 window into about 85% of the display's height.
    int width = 0, height = 0;
    // Place on the desktop (ignored when it lies on no display) and fullscreen at start.
    int x = WindowPlace::kUnplaced, y = WindowPlace::kUnplaced;
    bool fullscreen = false;
    // The game's shapes, width / height: a window that opens wider gets bars left and right,
    // one that opens narrower above and below.
    float narrowestAspect = 9.0f / 19.5f, widestAspect = 2.0f / 3.0f;
    // Runs when the window loses the focus or is minimised, before the application goes to the
    // background; one more frame is drawn after it, so what it shows is on screen meanwhile.
    std::function<void()> beforeBackground;
    // Longer frames (a stall, a breakpoint) are clamped so animations do not jump.
    float maxFrameTime = 1.0f / 15.0f;
    // Runs once, after the first frame is on screen: work a player need not wait for to see the
    // window (the desktop opens its audio device here).
    std::function<void()> afterFirstFrame;
};

class DesktopApp {
public:
    DesktopApp();
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    // Opens the window and attaches the renderer to the Director; false (logged) on failure.
    bool open(const DesktopOptions& options = {});
    // Frames until the window is closed or Director::end() is called; returns the exit code.
    int run();
    // Handles pending window and input events; false once the app should quit.
    bool pumpEvents();
    // One frame of dt seconds: Director::mainLoop and the buffer swap.
    void frame(float dt);
    void close();

    void setFullscreen(bool on);
    bool isFullscreen() const;
    // The window's place when not fullscreen, and whether it is; still known after close().
    WindowPlace place() const;
    // The game's area in the window's drawable, y from the top.
    ViewportRect viewport() const;

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace engine
