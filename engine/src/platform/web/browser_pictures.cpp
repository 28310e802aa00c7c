#include "browser_pictures.h"

#include <emscripten/emscripten.h>

#include "engine/render/texture.h"

namespace engine {
namespace {

// clang-format off
EM_JS(int, brisk_picture_ready, (const char* path), {
    var pictures = Module.briskPictures;
    return pictures && pictures[UTF8ToString(path)] ? 1 : 0;
});
// clang-format on

// Straight alpha and the file's own colours, as the wasm decoder would give them.
// clang-format off
EM_JS(int, brisk_picture_upload, (const char* path), {
    var picture = Module.briskPictures && Module.briskPictures[UTF8ToString(path)];
    if (!picture || !GLctx) return 0;
    GLctx.pixelStorei(GLctx.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    GLctx.pixelStorei(GLctx.UNPACK_COLORSPACE_CONVERSION_WEBGL, GLctx.NONE);
    GLctx.pixelStorei(GLctx.UNPACK_FLIP_Y_WEBGL, false);
    GLctx.texImage2D(GLctx.TEXTURE_2D, 0, GLctx.RGBA, GLctx.RGBA, GLctx.UNSIGNED_BYTE, picture);
    return 1;
});
// clang-format on

}  // namespace

bool BrowserPictures::has(const Texture& t) const {
    return !t.sourcePath().empty() && brisk_picture_ready(t.sourcePath().c_str());
}

bool BrowserPictures::upload(const Texture& t) {
    return !t.sourcePath().empty() && brisk_picture_upload(t.sourcePath().c_str());
}

}  // namespace engine
