// Joining batches of one texture across the batches drawn between them: only when no quad in
// between overlaps (additive quads excepted among themselves), never across a stencil clear, and
// the same quads come out, each batch's in its own order.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/texture.h"

namespace {

using engine::BlendMode;
using engine::DrawList;
using engine::Quad;
using engine::Texture;

// A quad covering [x, x + w] x [y, y + w]; its colour's red channel tags it.
Quad box(float x, float y, float w, uint8_t tag) {
    Quad q{};
    const float xs[4] = {x, x + w, x, x + w}, ys[4] = {y, y, y + w, y + w};
    for (int i = 0; i < 4; ++i) {
        q.v[i].x = xs[i];
        q.v[i].y = ys[i];
        q.v[i].color = {tag, 0, 0, 255};
    }
    return q;
}

struct Drawn {
    Texture* texture;
    uint8_t tag;
    bool operator==(const Drawn&) const = default;
};

std::vector<Drawn> drawn(const DrawList& list) {
    std::vector<Drawn> out;
    for (const auto& item : list.items()) out.push_back({item.texture, item.quad.v[0].color.r});
    return out;
}

class DrawListMerge : public ::testing::Test {
protected:
    engine::RefPtr<Texture> a = Texture::createWithPixels(1, 1, {255, 255, 255, 255});
    engine::RefPtr<Texture> b = Texture::createWithPixels(1, 1, {255, 255, 255, 255});
    DrawList list;
};

TEST_F(DrawListMerge, ApartJoinOverlappingKeepTheirOrder) {
    // a a | b | a: the last a is far from b and joins the first batch.
    list.addQuad(a.get(), BlendMode::Alpha, box(0, 0, 10, 1));
    list.addQuad(a.get(), BlendMode::Alpha, box(20, 0, 10, 2));
    list.addQuad(b.get(), BlendMode::Alpha, box(0, 50, 10, 3));
    list.addQuad(a.get(), BlendMode::Alpha, box(100, 0, 10, 4));
    // b joins the other b; the a on top of it must stay after it.
    list.addQuad(b.get(), BlendMode::Alpha, box(200, 0, 10, 5));
    list.addQuad(a.get(), BlendMode::Alpha, box(205, 5, 10, 6));
    ASSERT_EQ(list.drawCallCount(), 5u);
    list.mergeBatches();
    EXPECT_EQ(list.drawCallCount(), 3u);
    std::vector<Drawn> want = {{a.get(), 1}, {a.get(), 2}, {a.get(), 4},
                               {b.get(), 3}, {b.get(), 5}, {a.get(), 6}};
    EXPECT_EQ(drawn(list), want);
    EXPECT_EQ(list.quadCount(), 6u);
}

TEST_F(DrawListMerge, AdditiveQuadsCommuteAlphaOnesDoNot) {
    for (uint8_t i = 0; i < 4; ++i)
        list.addQuad(i % 2 ? b.get() : a.get(), BlendMode::Additive,
                     box(0, 0, 10, i));  // all overlapping
    list.mergeBatches();
    EXPECT_EQ(list.drawCallCount(), 2u);
    EXPECT_EQ(drawn(list),
              (std::vector<Drawn>{{a.get(), 0}, {a.get(), 2}, {b.get(), 1}, {b.get(), 3}}));

    DrawList alpha;
    for (uint8_t i = 0; i < 4; ++i)
        alpha.addQuad(i % 2 ? b.get() : a.get(), BlendMode::Alpha, box(0, 0, 10, i));
    alpha.mergeBatches();
    EXPECT_EQ(alpha.drawCallCount(), 4u);
}

TEST_F(DrawListMerge, AStencilClearIsABarrier) {
    list.addQuad(a.get(), BlendMode::Alpha, box(0, 0, 10, 1));
    ASSERT_TRUE(list.beginMask());
    list.addQuad(b.get(), BlendMode::Alpha, box(100, 100, 10, 2));
    list.useMask(false);
    list.addQuad(b.get(), BlendMode::Alpha, box(100, 100, 10, 3));
    list.endMask();
    list.addQuad(a.get(), BlendMode::Alpha, box(300, 300, 10, 4));
    size_t calls = list.drawCallCount();
    list.mergeBatches();
    EXPECT_EQ(list.drawCallCount(), calls);
    EXPECT_EQ(drawn(list),
              (std::vector<Drawn>{{a.get(), 1}, {b.get(), 2}, {b.get(), 3}, {a.get(), 4}}));
}

}  // namespace
