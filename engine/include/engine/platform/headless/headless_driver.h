#pragma once
// The headless backend: no window, a virtual clock that advances in fixed steps of 1/60 s, and
// scripted touches and keys in design points. The same seed and the same script give the same
// run every time.

#include <functional>

#include "engine/scene/director.h"

namespace engine {

class HeadlessDriver {
public:
    static constexpr float kStep = 1.0f / 60.0f;

    // Sets the frame size (pixels) the Director lays out for.
    explicit HeadlessDriver(Size framePixels = {640, 960});

    // One frame of kStep seconds.
    void step();
    // Whole frames until at least `seconds` of virtual time have passed.
    void advance(double seconds);
    // Steps until pred() holds; false when `limitSeconds` of virtual time passed first.
    bool runUntil(const std::function<bool()>& pred, double limitSeconds);
    double now() const { return static_cast<double>(frames_) * kStep; }

    // Touches in design points (y up). Each is dispatched at once, between frames.
    void touchDown(Vec2 p, int id = 0);
    void touchMove(Vec2 p, int id = 0);
    void touchUp(Vec2 p, int id = 0);
    void touchCancel(Vec2 p, int id = 0);
    // Down, one frame, up.
    void tap(Vec2 p, int id = 0);
    // Down at `from`, moves in `steps` frames to `to`, up.
    void drag(Vec2 from, Vec2 to, int steps = 4, int id = 0);
    void pressBack();

private:
    unsigned long frames_ = 0;
};

}  // namespace engine
