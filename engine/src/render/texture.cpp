/*
 * Holds pictures as RGBA pixels and shares them by key. A texture made from encoded bytes takes
 * its size from the header; its pixels are decoded on the first call of pixels(), or for several
 * textures at once by decodeTogether. releasePixels drops the pixels and, where the file can be
 * read again, the encoded bytes too. The counters and hooks are plain globals without locks, so
 * apart from decodeInto, which the worker threads run, the calls belong on one thread.
 */
#include "engine/render/texture.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

#include "engine/base/log.h"
#include "engine/io/file_utils.h"
#include "engine/render/png_decoder.h"
#include "engine/render/webp_header.h"

namespace engine {
namespace {
unsigned g_nextId = 1;
void (*g_releaseHook)(Texture*) = nullptr;
unsigned g_sizeChanges = 0;
unsigned g_decodes = 0;
unsigned g_decodeThreads = 0;

std::function<void(const Texture&)>& failureHandler() {
    static std::function<void(const Texture&)> handler;
    return handler;
}

// decodeTogether calls this after its workers have ended, so the handler runs on the calling
// thread and not on a worker.
void reportFailure(const Texture& t, const std::string& error) {
    ELOGE("texture", "%s: cannot decode: %s", t.getName().c_str(), error.c_str());
    if (failureHandler()) failureHandler()(t);
}
void (*g_fileReadHook)(const Texture&) = nullptr;

// The cores this process may run on: a process held to a few of the machine's cores gains
// nothing from more decoding threads, and each one costs its start and an arena of its own.
unsigned countUsableCores() {
#if defined(__EMSCRIPTEN__)
    return 1;  // no worker threads in the browser build
#else
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    // Also reached when the affinity call fails; hardware_concurrency may return 0 for unknown,
    // hence the minimum of 1.
    return std::max(1u, std::thread::hardware_concurrency());
#endif
}

// Asked by the renderer every frame: counted once.
unsigned usableCores() {
    static const unsigned cores = countUsableCores();
    return cores;
}
}  // namespace

void Texture::setDecodeFailureHandler(std::function<void(const Texture&)> handler) {
    failureHandler() = std::move(handler);
}

RefPtr<Texture> Texture::createWithPixels(int width, int height, std::vector<uint8_t> rgba,
                                          float scale, std::string name) {
    // The cast comes first so that the product is not computed in int, which large sides would
    // overflow. A 2x2 picture needs exactly 16 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4)
        return {};
    RefPtr<Texture> t(new Texture());
    t->width_ = width;
    t->height_ = height;
    t->scale_ = scale > 0 ? scale : 1;
    t->name_ = std::move(name);
    t->pixels_ = std::move(rgba);
    t->id_ = g_nextId++;
    return t;
}

RefPtr<Texture> Texture::createFromEncoded(std::vector<uint8_t> data, const std::string& name,
                                           float scale) {
    PngHeader header;
    const bool webp = looksLikeWebp(data.data(), data.size());
    if (webp ? !readWebpHeader(data.data(), data.size(), header)
             : !readPngHeader(data.data(), data.size(), header)) {
        ELOGE("texture", "%s: cannot decode: not a %s of a usable size", name.c_str(),
              webp ? "WebP" : "PNG");
        return {};
    }
    RefPtr<Texture> t(new Texture());
    t->webp_ = webp;
    t->width_ = header.width;
    t->height_ = header.height;
    t->scale_ = scale > 0 ? scale : 1;
    t->name_ = name;
    t->encoded_ = std::move(data);
    t->id_ = g_nextId++;
    return t;
}

// Const, yet it may fill pixels_, so two threads must not call it on the same texture. The
// reference shows later changes: releasePixels empties the list behind it.
const std::vector<uint8_t>& Texture::pixels() const {
    if (pixels_.empty() && isFromFile()) decode();
    return pixels_;
}

void Texture::decode() const {
    ++g_decodes;
    std::string error = decodeInto();
    if (!error.empty()) reportFailure(*this, error);
}

// Returns the error text, empty on success. It leaves counting and reporting to its callers, so
// threads can run it at once on different textures.
std::string Texture::decodeInto() const {
    const size_t size = static_cast<size_t>(width_) * height_ * 4;
    std::string error;
    // Runs on worker threads too, where an escaping exception would end the process: a picture
    // too large for the memory left is one that does not decode.
    try {
        std::vector<uint8_t> reread;
        const std::vector<uint8_t>* bytes = &encoded_;
        if (encoded_.empty() && rereadable_) {
            // Freed once uploaded: the file gives the same bytes again (assets do not change
            // while the game runs; one that did is a picture that no longer decodes).
            if (!FileUtils::getInstance().getDataFromFile(sourcePath_, reread)) reread.clear();
            bytes = &reread;
        }
        if (webp_)
            error = "WebP is decoded by the browser only";
        else if (bytes->empty())
            error = "cannot read " + sourcePath_ + " again";
        else
            error = decodePng(bytes->data(), bytes->size(), pixels_);
        // The size was taken from the header at creation, and a file read again may hold another
        // picture.
        if (error.empty() && pixels_.size() != size) error = "size differs from its header";
    } catch (const std::exception& e) {
        error = std::string("decoding failed: ") + e.what();
    } catch (...) {
        error = "decoding failed";
    }
    // A failed picture becomes transparent zeros of full size, 16384 bytes for 64x64. Being
    // non-empty, they keep pixels() from decoding again at each call; if even they cannot be
    // allocated, the list stays empty.
    if (!error.empty()) {
        try {
            pixels_.assign(size, 0);
        } catch (...) {
            pixels_.clear();
        }
    }
    return error;
}

void Texture::decodeTogether(const std::vector<Texture*>& textures) {
    // Repeats are left out because two threads would otherwise write the same pixels_.
    std::vector<Texture*> todo;
    for (Texture* t : textures)
        if (t && t->pixels_.empty() && t->isFromFile() &&
            std::find(todo.begin(), todo.end(), t) == todo.end())
            todo.push_back(t);
    const unsigned cores = decodeThreads();
    if (todo.size() < 2 || cores < 2) {
        for (Texture* t : todo) t->decode();
        return;
    }
    // Largest first, so that the threads finish together.
    std::sort(todo.begin(), todo.end(), [](Texture* a, Texture* b) {
        return static_cast<size_t>(a->width_) * a->height_ >
               static_cast<size_t>(b->width_) * b->height_;
    });
    // One slot per picture, sized before the threads start, so each thread writes its own slots
    // without a lock.
    std::vector<std::string> errors(todo.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < todo.size();) errors[i] = todo[i]->decodeInto();
    };
    std::vector<std::thread> workers;
    // Counts from 1 because the calling thread works too: 3 pictures on 4 cores start 2 workers.
    for (size_t k = 1; k < std::min<size_t>(cores, todo.size()); ++k) workers.emplace_back(work);
    work();
    for (std::thread& w : workers) w.join();
    g_decodes += static_cast<unsigned>(todo.size());
    for (size_t i = 0; i < todo.size(); ++i)
        if (!errors[i].empty()) reportFailure(*todo[i], errors[i]);
}

void Texture::setDecodeThreads(unsigned threads) {
    g_decodeThreads = threads;
}

unsigned Texture::decodeThreads() {
    // The setting can lower the number but not raise it: 8 on 4 usable cores gives 4, and 0 gives
    // all 4.
    return g_decodeThreads ? std::min(g_decodeThreads, usableCores()) : usableCores();
}

void Texture::releasePixels() {
    if (!isFromFile()) return;
    pixels_.clear();
    pixels_.shrink_to_fit();
    // The encoded bytes go only when a path is known to read them from; rereadable_ then sends
    // decodeInto to the file.
    if (!sourcePath_.empty() && !webp_ && !encoded_.empty()) {
        encoded_.clear();
        encoded_.shrink_to_fit();
        rereadable_ = true;
    }
}

void Texture::releaseUpload() {
    if (!isFromFile() || !handle) return;
    // The hook runs while handle is still set; zeroing it afterwards keeps the destructor from
    // releasing it a second time.
    if (g_releaseHook) g_releaseHook(this);
    handle = 0;
    uploadedVersion = 0;
}

unsigned Texture::decodeCount() {
    return g_decodes;
}

void Texture::updatePixels(int width, int height, std::vector<uint8_t> rgba) {
    // A wrong size or byte count leaves the old picture in place without a log line.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) return;
    if (width != width_ || height != height_) ++g_sizeChanges;
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    // The old encoded data and its flags go too, or a later decode could bring back the picture
    // these pixels replace.
    encoded_.clear();
    encoded_.shrink_to_fit();
    rereadable_ = false;
    webp_ = false;
    ++version_;
}

unsigned Texture::sizeChanges() {
    return g_sizeChanges;
}

Texture::~Texture() {
    if (g_releaseHook && handle) g_releaseHook(this);
}

void Texture::setReleaseHook(void (*hook)(Texture*)) {
    g_releaseHook = hook;
}

TextureCache& TextureCache::getInstance() {
    static TextureCache* cache = new TextureCache();  // outlives every node
    return *cache;
}

// A failure is not stored, so the next call for that name looks for the file again.
RefPtr<Texture> TextureCache::addImage(const std::string& name) {
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second;
    std::vector<uint8_t> data;
    std::string path = FileUtils::getInstance().fullPathForFilename(name);
    if (path.empty() || !FileUtils::getInstance().getDataFromFile(path, data)) {
        ELOGE("texture", "%s: not found", name.c_str());
        return {};
    }
    RefPtr<Texture> t = Texture::createFromEncoded(std::move(data), name);
    if (!t) return t;
    t->setSourcePath(std::move(path));
    textures_[name] = t;
    notifyFileRead(*t);
    return t;
}

void TextureCache::setFileReadHook(void (*hook)(const Texture&)) {
    g_fileReadHook = hook;
}

// Called after the first read in addImage and loadSheetTexture; decodeInto's rereads, which may be
// on worker threads, do not come here.
void TextureCache::notifyFileRead(const Texture& t) {
    if (g_fileReadHook) g_fileReadHook(t);
}

void TextureCache::addTexture(const std::string& key, RefPtr<Texture> texture) {
    if (texture) textures_[key] = std::move(texture);
}

RefPtr<Texture> TextureCache::getTextureForKey(const std::string& key) const {
    auto it = textures_.find(key);
    return it == textures_.end() ? RefPtr<Texture>() : it->second;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    // Drops the cache's reference only: holders keep their texture, and a later addImage of that
    // name makes a separate one.
    textures_.erase(key);
}
void TextureCache::removeAllTextures() {
    textures_.clear();
}

void TextureCache::releaseUnusedUploads() {
    // A count of 1 means the cache is the sole holder. The texture stays in the map, so the next
    // request finds it without a new load.
    for (auto& [name, texture] : textures_)
        if (texture->referenceCount() == 1) texture->releaseUpload();
}

}  // namespace engine
