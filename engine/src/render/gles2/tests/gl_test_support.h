#pragma once
// Pixel tests: a clean Director on a 640 x 960 frame (design 320 x 480, two pixels a point) and
// the running scene rendered through the offscreen GLES2 context.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/platform/headless/headless_driver.h"
#include "engine/platform/sdl/screenshot.h"
#include "engine/render/texture.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"

namespace engine::testing {

// No display and no sound device on the test machines.
inline const bool kOffscreenEnv = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return true;
}();

struct Rgba {
    int r, g, b, a;
};

// A texture of one colour, two pixels a point.
inline RefPtr<Texture> solid(int w, int h, Rgba c) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = static_cast<uint8_t>(c.r);
        px[i + 1] = static_cast<uint8_t>(c.g);
        px[i + 2] = static_cast<uint8_t>(c.b);
        px[i + 3] = static_cast<uint8_t>(c.a);
    }
    return Texture::createWithPixels(w, h, std::move(px));
}

class PixelTest : public ::testing::Test {
protected:
    static constexpr int kW = 640, kH = 960;

    void SetUp() override {
        Director::getInstance().reset();
        driver = std::make_unique<HeadlessDriver>(Size{kW, kH});
        scene = Scene::create();
        Director::getInstance().runWithScene(scene);
    }
    void TearDown() override {
        scene.reset();
        Director::getInstance().reset();
    }
    // Renders the scene; false when no GL context could be made.
    bool render() {
        pixels = renderSceneToPixels({kW, kH});
        return !pixels.empty();
    }
    // Pixel at (x, y) of the frame, y counted from the bottom like design points.
    Rgba at(int x, int yFromBottom) const {
        int row = kH - 1 - yFromBottom;
        const uint8_t* p = &pixels[(static_cast<size_t>(row) * kW + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // The pixel under a design point.
    Rgba atPoint(float x, float y) const {
        return at(static_cast<int>(x * 2), static_cast<int>(y * 2));
    }

    static RefPtr<Texture> solid(int w, int h, Rgba c) { return ::engine::testing::solid(w, h, c); }

    std::unique_ptr<HeadlessDriver> driver;
    RefPtr<Scene> scene;
    std::vector<uint8_t> pixels;
};

inline bool near(Rgba a, Rgba b, int tol = 3) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// Colour channels within 3 of each other (blending rounds differently on different GPUs).
inline bool pixelNear(Rgba a, Rgba b) {
    constexpr int tol = 3;
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

inline std::ostream& operator<<(std::ostream& os, Rgba c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

}  // namespace engine::testing

#define ASSERT_RENDERS() ASSERT_TRUE(render()) << "no offscreen GL context"
#define EXPECT_PIXEL(actual, expected) EXPECT_PRED2(::engine::testing::pixelNear, actual, expected)
