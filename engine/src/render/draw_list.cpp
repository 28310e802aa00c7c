#include "engine/render/draw_list.h"

#include <algorithm>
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
    assert((!batchOpen_ || commands_.back().stencil == stencil_) &&
           "stencil changed inside a batch");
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

void DrawList::mergeBatches() {
    if (drawCalls_ < 2) return;
    // How far back a batch may move, in batches: enough for the floating scores and particles
    // of a busy frame, and a bound on the work.
    constexpr size_t kLookBack = 64;
    // Boxes closer than this (design points) may share a pixel at their edges.
    constexpr float kMargin = 0.5f;
    auto overlaps = [](const Box& a, const Box& b) {
        return a.x0 < b.x1 + kMargin && b.x0 < a.x1 + kMargin && a.y0 < b.y1 + kMargin &&
               b.y0 < a.y1 + kMargin;
    };
    auto join = [](Box& a, const Box& b) {
        a = {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
             std::max(a.y1, b.y1)};
    };
    boxes_.resize(quads_.size());
    for (size_t i = 0; i < quads_.size(); ++i) {
        const Vertex* v = quads_[i].v;
        Box b{v[0].x, v[0].y, v[0].x, v[0].y};
        for (int k = 1; k < 4; ++k) join(b, {v[k].x, v[k].y, v[k].x, v[k].y});
        boxes_[i] = b;
    }
    // Whether any quad of command c touches any quad of group g.
    auto touches = [&](const DrawCommand& c, const Box& cb, size_t g) {
        if (!overlaps(cb, groups_[g].bounds)) return false;
        for (uint32_t ci : groupCommands_[g]) {
            const DrawCommand& o = commands_[ci];
            for (uint32_t q = o.firstQuad; q < o.firstQuad + o.quadCount; ++q) {
                if (!overlaps(boxes_[q], cb)) continue;
                for (uint32_t p = c.firstQuad; p < c.firstQuad + c.quadCount; ++p)
                    if (overlaps(boxes_[p], boxes_[q])) return true;
            }
        }
        return false;
    };

    groups_.clear();
    bool merged = false;
    for (uint32_t i = 0; i < commands_.size(); ++i) {
        const DrawCommand& c = commands_[i];
        Box cb{0, 0, 0, 0};
        size_t target = groups_.size();
        if (c.kind == DrawCommand::Kind::Quads) {
            cb = boxes_[c.firstQuad];
            for (uint32_t q = c.firstQuad + 1; q < c.firstQuad + c.quadCount; ++q)
                join(cb, boxes_[q]);
            for (size_t g = groups_.size(); g-- > 0 && groups_.size() - g <= kLookBack;) {
                const DrawCommand& k = commands_[groups_[g].key];
                if (k.kind != DrawCommand::Kind::Quads) break;
                if (k.texture == c.texture && k.blend == c.blend && k.stencil == c.stencil) {
                    target = g;
                    break;
                }
                // Additive quads add light: their order does not change the sum.
                bool commute = k.blend == BlendMode::Additive && c.blend == BlendMode::Additive &&
                               k.stencil == c.stencil;
                if (!commute && touches(c, cb, g)) break;
            }
        }
        if (target < groups_.size()) {
            groupCommands_[target].push_back(i);
            join(groups_[target].bounds, cb);
            merged = true;
            continue;
        }
        if (groupCommands_.size() == groups_.size()) groupCommands_.emplace_back();
        groupCommands_[groups_.size()].assign(1, i);
        groups_.push_back({i, cb});
    }
    if (!merged) return;

    mergedQuads_.clear();
    mergedCommands_.clear();
    drawCalls_ = 0;
    for (size_t g = 0; g < groups_.size(); ++g) {
        DrawCommand n = commands_[groups_[g].key];
        if (n.kind == DrawCommand::Kind::Quads) {
            n.firstQuad = static_cast<uint32_t>(mergedQuads_.size());
            n.quadCount = 0;
            for (uint32_t ci : groupCommands_[g]) {
                const DrawCommand& o = commands_[ci];
                mergedQuads_.insert(mergedQuads_.end(), quads_.begin() + o.firstQuad,
                                    quads_.begin() + o.firstQuad + o.quadCount);
                n.quadCount += o.quadCount;
            }
            ++drawCalls_;
        }
        mergedCommands_.push_back(n);
    }
    quads_.swap(mergedQuads_);
    commands_.swap(mergedCommands_);
    batchOpen_ = false;
}

const std::vector<DrawList::Item>& DrawList::items() const {
    items_.clear();
    items_.reserve(quads_.size());
    for (const DrawCommand& c : commands_) {
        if (c.kind != DrawCommand::Kind::Quads) continue;
        for (uint32_t i = 0; i < c.quadCount; ++i)
            items_.push_back({c.texture, c.blend, quads_[c.firstQuad + i]});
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
