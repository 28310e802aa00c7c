#pragma once
// The desktop backend: a portrait window on SDL2 with a GLES2 context, the mouse as one touch,
// Escape as the back key, SDL text input for text-entry boxes, and real frame times fed to the
// Director. The window's height follows resizing; the design is always 320 points wide.

#include <functional>
#include <string>

namespace engine {

struct DesktopOptions {
    std::string title = "Brisk";
    // Window size in window units; 0 fits a 9:16 window into about 85% of the display's height.
    int width = 0, height = 0;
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

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace engine
