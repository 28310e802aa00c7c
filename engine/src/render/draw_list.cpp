#include "engine/render/draw_list.h"

#include <cassert>

namespace engine {

void DrawList::clear() {
    quads_.clear();
    commands_.clear();
    items_.clear();
    levels_.clear();
    stencil_ = {};
    drawingMask_ = false;
    batchOpen_ = false;
    drawCalls_ = 0;
}

StencilState DrawList::currentStencil() const {
    StencilState s;
    if (levels_.empty()) return s;
    size_t content = levels_.size();
    if (drawingMask_) {
        // Mask quads only mark their own bit; the content test of every level decides later.
        s.writeBit = levels_.back().bit;
        s.alphaThreshold = levels_.back().threshold;
        return s;
    }
    for (size_t i = 0; i < content; ++i) {
        s.testMask |= levels_[i].bit;
        if (!levels_[i].inverted) s.testRef |= levels_[i].bit;
    }
    return s;
}

void DrawList::openBatch(Texture* texture, BlendMode blend) {
    assert((!batchOpen_ || commands_.back().stencil == stencil_) && "stencil changed inside a batch");
    DrawCommand c;
    c.kind = DrawCommand::Kind::Quads;
    c.texture = texture;
    c.blend = blend;
    c.firstQuad = static_cast<uint32_t>(quads_.size() - 1);
    c.quadCount = 1;
    c.stencil = stencil_;
    commands_.push_back(c);
    batchOpen_ = true;
    ++drawCalls_;
}

void DrawList::pushClear(uint8_t bits) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::ClearStencil;
    c.clearBits = bits;
    commands_.push_back(c);
    batchOpen_ = false;
}

bool DrawList::beginMask(float alphaThreshold) {
    if (drawingMask_ || static_cast<int>(levels_.size()) >= kMaxStencilDepth) return false;
    uint8_t bit = static_cast<uint8_t>(1u << levels_.size());
    levels_.push_back({bit, false, alphaThreshold});
    drawingMask_ = true;
    stencil_ = currentStencil();
    // The bit may hold a mark from an earlier sibling clip at this depth.
    pushClear(bit);
    return true;
}

void DrawList::useMask(bool inverted) {
    assert(drawingMask_ && "useMask: no mask is being drawn (beginMask failed or was not called)");
    if (!drawingMask_) return;
    drawingMask_ = false;
    levels_.back().inverted = inverted;
    stencil_ = currentStencil();
    batchOpen_ = false;
}

void DrawList::endMask() {
    assert(!levels_.empty() && !drawingMask_ && "endMask: without beginMask/useMask");
    if (levels_.empty()) return;
    // The bit is left as it is: nothing tests it any more, and the next level at this depth
    // clears it when it begins.
    levels_.pop_back();
    drawingMask_ = false;
    stencil_ = currentStencil();
    // The open batch tested the closed level's bit; what follows cannot join it.
    batchOpen_ = false;
}

const std::vector<DrawList::Item>& DrawList::items() const {
    items_.clear();
    items_.reserve(quads_.size());
    for (const DrawCommand& c : commands_) {
        if (c.kind != DrawCommand::Kind::Quads) continue;
        for (uint32_t i = 0; i < c.quadCount; ++i) items_.push_back({c.texture, c.blend, quads_[c.firstQuad + i]});
    }
    return items_;
}

std::vector<uint32_t> DrawList::batchSizes() const {
    std::vector<uint32_t> out;
    for (const DrawCommand& c : commands_)
        if (c.kind == DrawCommand::Kind::Quads) out.push_back(c.quadCount);
    return out;
}

}  // namespace engine
