/*
 * Asks the page, by file path, whether the browser has decoded a picture, and copies a decoded one
 * into a WebGL texture. A page without the hooks answers 0, which leaves the decoding to the
 * engine.
 */
#include "browser_pictures.h"

#include <emscripten/emscripten.h>

#include "engine/render/texture.h"

namespace engine {
namespace {

// clang-format off
EM_JS(int, brisk_picture_state, (const char* path), {
    return Module.briskPictureState ? Module.briskPictureState(UTF8ToString(path)) : 0;
});
// clang-format on

// Straight alpha and the file's own colours, as the wasm decoder would give them.
// clang-format off
EM_JS(int, brisk_picture_upload, (const char* path), {
    var picture = Module.briskPicture && Module.briskPicture(UTF8ToString(path));
    if (!picture || !GLctx) return 0;
    GLctx.pixelStorei(GLctx.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    GLctx.pixelStorei(GLctx.UNPACK_COLORSPACE_CONVERSION_WEBGL, GLctx.NONE);
    GLctx.pixelStorei(GLctx.UNPACK_FLIP_Y_WEBGL, false);
    GLctx.texImage2D(GLctx.TEXTURE_2D, 0, GLctx.RGBA, GLctx.RGBA, GLctx.UNSIGNED_BYTE, picture);
    return 1;
});
// clang-format on

}  // namespace

PictureUploader::Picture BrowserPictures::state(const Texture& t) {
    if (t.sourcePath().empty()) return Picture::DecodeHere;
    switch (brisk_picture_state(t.sourcePath().c_str())) {
        case 2:
            return Picture::Ready;
        case 1:
            return Picture::NotYet;
        // Covers 0 and any unknown answer, so the picture is still decoded.
        default:
            return Picture::DecodeHere;
    }
}

// The state query itself is the request, so its answer is dropped.
void BrowserPictures::startDecoding(const Texture& t) {
    if (!t.sourcePath().empty()) brisk_picture_state(t.sourcePath().c_str());
}

// Fills whichever texture is bound to TEXTURE_2D, so the caller binds it first; false means
// nothing was uploaded.
bool BrowserPictures::upload(const Texture& t) {
    return !t.sourcePath().empty() && brisk_picture_upload(t.sourcePath().c_str());
}

}  // namespace engine
