// Web Audio behind engine::AudioBackend; see the header. The page's script keeps the state
// (Module.briskAudio): the context, decoded effects by path, the playing effect sources and the
// music element.
#include "engine/audio/web_audio/web_audio_backend.h"

#include <emscripten/emscripten.h>

#include <filesystem>
#include <string>

#include "engine/io/file_utils.h"

namespace engine {
namespace {

// The AudioContext is made when the first effect needs it, or once the page is idle after its
// first frames: making one can take a few hundred milliseconds, which the first frame must not
// wait for. Effects asked to preload before then are decoded then.
// clang-format off
EM_JS(int, brisk_audio_open, (), {
    var Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return 0;
    var a = {ctx: null, buffers: {}, waiting: {}, sources: [], music: null, musicUrl: null, later: [], played: 0};
    Module.briskAudio = a;
    a.context = function() {
        if (!a.ctx) {
            a.ctx = new Ctx();
            if (a.effectsPaused) a.ctx.suspend();
            var later = a.later;
            a.later = [];
            var loadLater = function() { later.forEach(function(path) { a.load(path); }); };
            // Effects of the asset files still to come (web/packages.js) are decoded once they are in.
            if (Module.briskWhenAllFiles) Module.briskWhenAllFiles(loadLater);
            else loadLater();
        }
        return a.ctx;
    };
    // Autoplay rules keep the context suspended until the player first acts on the page.
    var wake = function() {
        if (a.ctx && a.ctx.state === "suspended" && !a.effectsPaused) a.ctx.resume();
    };
    // Events that carry the activation (touchstart does not; touchend and pointerup do).
    ["pointerdown", "pointerup", "touchend", "mousedown", "keydown"].forEach(function(t) { window.addEventListener(t, wake, true); });
    var idle = window.requestIdleCallback || function(f) { setTimeout(f, 300); };
    idle(function() { if (Module.briskAudio === a) a.context(); }, {timeout: 2000});
    // The first of a name's candidate paths (one per line) that is there, else the first: a name
    // the engine could not find before the page had mounted every file comes as all its
    // candidates, in the engine's search order.
    a.find = function(paths) {
        var list = paths.split("\n");
        for (var i = 0; i < list.length; i++) {
            if (FS.analyzePath(list[i]).exists) return list[i];
        }
        return list[0];
    };
    a.bytes = function(path) {
        // Not yet there while the page still mounts files: asked for again when played.
        if (Module.briskAllFiles === false && !FS.analyzePath(path).exists) return null;
        try {
            return FS.readFile(path);
        } catch (e) {
            return null;
        }
    };
    // The music as a media element of its own, outside the effects' context; 0 without its file.
    a.playMusic = function(path, loop) {
        var bytes = a.bytes(path);
        if (!bytes) return 0;
        if (a.music) a.music.pause();
        if (a.musicUrl) URL.revokeObjectURL(a.musicUrl);
        var type = path.endsWith(".ogg") ? "audio/ogg" : path.endsWith(".wav") ? "audio/wav" : "audio/mpeg";
        a.musicUrl = URL.createObjectURL(new Blob([bytes], {type: type}));
        var el = new Audio(a.musicUrl);
        el.loop = !!loop;
        a.music = el;
        var p = el.play();
        if (p && p.catch) p.catch(function() {
            // Blocked until the player acts: start then.
            var retry = function() {
                window.removeEventListener("pointerdown", retry, true);
                if (a.music === el && el.paused && !el.briskPaused) el.play().catch(function() {});
            };
            window.addEventListener("pointerdown", retry, true);
        });
        return 1;
    };
    // Decodes once; `then` (optional) runs with the buffer when it is ready.
    a.load = function(path, then) {
        if (a.buffers[path]) {
            if (then) then(a.buffers[path]);
            return;
        }
        if (a.waiting[path]) {
            if (then) a.waiting[path].push(then);
            return;
        }
        if (!a.ctx && !then) {
            if (a.later.indexOf(path) < 0) a.later.push(path);
            return;
        }
        var bytes = a.bytes(path);
        if (!bytes) return;
        a.waiting[path] = then ? [then] : [];
        var copy = bytes.slice().buffer;
        a.context().decodeAudioData(copy, function(buffer) {
            a.buffers[path] = buffer;
            var list = a.waiting[path];
            delete a.waiting[path];
            list.forEach(function(f) { f(buffer); });
        }, function() {
            delete a.waiting[path];
            console.warn("W/Audio: cannot decode " + path);
        });
    };
    return 1;
});
// clang-format on

// clang-format off
EM_JS(void, brisk_audio_close, (), {
    var a = Module.briskAudio;
    if (!a) return;
    if (a.music) a.music.pause();
    if (a.musicUrl) URL.revokeObjectURL(a.musicUrl);
    if (a.ctx) a.ctx.close();
    Module.briskAudio = null;
});
// clang-format on

// clang-format off
EM_JS(int, brisk_audio_music, (const char* cpath, int loop), {
    var a = Module.briskAudio;
    var path = UTF8ToString(cpath);
    // Music waits for the asset files after the title's (web/packages.js): nobody hears it before
    // the player first acts on the page anyway, and its file need not delay the first frame.
    if (Module.briskAllFiles === false && Module.briskWhenAllFiles) {
        if (a.music) a.music.pause();
        a.music = null;
        a.pendingMusic = {path: path, loop: loop, paused: false};
        if (!a.waitsForFiles) {
            a.waitsForFiles = true;
            Module.briskWhenAllFiles(function() {
                var p = a.pendingMusic;
                a.pendingMusic = null;
                if (!p || Module.briskAudio !== a) return;
                var found = a.find(p.path);
                if (!a.playMusic(found, p.loop)) console.warn("W/Audio: no music " + found);
                else if (p.paused) {
                    a.music.briskPaused = true;
                    a.music.pause();
                }
            });
        }
        return 1;
    }
    a.pendingMusic = null;
    return a.playMusic(a.find(path), loop);
});
// clang-format on

// 1 when there was music to act on.
// clang-format off
EM_JS(int, brisk_audio_music_control, (int what), {
    var a = Module.briskAudio;
    if (a && a.pendingMusic) {  // still waiting for its file
        if (what == 0) a.pendingMusic = null;
        else a.pendingMusic.paused = what == 1;
        return 1;
    }
    if (!a || !a.music) return 0;
    if (what == 0) {  // stop
        a.music.pause();
        a.music = null;
        if (a.musicUrl) URL.revokeObjectURL(a.musicUrl);
        a.musicUrl = null;
    } else if (what == 1) {  // pause
        a.music.briskPaused = true;
        a.music.pause();
    } else {  // resume
        a.music.briskPaused = false;
        a.music.play().catch(function() {});
    }
    return 1;
});
// clang-format on

// clang-format off
EM_JS(int, brisk_audio_effect, (const char* cpath), {
    var a = Module.briskAudio;
    var path = UTF8ToString(cpath);
    if (!a.buffers[path] && !a.waiting[path] && !a.bytes(path)) return 0;
    a.load(path, function(buffer) {
        var ctx = a.context();
        var src = ctx.createBufferSource();
        src.buffer = buffer;
        src.connect(ctx.destination);
        a.played++;
        a.sources.push(src);
        src.onended = function() {
            var i = a.sources.indexOf(src);
            if (i >= 0) a.sources.splice(i, 1);
        };
        src.start();
    });
    return 1;
});
// clang-format on

// clang-format off
EM_JS(void, brisk_audio_effects_control, (int what), {
    var a = Module.briskAudio;
    if (!a) return;
    if (what == 0) {  // stop
        a.sources.forEach(function(s) {
            try {
                s.stop();
            } catch (e) {
            }
        });
        a.sources = [];
    } else if (what == 1) {  // pause: the context holds the effects only
        a.effectsPaused = true;
        if (a.ctx) a.ctx.suspend();
    } else {
        a.effectsPaused = false;
        if (a.ctx) a.ctx.resume();
    }
});
// clang-format on

// clang-format off
EM_JS(void, brisk_audio_preload, (const char* cpaths), {
    var a = Module.briskAudio;
    var paths = UTF8ToString(cpaths);
    var load = function() { if (Module.briskAudio === a) a.load(a.find(paths)); };
    if (Module.briskAllFiles === false && Module.briskWhenAllFiles) Module.briskWhenAllFiles(load);
    else load();
});
// clang-format on

// A path the engine resolved as it is; a name it could not find yet (its file still on its way to
// the page) as every path it may be at, one per line, for the page to look up once the files are
// in.
std::string laterPaths(const std::string& path) {
    if (path.empty() || path.front() == '/') return path;
    std::string out;
    for (const std::string& candidate : FileUtils::getInstance().candidatePaths(path)) {
        if (!out.empty()) out += '\n';
        out += std::filesystem::path(candidate).lexically_normal().string();
    }
    return out.empty() ? path : out;
}

}  // namespace

std::unique_ptr<WebAudioBackend> WebAudioBackend::open() {
    if (!brisk_audio_open()) return nullptr;
    return std::unique_ptr<WebAudioBackend>(new WebAudioBackend());
}

WebAudioBackend::~WebAudioBackend() {
    brisk_audio_close();
}

void WebAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    playing_ = brisk_audio_music(laterPaths(path).c_str(), loop ? 1 : 0) != 0;
}

void WebAudioBackend::stopBackgroundMusic() {
    brisk_audio_music_control(0);
    playing_ = false;
}

void WebAudioBackend::pauseBackgroundMusic() {
    brisk_audio_music_control(1);
    playing_ = false;
}

void WebAudioBackend::resumeBackgroundMusic() {
    playing_ = brisk_audio_music_control(2) != 0;
}

unsigned WebAudioBackend::playEffect(const std::string& path) {
    return brisk_audio_effect(path.c_str()) ? nextId_++ : 0;
}

void WebAudioBackend::pauseAllEffects() {
    brisk_audio_effects_control(1);
}

void WebAudioBackend::resumeAllEffects() {
    brisk_audio_effects_control(2);
}

void WebAudioBackend::stopAllEffects() {
    brisk_audio_effects_control(0);
}

void WebAudioBackend::preloadEffect(const std::string& path) {
    brisk_audio_preload(laterPaths(path).c_str());
}

}  // namespace engine
