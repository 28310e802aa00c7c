// Offscreen pictures of the running scene through the GLES2 renderer and a render target.
#include "engine/platform/sdl/screenshot.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/platform/sdl/gl_context.h"
#include "engine/render/draw_list.h"
#include "engine/scene/director.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
// Static, so another library's copy of the writer cannot clash with ours.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {
namespace {
constexpr const char* kTag = "screenshot";
}

// Draws the scene by lending the director and the shared renderer the picture's size for one pass,
// then putting back the old frame size, viewport and origin. Each early return gives an empty
// vector and comes before any of these is changed, so a new exit further down must restore them
// first.
std::vector<uint8_t> renderSceneToPixels(Size framePixels) {
    int w = static_cast<int>(std::lround(framePixels.width)),
        h = static_cast<int>(std::lround(framePixels.height));
    if (w <= 0 || h <= 0) {
        ELOGE(kTag, "bad size %dx%d", w, h);
        return {};
    }
    GlContext& gl = GlContext::getInstance();
    if (!gl.openOffscreen()) return {};
    Gles2Renderer& r = gl.renderer();
    Gles2RenderTarget target;
    if (!target.create(w, h)) return {};

    Director& d = Director::getInstance();
    Size savedFrame = d.getFrameSize();
    int savedW = r.viewportWidth(), savedH = r.viewportHeight();
    // Set before the draw list is built, so that the list is made for the picture's size and not
    // the window's.
    d.setFrameSize({static_cast<float>(w), static_cast<float>(h)});
    DrawList list;
    d.buildDrawList(list);
    target.bind();
    const int savedX = r.viewportOriginX(), savedY = r.viewportOriginY();
    r.setViewport(w, h);
    r.setViewportOrigin(0, 0);
    r.render(list);
    // Read while the target is still bound, before unbind.
    std::vector<uint8_t> pixels = target.readPixels();
    Gles2RenderTarget::unbind();
    r.setViewport(savedW, savedH);
    r.setViewportOrigin(savedX, savedY);
    d.setFrameSize(savedFrame);
    return pixels;
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    // The cast comes first so that the whole product is computed in size_t; in int, a large
    // picture could overflow. A 2 x 3 picture needs exactly 2 * 3 * 4 = 24 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        ELOGE(kTag, "%s: no picture to write", path.c_str());
        return false;
    }
    // Rows are packed without padding, so the stride is width * 4 bytes.
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        ELOGE(kTag, "%s: cannot write", path.c_str());
        return false;
    }
    return true;
}

bool takeScreenshot(const std::string& path, Size framePixels) {
    std::vector<uint8_t> px = renderSceneToPixels(framePixels);
    if (px.empty()) return false;
    // Rounded just as renderSceneToPixels rounds: 99.6 becomes 100 in both. A different rounding
    // here would make writePng refuse the buffer for its size.
    int w = static_cast<int>(std::lround(framePixels.width)),
        h = static_cast<int>(std::lround(framePixels.height));
    // The frame is opaque; alpha left by blending says nothing about the picture.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return writePng(path, w, h, px);
}

}  // namespace engine
