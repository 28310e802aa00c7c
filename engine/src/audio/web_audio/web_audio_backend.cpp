// Web Audio behind engine::AudioBackend; see the header. The page's script keeps the state
// (Module.briskAudio): the context, decoded effects by path, the playing effect sources and the
// music element.
#include "engine/audio/web_audio/web_audio_backend.h"

#include <emscripten/emscripten.h>

namespace engine {
namespace {

// clang-format off
EM_JS(int, brisk_audio_open, (), {
    var Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return 0;
    var a = {ctx: new Ctx(), buffers: {}, waiting: {}, sources: [], music: null, musicUrl: null};
    Module.briskAudio = a;
    // Autoplay rules keep the context suspended until the player first acts on the page.
    var wake = function() {
        if (a.ctx.state === "suspended") a.ctx.resume();
    };
    ["pointerdown", "touchstart", "keydown"].forEach(function(t) { window.addEventListener(t, wake, true); });
    a.bytes = function(path) {
        try {
            return FS.readFile(path);
        } catch (e) {
            return null;
        }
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
        var bytes = a.bytes(path);
        if (!bytes) return;
        a.waiting[path] = then ? [then] : [];
        var copy = bytes.slice().buffer;
        a.ctx.decodeAudioData(copy, function(buffer) {
            a.buffers[path] = buffer;
            var list = a.waiting[path];
            delete a.waiting[path];
            list.forEach(function(f) { f(buffer); });
        }, function() {
            delete a.waiting[path];
            console.warn("Audio: cannot decode " + path);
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
    a.ctx.close();
    Module.briskAudio = null;
});
// clang-format on

// clang-format off
EM_JS(int, brisk_audio_music, (const char* cpath, int loop), {
    var a = Module.briskAudio;
    var path = UTF8ToString(cpath);
    var bytes = a.bytes(path);
    if (!bytes) return 0;
    if (a.music) a.music.pause();
    if (a.musicUrl) URL.revokeObjectURL(a.musicUrl);
    var type = path.endsWith(".ogg") ? "audio/ogg" : path.endsWith(".wav") ? "audio/wav" : "audio/mpeg";
    a.musicUrl = URL.createObjectURL(new Blob([bytes], {type: type}));
    var el = new Audio(a.musicUrl);
    el.loop = !!loop;
    try {
        a.ctx.createMediaElementSource(el).connect(a.ctx.destination);
    } catch (e) {
        // Without the graph the element still plays on its own.
    }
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
});
// clang-format on

// 1 when there was music to act on.
// clang-format off
EM_JS(int, brisk_audio_music_control, (int what), {
    var a = Module.briskAudio;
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
        var src = a.ctx.createBufferSource();
        src.buffer = buffer;
        src.connect(a.ctx.destination);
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
    } else if (what == 1) {  // pause: effects share the context with nothing else that pauses
        if (!a.music || a.music.paused) a.ctx.suspend();
        a.effectsPaused = true;
    } else {
        a.effectsPaused = false;
        a.ctx.resume();
    }
});
// clang-format on

// clang-format off
EM_JS(void, brisk_audio_preload, (const char* cpath), { Module.briskAudio.load(UTF8ToString(cpath)); });
// clang-format on

}  // namespace

std::unique_ptr<WebAudioBackend> WebAudioBackend::open() {
    if (!brisk_audio_open()) return nullptr;
    return std::unique_ptr<WebAudioBackend>(new WebAudioBackend());
}

WebAudioBackend::~WebAudioBackend() {
    brisk_audio_close();
}

void WebAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    playing_ = brisk_audio_music(path.c_str(), loop ? 1 : 0) != 0;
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
    brisk_audio_preload(path.c_str());
}

}  // namespace engine
