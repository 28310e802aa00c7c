#pragma once
// What a frame draws, as the scene tree hands it to the renderer: textured or coloured quads in
// draw order, with their blend mode, and stencil operations for clipping.
//
// Batching lives here and nowhere else: consecutive quads with the same texture, blend mode and
// stencil state join one Quads command, and every Quads command is one draw call. A renderer only
// replays the commands; it never regroups quads.
//
// Clipping uses one stencil bit per nesting level (at most kMaxStencilDepth levels). A level is
// opened with beginMask(), its mask drawn with ordinary addQuad() calls, switched to clipped
// content with useMask(), and closed with endMask().

#include <cstdint>
#include <vector>

#include "engine/base/geometry.h"

namespace engine {

class Texture;

enum class BlendMode : uint8_t {
    Alpha,     // straight alpha: SRC_ALPHA, ONE_MINUS_SRC_ALPHA
    Additive,  // SRC_ALPHA, ONE
};

struct Vertex {
    float x, y;  // world design points
    float u, v;  // texture coordinates 0..1, v = 0 at the top row of the picture
    Color4B color;
};

// Corners in the order bottom-left, bottom-right, top-left, top-right.
struct Quad {
    Vertex v[4];
};

// The stencil state a Quads command is drawn with. All zero: no stencil at all.
struct StencilState {
    uint8_t writeBit = 0;  // non-zero: mask quads; they set this bit where they cover, no colour
    uint8_t testMask = 0;  // content quads: bits that must equal testRef for a pixel to be drawn
    uint8_t testRef = 0;
    float alphaThreshold =
        1;  // mask quads: texels with alpha <= threshold leave no mark (1: whole quad)
    bool operator==(const StencilState&) const = default;
};

struct DrawCommand {
    enum class Kind : uint8_t {
        Quads,         // one draw call: quads [firstQuad, firstQuad + quadCount)
        ClearStencil,  // sets `clearBits` of the stencil buffer to zero everywhere
    };
    Kind kind = Kind::Quads;
    BlendMode blend = BlendMode::Alpha;
    uint8_t clearBits = 0;
    Texture* texture = nullptr;  // nullptr: the vertex colour alone
    uint32_t firstQuad = 0;
    uint32_t quadCount = 0;
    StencilState stencil;
};

class DrawList {
public:
    static constexpr int kMaxStencilDepth = 8;

    // Adds one quad; texture nullptr draws the colour alone.
    void addQuad(Texture* texture, BlendMode blend, const Quad& q) {
        quads_.push_back(q);  // push_back copes with q being one of our own quads
        joinBatch(texture, blend);
    }
    // Adds one quad and returns it for the caller to fill in place. The nodes that draw every
    // frame use this: a quad built on the stack and then copied in costs a store-forwarding stall
    // per vertex. Inline, since most quads only extend the open batch.
    Quad* addQuad(Texture* texture, BlendMode blend) {
        Quad* q = &quads_.emplace_back();
        joinBatch(texture, blend);
        return q;
    }
    // Empties the list and keeps its storage, so a list reused every frame stops allocating.
    void clear();
    // Once the list is complete: moves each batch back to join an earlier one of the same
    // texture, blend and stencil state when nothing drawn between them overlaps it, so the
    // pieces of one sheet, interleaved with other pictures, cost one draw call. The picture is
    // the same, since only quads that share no pixel change their order (or additive quads,
    // whose sum has no order). A stencil clear is a barrier. The Director calls it on every
    // frame it builds.
    void mergeBatches();
    // Design points across the target's width, set by the Director that fills the list, so a
    // renderer maps points to pixels without asking the scene layer.
    void setDesignWidth(float points) { designWidth_ = points; }
    float designWidth() const { return designWidth_; }

    // Opens a clipping level: quads added until useMask() form its mask. A texel counts for the
    // mask when its alpha (texture alpha x vertex alpha) is above alphaThreshold; 1 or more makes
    // every covered pixel count. False (and nothing changes) when the levels are exhausted or a
    // mask is being drawn already; the caller then draws its content unclipped and must not call
    // useMask/endMask.
    bool beginMask(float alphaThreshold = 1);
    // Quads added from now on are drawn inside the mask, or outside it when inverted.
    void useMask(bool inverted);
    // Closes the innermost level; drawing returns to the enclosing level's clip.
    void endMask();
    int stencilDepth() const { return static_cast<int>(levels_.size()); }
    bool isDrawingMask() const { return drawingMask_; }

    const std::vector<Quad>& quads() const { return quads_; }
    const std::vector<DrawCommand>& commands() const { return commands_; }
    size_t quadCount() const { return quads_.size(); }
    // Quads commands: what a GPU renderer issues as draw calls.
    size_t drawCallCount() const { return drawCalls_; }
    // Number of quads per draw call, in order (tests and statistics).
    std::vector<uint32_t> batchSizes() const;

    // One entry per quad with its texture and blend mode, in draw order (tests). Built on demand;
    // valid until the list changes.
    struct Item {
        Texture* texture;
        BlendMode blend;
        Quad quad;
    };
    const std::vector<Item>& items() const;

private:
    struct Level {
        uint8_t bit;
        bool inverted;
        float threshold;
    };
    StencilState currentStencil() const;
    // Puts the quad just added into the open batch, or opens a new one.
    void joinBatch(Texture* texture, BlendMode blend) {
        // The stencil state changes only by beginMask/useMask/endMask, and they close the batch.
        if (batchOpen_ && commands_.back().texture == texture && commands_.back().blend == blend) {
            ++commands_.back().quadCount;
        } else {
            openBatch(texture, blend);
        }
    }
    void openBatch(Texture* texture, BlendMode blend);
    void pushClear(uint8_t bits);

    std::vector<Quad> quads_;
    std::vector<DrawCommand> commands_;
    // mergeBatches' scratch space, kept so that merging every frame does not allocate.
    struct Box {
        float x0, y0, x1, y1;
    };
    struct Group {
        uint32_t key;  // its first command: texture, blend and stencil state
        Box bounds;
    };
    std::vector<Box> boxes_;
    std::vector<Group> groups_;
    std::vector<std::vector<uint32_t>> groupCommands_;  // per group, its commands in order
    std::vector<Quad> mergedQuads_;
    std::vector<DrawCommand> mergedCommands_;
    std::vector<Level> levels_;
    StencilState stencil_;  // currentStencil(), kept up to date by the mask calls
    bool drawingMask_ = false;
    bool batchOpen_ = false;  // the last command may take more quads
    size_t drawCalls_ = 0;
    float designWidth_ = 320;  // the Director's default
    mutable std::vector<Item> items_;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    // Clears the target and draws the list.
    virtual void render(const DrawList& list) = 0;
    // The graphics context was lost and made again: forget every handle of the old one, rebuild
    // shaders and cached state, upload textures again on the next render.
    virtual void restoreGraphics() {}
};

}  // namespace engine
