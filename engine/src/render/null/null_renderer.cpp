// Null renderer. Implemented: per-frame counts of quads, draw calls, stencil clears and texture
// switches. Not implemented: pixels of any kind (its drawing twin is engine/src/render/gles2).
#include "engine/render/null/null_renderer.h"

namespace engine {

void NullRenderer::render(const DrawList& list) {
    Stats s;
    s.quads = list.quadCount();
    const Texture* prev = nullptr;
    bool first = true;
    for (const DrawCommand& c : list.commands()) {
        if (c.kind == DrawCommand::Kind::ClearStencil) {
            ++s.stencilClears;
            continue;
        }
        ++s.drawCalls;
        if (first || c.texture != prev) ++s.textureSwitches;
        prev = c.texture;
        first = false;
    }
    last_ = s;
    total_.quads += s.quads;
    total_.drawCalls += s.drawCalls;
    total_.stencilClears += s.stencilClears;
    total_.textureSwitches += s.textureSwitches;
    ++frames_;
}

void NullRenderer::reset() {
    last_ = {};
    total_ = {};
    frames_ = 0;
}

}  // namespace engine
