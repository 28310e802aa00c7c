#pragma once
// The pictures the browser decoded while the asset package loaded (web/pictures.js keeps them
// as ImageBitmaps by file path), uploaded to WebGL straight from the bitmap: the wasm side
// never decodes them, and the browser decodes on its own threads, in parallel, while the game
// loads. A picture the browser could not decode is decoded here as before.

#include "engine/render/gles2/gles2_renderer.h"

namespace engine {

class BrowserPictures : public PictureUploader {
public:
    bool has(const Texture& t) const override;
    bool upload(const Texture& t) override;
};

}  // namespace engine
