// Headless backend. Implemented: virtual clock, scripted touches and keys, frame size.
// Not implemented: drawing (attach an offscreen renderer for pixels), audio (the null backend).
#include "engine/platform/headless/headless_driver.h"

#include <cmath>

namespace engine {

HeadlessDriver::HeadlessDriver(Size framePixels) {
    Director::getInstance().setFrameSize(framePixels);
    // The task queue is tied to the constructing thread, so build the driver on the thread that
    // will call step.
    Director::getInstance().getTaskQueue().bindToCurrentThread();
}

void HeadlessDriver::step() {
    Director::getInstance().mainLoop(kStep);
    ++frames_;
}

// A partial step rounds up to a whole frame: with 1/60 s steps, 0.21 s is 12.6 and runs 13. Zero
// or negative time runs none.
void HeadlessDriver::advance(double seconds) {
    // Rounding guards against 0.2 s becoming 11.9999 frames.
    long n = std::lround(std::ceil(seconds / kStep - 1e-6));
    for (long i = 0; i < n; ++i) step();
}

bool HeadlessDriver::runUntil(const std::function<bool()>& pred, double limitSeconds) {
    double end = now() + limitSeconds;
    // The condition is tested before the limit, so one that already holds needs no frame, and one
    // met by the last frame still succeeds.
    while (!pred()) {
        if (now() >= end - 1e-9) return false;
        step();
    }
    return true;
}

void HeadlessDriver::touchDown(Vec2 p, int id) {
    Director::getInstance().getTouchDispatcher().touchesBegan({{id, p}});
}
void HeadlessDriver::touchMove(Vec2 p, int id) {
    Director::getInstance().getTouchDispatcher().touchesMoved({{id, p}});
}
void HeadlessDriver::touchUp(Vec2 p, int id) {
    Director::getInstance().getTouchDispatcher().touchesEnded({{id, p}});
}
void HeadlessDriver::touchCancel(Vec2 p, int id) {
    Director::getInstance().getTouchDispatcher().touchesCancelled({{id, p}});
}

void HeadlessDriver::tap(Vec2 p, int id) {
    touchDown(p, id);
    // One frame runs between press and release, but none after the release.
    step();
    touchUp(p, id);
}

void HeadlessDriver::drag(Vec2 from, Vec2 to, int steps, int id) {
    if (steps < 1) steps = 1;
    touchDown(from, id);
    for (int i = 1; i <= steps; ++i) {
        // Each move follows a frame: 0 to 100 in 4 steps visits 25, 50, 75 and 100, so the release
        // happens where the last move ended.
        step();
        touchMove(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)), id);
    }
    touchUp(to, id);
}

void HeadlessDriver::pressBack() {
    Director::getInstance().getKeypadDispatcher().dispatchBack();
}

}  // namespace engine
