// The settings store in the browser. Implemented: every typed get and set of SettingsStore on
// window.localStorage under the key "<path>/<key>", one synchronous setItem per set, so a value
// is in the browser's storage before the call returns and is read back after a reload; values
// carry their kind ("i" + decimal integer, "s" + text), so reads convert as on the desktop.
// When the page has no local storage (storage switched off, an opaque origin) the values live in
// memory for the session and one line says so. When a write is refused (quota), it and the
// writes after it are held in memory and read from there, one line says so, and the next write
// the browser takes stores them all. A Batch is stored by setItem calls in one run of the
// page's script, which nothing else interleaves. Not implemented: moving a corrupt store aside
// (the browser owns the storage's integrity).
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>

#include "engine/base/log.h"
#include "engine/io/settings_store.h"

namespace engine {
namespace {

constexpr const char* kTag = "SettingsStore";
constexpr const char* kDefaultPath = "brisk";

// 1 when the page can read and write local storage.
// clang-format off
EM_JS(int, brisk_storage_usable, (), {
    try {
        var probe = "__brisk_probe__";
        window.localStorage.setItem(probe, "1");
        window.localStorage.removeItem(probe);
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// The stored text of `key`, or null (0) when absent; the caller frees the copy.
// clang-format off
EM_JS(char*, brisk_storage_get, (const char* key), {
    try {
        var v = window.localStorage.getItem(UTF8ToString(key));
        if (v === null) return 0;
        var n = lengthBytesUTF8(v) + 1;
        var p = _malloc(n);
        stringToUTF8(v, p, n);
        return p;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// 1 once the browser took the value.
// clang-format off
EM_JS(int, brisk_storage_set, (const char* key, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// clang-format off
EM_JS(void, brisk_storage_remove, (const char* key), {
    try {
        window.localStorage.removeItem(UTF8ToString(key));
    } catch (e) {
    }
});
// clang-format on

std::string encode(const Value& value) {
    if (value.isString()) return "s" + value.asString();
    return "i" + std::to_string(value.asInt64());
}

Value decode(const std::string& text) {
    if (!text.empty() && text[0] == 'i')
        return Value(static_cast<int64_t>(std::strtoll(text.c_str() + 1, nullptr, 10)));
    if (!text.empty() && text[0] == 's') return Value(text.substr(1));
    return Value(text);  // written by hand in the browser's tools: read it as text
}

}  // namespace

SettingsStore::~SettingsStore() = default;

void SettingsStore::closeLocked() {
    // Nothing is held open; a last try for changes the browser refused so far.
    if (state_ == State::Open) flushLocked();
    writeFailing_ = false;
    db_ = nullptr;
    get_ = set_ = remove_ = nullptr;
    state_ = State::Closed;
}

void SettingsStore::ensureOpenLocked() {
    if (state_ != State::Closed) return;
    openLocked(path_.empty() ? kDefaultPath : path_);
}

bool SettingsStore::openLocked(const std::string& path) {
    path_ = path;
    if (!brisk_storage_usable()) {
        ELOGE(kTag, "the page has no local storage; settings are kept in memory for this session");
        state_ = State::Memory;
        return false;
    }
    state_ = State::Open;
    return true;
}

SettingsStore::OpenResult SettingsStore::tryOpenLocked(const std::string&, std::string&) {
    return OpenResult::Ok;
}

std::string SettingsStore::moveAsideLocked(const std::string&) {
    return {};
}

bool SettingsStore::readLocked(const std::string& key, Value& out) {
    ensureOpenLocked();
    auto held = memory_.find(key);
    if (held != memory_.end()) {
        if (held->second.isNull()) return false;
        out = held->second;
        return true;
    }
    if (state_ != State::Open) return false;
    char* text = brisk_storage_get((path_ + "/" + key).c_str());
    if (!text) return false;
    out = decode(text);
    std::free(text);
    return true;
}

void SettingsStore::flushLocked() {
    if (state_ != State::Open) return;
    for (auto it = memory_.begin(); it != memory_.end();) {
        std::string item = path_ + "/" + it->first;
        if (it->second.isNull()) {
            brisk_storage_remove(item.c_str());
        } else if (!brisk_storage_set(item.c_str(), encode(it->second).c_str())) {
            if (!writeFailing_)
                ELOGE(kTag,
                      "writing '%s' failed: the browser refused it (quota?); changes are kept "
                      "in memory until a write succeeds",
                      it->first.c_str());
            writeFailing_ = true;
            return;
        }
        it = memory_.erase(it);
    }
    if (writeFailing_) ELOGI(kTag, "writing works again; the changes kept in memory are stored");
    writeFailing_ = false;
}

}  // namespace engine
