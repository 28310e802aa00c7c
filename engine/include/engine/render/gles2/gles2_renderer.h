#pragma once
// The OpenGL ES 2 renderer: replays a DrawList in the GL context current on the calling thread.
// The same code serves the desktop (EGL through SDL), WebGL and Android: GLES2 calls only, no
// vertex array objects, shaders in GLSL ES 1.00. Design points map to the target so that the
// design width spans the target's width; y points up.
//
// Textures upload on first use and again whenever their version changes; their GL names are
// freed when the Texture dies.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/draw_list.h"

namespace engine {

class Texture;

// Uploads pictures another decoder holds (the browser's), in place of decoding their bytes here.
// The renderer asks it about every picture still read from a file before decoding it; one that
// is not decoded yet is drawn blank and asked about again on the next frame.
class PictureUploader {
public:
    enum class Picture { DecodeHere, NotYet, Ready };
    virtual ~PictureUploader() = default;
    // Where `t`'s picture stands; asking may start its decoding.
    virtual Picture state(const Texture& t) = 0;
    // Uploads a Ready picture into the texture bound to GL_TEXTURE_2D; false when it could not.
    virtual bool upload(const Texture& t) = 0;
};

class Gles2Renderer : public Renderer {
public:
    Gles2Renderer();
    ~Gles2Renderer() override;
    Gles2Renderer(const Gles2Renderer&) = delete;
    Gles2Renderer& operator=(const Gles2Renderer&) = delete;

    // Compiles the shaders and creates the buffers in the current context; false (one log line)
    // when the context cannot do it. Needs a stencil buffer for clipping.
    bool init();
    bool isReady() const;
    // Size in pixels of what is drawn into (window drawable or render target).
    void setViewport(int widthPixels, int heightPixels);
    // Where that area starts in the framebuffer, in pixels from its lower-left corner (a
    // letterboxed window); the rest of the framebuffer is cleared only.
    void setViewportOrigin(int xPixels, int yPixels);
    int viewportOriginX() const;
    int viewportOriginY() const;
    int viewportWidth() const;
    int viewportHeight() const;
    // Design points across the target's width; 0 (default) takes the draw list's, which the
    // Director sets to its own design width.
    void setDesignWidth(float points);
    void setClearColor(Color4F c);
    // Asked before a picture read from a file is decoded; null (default) decodes every one.
    void setPictureUploader(PictureUploader* uploader);

    void render(const DrawList& list) override;
    // Draw calls issued by the last render() (equals the list's drawCallCount()).
    size_t lastDrawCalls() const;
    // Pictures the last render() drew blank because the uploader had them not yet decoded.
    size_t lastPicturesNotReady() const;

    // The context is gone (Android surface loss): forget every GL name without deleting it, so
    // textures and shaders are made again by the next init() and render().
    void contextLost();
    // contextLost() and init() in the new context.
    void restoreGraphics() override;
    // Deletes the GL objects while the context is still current.
    void shutdown();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// An offscreen colour + stencil target of a fixed size (screenshots, pixel tests).
class Gles2RenderTarget {
public:
    Gles2RenderTarget() = default;
    ~Gles2RenderTarget();
    Gles2RenderTarget(const Gles2RenderTarget&) = delete;
    Gles2RenderTarget& operator=(const Gles2RenderTarget&) = delete;

    // Creates the framebuffer in the current context; false (one log line) when it is incomplete.
    bool create(int widthPixels, int heightPixels);
    void bind();
    // Back to the window's framebuffer.
    static void unbind();
    // RGBA rows from the top of the picture.
    std::vector<uint8_t> readPixels() const;
    int width() const { return width_; }
    int height() const { return height_; }
    void destroy();

private:
    uint32_t fbo_ = 0, color_ = 0, stencil_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace engine
