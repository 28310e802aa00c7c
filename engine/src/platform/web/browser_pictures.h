#pragma once
// The pictures the browser decodes (web/pictures.js keeps them as ImageBitmaps by file path),
// uploaded to WebGL straight from the bitmap: the wasm side never decodes them, and the browser
// decodes on its own threads. A picture is decoded when it is first drawn (blank until then) or
// in the background once the game runs; one the browser cannot decode is decoded here.

#include "engine/render/gles2/gles2_renderer.h"

namespace engine {

class BrowserPictures : public PictureUploader {
public:
    Picture state(const Texture& t) override;
    bool upload(const Texture& t) override;
    // Starts decoding a picture as soon as it is read (TextureCache's file-read hook).
    static void startDecoding(const Texture& t);
};

}  // namespace engine
