#pragma once
// The Director runs one scene and owns the clocks and dispatchers every node uses. One frame:
// swap in a scene asked for since the last frame, drain the main-thread queue, run scheduled
// calls, step actions, draw.
//
// Display geometry uses the fixed-width policy: the design is 320 points wide and the visible
// height follows the screen's shape, ceil(frame height / (frame width / 320)).

#include <memory>

#include "engine/base/notification_center.h"
#include "engine/base/task_queue.h"
#include "engine/render/draw_list.h"
#include "engine/scene/action_manager.h"
#include "engine/scene/scene.h"
#include "engine/scene/scheduler.h"
#include "engine/scene/touch.h"
#include "engine/scene/view.h"

namespace engine {

class Director {
public:
    static Director& getInstance();

    void runWithScene(RefPtr<Scene> scene);
    // Takes effect at the start of the next frame, so a callback may replace its own scene.
    void replaceScene(RefPtr<Scene> scene);
    Scene* getRunningScene() const { return running_.get(); }
    Scene* getNextScene() const { return next_.get(); }

    // Frame size in pixels; recomputes the visible size.
    void setFrameSize(Size pixels);
    Size getFrameSize() const { return frameSize_; }
    void setDesignWidth(float width);
    float getDesignWidth() const { return designWidth_; }
    // The visible area in design points (320 wide).
    Size getVisibleSize() const { return visibleSize_; }
    Size getWinSize() const { return visibleSize_; }
    Vec2 getVisibleOrigin() const { return {}; }
    // Where the screen is covered on a phone (status bar or notch above, gesture bar below), in
    // design points; 0 where nothing covers it (desktop, browser). UI files keep bars clear of
    // them with the position words insetTop and insetBottom.
    // Each is kept within 0..kMaxSafeAreaInset.
    void setSafeAreaInsets(float top, float bottom);
    static constexpr float kMaxSafeAreaInset = 80;
    float getSafeAreaTop() const { return safeTop_; }
    float getSafeAreaBottom() const { return safeBottom_; }
    // Frame pixels per design point.
    float getFrameScale() const { return frameSize_.width / designWidth_; }
    // Texture pixels per design point of the pictures (2: authored at twice the design size).
    void setContentScaleFactor(float f) { contentScale_ = f; }
    float getContentScaleFactor() const { return contentScale_; }

    // Converts a point in frame pixels (y down, as windows report it) to design points (y up).
    Vec2 convertFrameToDesign(Vec2 pixel) const;

    Scheduler& getScheduler() { return scheduler_; }
    ActionManager& getActionManager() { return actions_; }
    TouchDispatcher& getTouchDispatcher() { return touches_; }
    KeypadDispatcher& getKeypadDispatcher() { return keypad_; }
    NotificationCenter& getNotificationCenter() { return notifications_; }
    TaskQueue& getTaskQueue() { return mainThreadQueue(); }

    // One frame of dt seconds.
    void mainLoop(float dt);
    // Draws the running scene into the list (used by mainLoop and screenshots).
    void buildDrawList(DrawList& list);
    void setRenderer(Renderer* r) { renderer_ = r; }
    // Attaches the platform's surface: its frame size, and its renderer when it has one. The
    // surface stays attached until reset(); getOpenGLView() tells whether one is.
    void setOpenGLView(View* view);
    View* getOpenGLView() const { return view_; }
    // After the platform lost its graphics context and made a new one: the renderer rebuilds its
    // shaders and uploads every texture again on its next frame.
    void restoreGraphics();
    Renderer* getRenderer() const { return renderer_; }

    double getTotalTime() const { return totalTime_; }
    unsigned long getFrameCount() const { return frames_; }
    float getLastDelta() const { return lastDelta_; }
    void setPaused(bool p) { paused_ = p; }
    bool isPaused() const { return paused_; }

    // Stops and restarts the frame steps (the application in the background): no scheduled call,
    // action or drawing runs while stopped; queued tasks still run.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    // Asks the backend to quit after this frame.
    void end() { ending_ = true; }
    bool isEnding() const { return ending_; }

    // Leaves the running scene and clears every scheduler, action, handler and queued task
    // (tests and shutdown); the surface is detached.
    void reset();

private:
    Director();
    void swapScene();

    RefPtr<Scene> running_, next_;
    Size frameSize_{640, 960};
    float designWidth_ = 320;
    Size visibleSize_{320, 480};
    float contentScale_ = 2;
    float safeTop_ = 0, safeBottom_ = 0;
    Scheduler scheduler_;
    ActionManager actions_;
    TouchDispatcher touches_;
    KeypadDispatcher keypad_;
    NotificationCenter notifications_;
    Renderer* renderer_ = nullptr;
    View* view_ = nullptr;
    DrawList frameList_;  // reused every frame: its storage stays, so drawing does not allocate
    double totalTime_ = 0;
    unsigned long frames_ = 0;
    float lastDelta_ = 0;
    bool paused_ = false;
    bool animating_ = true;
    bool ending_ = false;
};

}  // namespace engine
