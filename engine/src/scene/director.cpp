#include "engine/scene/director.h"

#include <algorithm>
#include <cmath>

#include <cmath>

#include "engine/render/texture.h"

namespace engine {

Director& Director::getInstance() {
    // Never destroyed: nodes that outlive static destruction still reach a live Director.
    static Director* instance = new Director();
    return *instance;
}

Director::Director() {
    // The first getInstance() call must therefore come from the main thread.
    mainThreadQueue().bindToCurrentThread();
    setFrameSize(frameSize_);
}

void Director::runWithScene(RefPtr<Scene> scene) {
    if (running_) {
        replaceScene(std::move(scene));
        return;
    }
    running_ = std::move(scene);
    if (running_) {
        running_->onEnter();
        running_->onEnterTransitionDidFinish();
    }
}

void Director::replaceScene(RefPtr<Scene> scene) {
    next_ = std::move(scene);
}

void Director::swapScene() {
    if (!next_) return;
    // Held until the new scene has entered, so textures used by both keep a second reference.
    RefPtr<Scene> old = std::move(running_);
    running_ = std::move(next_);
    next_.reset();
    if (old) {
        old->onExit();
        old->cleanup();
    }
    if (running_) {
        running_->onEnter();
        running_->onEnterTransitionDidFinish();
    }
    if (old) {
        old.reset();
        // Has to follow the reset, which lets go of the old scene's textures.
        TextureCache::getInstance().releaseUnusedUploads();
    }
}

void Director::setFrameSize(Size pixels) {
    if (pixels.width <= 0 || pixels.height <= 0) return;
    frameSize_ = pixels;
    // A 640 by 1136 frame with a design width of 320 has scale 2 and a visible height of 568.
    float scale = frameSize_.width / designWidth_;
    // The small epsilon keeps an exact ratio from rounding up to the next point.
    visibleSize_ = Size(designWidth_, std::ceil(frameSize_.height / scale - 1e-4f));
}

void Director::setDesignWidth(float width) {
    if (width <= 0) return;
    designWidth_ = width;
    setFrameSize(frameSize_);
}

void Director::setSafeAreaInsets(float top, float bottom) {
    // Never more than a bar's height or so each: a host reporting nonsense keeps a usable screen.
    auto clampInset = [](float v) {
        return std::isfinite(v) ? std::clamp(v, 0.0f, kMaxSafeAreaInset) : 0.0f;
    };
    safeTop_ = clampInset(top);
    safeBottom_ = clampInset(bottom);
}

Vec2 Director::convertFrameToDesign(Vec2 pixel) const {
    float scale = getFrameScale();
    // Flips y: frame pixels count down from the top, design points up from the bottom.
    return {pixel.x / scale, visibleSize_.height - pixel.y / scale};
}

void Director::mainLoop(float dt) {
    // In the background nothing runs, not even queued tasks: they wait for the foreground.
    if (!animating_) return;
    swapScene();
    mainThreadQueue().drain();
    lastDelta_ = dt;
    if (!paused_) {
        scheduler_.update(dt);
        // Scaled here for the actions, while totalTime_ below adds the unscaled dt.
        actions_.update(dt * scheduler_.getTimeScale());
        totalTime_ += dt;
    }
    ++frames_;
    // Drawing goes on while paused.
    if (renderer_) {
        frameList_.clear();
        buildDrawList(frameList_);
        renderer_->render(frameList_);
    }
}

void Director::buildDrawList(DrawList& list) {
    list.setDesignWidth(designWidth_);
    if (running_) running_->visit(list, AffineTransform::identity(), 255);
    list.mergeBatches();
}

// Null drops the view but keeps the last frame size and renderer.
void Director::setOpenGLView(View* view) {
    view_ = view;
    if (!view) return;
    setFrameSize(view->getFrameSize());
    if (view->getRenderer()) renderer_ = view->getRenderer();
}

void Director::restoreGraphics() {
    if (renderer_) renderer_->restoreGraphics();
}

void Director::reset() {
    RefPtr<Scene> old = std::move(running_);
    running_.reset();
    next_.reset();
    if (old) {
        // The scene leaves before the managers and dispatchers it may use are emptied.
        old->onExit();
        old->cleanup();
    }
    old.reset();
    actions_.clear();
    scheduler_.clear();
    frameList_.clear();
    touches_.removeAllDelegates();
    keypad_.removeAllDelegates();
    mainThreadQueue().drain();
    paused_ = false;
    animating_ = true;
    ending_ = false;
    view_ = nullptr;
    totalTime_ = 0;
    frames_ = 0;
}

}  // namespace engine
