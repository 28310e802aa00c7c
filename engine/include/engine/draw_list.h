#pragma once
// What a frame draws, as the scene tree hands it to the renderer: textured or coloured quads in
// draw order, with their blend mode, and stencil operations for clipping.

#include <cstdint>
#include <vector>

#include "engine/geometry.h"

namespace engine {

class Texture;

enum class BlendMode : uint8_t { Alpha, Additive };

struct Vertex {
    float x, y;   // world design points
    float u, v;   // texture coordinates 0..1
    Color4B color;
};

// Corners in the order bottom-left, bottom-right, top-left, top-right.
struct Quad {
    Vertex v[4];
};

class DrawList {
public:
    // Adds one quad; texture nullptr draws the colour alone.
    void addQuad(Texture* texture, BlendMode blend, const Quad& q);
    void clear() { quads_.clear(); }
    size_t quadCount() const { return quads_.size(); }

    struct Item {
        Texture* texture;
        BlendMode blend;
        Quad quad;
    };
    const std::vector<Item>& items() const { return quads_; }

private:
    std::vector<Item> quads_;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void render(const DrawList& list) = 0;
};

}  // namespace engine
