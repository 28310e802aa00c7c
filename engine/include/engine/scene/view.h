#pragma once
// The drawing surface the platform owns: its size in pixels and the renderer that draws into it.
// The platform sets it up; the application attaches it to the Director when it launches, and
// from then on the Director lays out and draws for it.

#include "engine/base/geometry.h"
#include "engine/render/draw_list.h"

namespace engine {

class View {
public:
    // The platform's one surface.
    static View& shared();

    void setFrameSize(Size pixels) { frameSize_ = pixels; }
    Size getFrameSize() const { return frameSize_; }
    // The renderer of the surface; nullptr where nothing is drawn (tests, scripted runs).
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }

private:
    Size frameSize_{640, 960};
    Renderer* renderer_ = nullptr;
};

}  // namespace engine
