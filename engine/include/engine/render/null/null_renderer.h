#pragma once
// The renderer that draws nothing: what tests and the headless lab attach when they need no
// pixels. It counts what a GPU renderer would have done with each list.

#include <cstddef>

#include "engine/render/draw_list.h"

namespace engine {

class NullRenderer : public Renderer {
public:
    struct Stats {
        size_t quads = 0;
        size_t drawCalls = 0;
        size_t stencilClears = 0;
        size_t textureSwitches = 0;  // draw calls whose texture differs from the previous one
    };

    void render(const DrawList& list) override;

    // The most recent frame, and the sums over all frames since reset().
    const Stats& lastFrame() const { return last_; }
    const Stats& total() const { return total_; }
    size_t frames() const { return frames_; }
    void reset();

private:
    Stats last_, total_;
    size_t frames_ = 0;
};

}  // namespace engine
