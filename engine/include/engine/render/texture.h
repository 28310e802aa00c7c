#pragma once
// A picture in memory: RGBA pixels (straight alpha, rows from the top) and the handle a
// renderer gave it when it was uploaded. A picture read from a file keeps its encoded bytes and
// the size from its header, and decodes them when its pixels are first asked for: a run that
// never draws it never pays for it, and a renderer frees the pixels once they are uploaded. Its
// size in points is its size in pixels divided by its scale (pixels per design point; 2 for the
// pictures, which are authored at twice the design size).

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"

namespace engine {

class Texture : public Ref {
public:
    static RefPtr<Texture> createWithPixels(int width, int height, std::vector<uint8_t> rgba,
                                            float scale = 2.0f, std::string name = "");
    // A PNG in memory, decoded on first use; empty when its header is unreadable. Pixels that
    // then fail to decode log once, read as transparent and are told to the decode-failure
    // handler. A WebP (the browser build's packed pictures) is taken for its size only: the
    // browser decodes it (Gles2Renderer's PictureUploader), and here its pixels read as
    // transparent.
    static RefPtr<Texture> createFromEncoded(std::vector<uint8_t> data, const std::string& name,
                                             float scale = 2.0f);

    int pixelsWide() const { return width_; }
    int pixelsHigh() const { return height_; }
    float getScale() const { return scale_; }
    Size getContentSize() const { return {width_ / scale_, height_ / scale_}; }
    const std::string& getName() const { return name_; }
    const std::vector<uint8_t>& pixels() const;
    // Frees the decoded pixels of a picture that can decode them again (after an upload); one
    // read from a file (a source path) frees its encoded bytes too and reads them again if it
    // must decode once more, so a picture held by the driver costs nothing here.
    void releasePixels();
    // Gives the renderer's copy back, for a picture that can decode again: the next draw that
    // uses it decodes and uploads it anew.
    void releaseUpload();
    bool hasDecodedPixels() const { return !pixels_.empty(); }
    // Still the picture of a file: encoded bytes (kept, or to be read again from its source
    // path) that no pixel update has replaced.
    bool isFromFile() const { return !encoded_.empty() || rereadable_; }
    // The file it was read from (resolved path), when a cache loaded it from one.
    const std::string& sourcePath() const { return sourcePath_; }
    void setSourcePath(std::string path) { sourcePath_ = std::move(path); }
    // Pictures decoded since the process started (benchmarks, tests).
    static unsigned decodeCount();
    // Decodes those of `textures` that are not decoded yet, several at once on worker threads
    // (a frame that opens a screen uploads a handful of large pictures together).
    static void decodeTogether(const std::vector<Texture*>& textures);
    // The most threads decodeTogether uses, the calling one included; 0 (the default): one for
    // each core the process may run on.
    static void setDecodeThreads(unsigned threads);
    static unsigned decodeThreads();
    // Replaces the pixels (labels that re-render); the renderer uploads again.
    void updatePixels(int width, int height, std::vector<uint8_t> rgba);
    // Bumped by every change of the pixels; renderers compare it with what they uploaded.
    unsigned version() const { return version_; }
    // Counts the times any texture changed its size: caches of texture coordinates compare it
    // instead of asking every texture.
    static unsigned sizeChanges();
    // A process-wide unique id, stable for the texture's life (batching key).
    unsigned id() const { return id_; }

    // A picture that what shows it cannot do without (a piece, a button that is only its
    // picture). The decode-failure handler is told which failed pictures were required.
    void setRequired(bool required) { required_ = required; }
    bool isRequired() const { return required_; }
    // Told of every picture that failed to decode, after its log line, on the thread that asked
    // for its pixels (the main thread); none by default.
    static void setDecodeFailureHandler(std::function<void(const Texture&)> handler);

    // Renderer bookkeeping: the backend's handle and the version it holds.
    uint32_t handle = 0;
    unsigned uploadedVersion = 0;
    // Linear filtering when true (default), nearest when false (pixel fonts).
    bool smooth = true;

    ~Texture() override;
    // Called from ~Texture so a renderer can free its handle.
    static void setReleaseHook(void (*hook)(Texture*));

private:
    Texture() = default;
    int width_ = 0, height_ = 0;
    float scale_ = 2;
    std::string name_;
    void decode() const;
    // Fills pixels_; an error message when the bytes do not decode (then transparent pixels).
    std::string decodeInto() const;
    mutable std::vector<uint8_t> pixels_;
    std::vector<uint8_t> encoded_;  // empty: pixels_ is the only copy, unless rereadable_
    bool rereadable_ = false;       // encoded_ freed; sourcePath_ gives the bytes again
    bool webp_ = false;
    std::string sourcePath_;
    unsigned version_ = 1;
    unsigned id_ = 0;
    bool required_ = false;
};

// Pictures loaded from files, by the name they were asked for. A name that cannot be found or
// decoded logs one line and gives an empty result.
class TextureCache {
public:
    static TextureCache& getInstance();
    RefPtr<Texture> addImage(const std::string& name);
    void addTexture(const std::string& key, RefPtr<Texture> texture);
    RefPtr<Texture> getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    // Gives back the renderer's copies of the pictures only the cache holds (no node, sheet or
    // font uses them any more): the Director calls it when a scene has replaced another, so a
    // software renderer does not keep every screen's background.
    void releaseUnusedUploads();
    // Told of every picture the cache reads from a file, as it is read: a backend whose pictures
    // decode elsewhere (the browser's) starts on it while the screen is still being built.
    static void setFileReadHook(void (*hook)(const Texture&));
    // Calls that hook; for the other readers of picture files (sprite sheets).
    static void notifyFileRead(const Texture& t);

private:
    std::map<std::string, RefPtr<Texture>> textures_;
};

}  // namespace engine
