// fetch() behind engine::HttpBackend; see the header for what it does and does not do.
#include "engine/io/fetch/fetch_http_backend.h"

#include <emscripten/emscripten.h>

#include <string>

namespace engine {
namespace {

// The one backend the page's callbacks reach; requests of an earlier backend are dropped.
FetchHttpBackend* gActive = nullptr;
// Ids are never reused, not even by a later backend, so a late answer cannot meet a new request.
uint32_t gNextId = 1;

// Starts a GET; calls brisk_fetch_finish(id, status, body, length, error) once it settles.
// Headers come as "name\nvalue\n" pairs.
// clang-format off
EM_JS(void, brisk_fetch_start,
      (uint32_t id, const char* url, const char* headers, double totalMs, double maxBytes), {
    var target = UTF8ToString(url);
    var lines = UTF8ToString(headers).split("\n");
    var h = {};
    for (var i = 0; i + 1 < lines.length; i += 2) h[lines[i]] = lines[i + 1];
    var abort = new AbortController();
    Module.briskFetches = Module.briskFetches || {};
    Module.briskFetches[id] = abort;
    var timer = setTimeout(function() { abort.abort("timeout"); }, totalMs);
    var done = function(status, bytes, error) {
        clearTimeout(timer);
        if (!Module.briskFetches[id]) return;  // cancelled at shutdown
        delete Module.briskFetches[id];
        var n = bytes ? bytes.length : 0;
        var p = _malloc(n + 1);
        if (n) HEAPU8.set(bytes, p);
        var e = 0;
        if (error) {
            var len = lengthBytesUTF8(error) + 1;
            e = _malloc(len);
            stringToUTF8(error, e, len);
        }
        Module["_brisk_fetch_finish"](id, status, p, n, e);
        _free(p);
        if (e) _free(e);
    };
    fetch(target, {method: "GET", headers: h, signal: abort.signal, credentials: "omit"})
        .then(function(response) {
            var declared = Number(response.headers.get("Content-Length"));
            if (declared > maxBytes) {
                abort.abort("too large");
                done(0, null, "response body over the limit");
                return;
            }
            if (!response.body) {
                done(response.status, null, null);
                return;
            }
            // Read piece by piece, so that a body without a length (or one that never ends) is
            // given up at the limit instead of being held in memory until the timeout.
            var reader = response.body.getReader();
            var parts = [];
            var total = 0;
            var pump = function() {
                return reader.read().then(function(piece) {
                    if (piece.done) {
                        var bytes = new Uint8Array(total);
                        var at = 0;
                        for (var i = 0; i < parts.length; i++) {
                            bytes.set(parts[i], at);
                            at += parts[i].length;
                        }
                        done(response.status, bytes, null);
                        return;
                    }
                    total += piece.value.length;
                    if (total > maxBytes) {
                        abort.abort("too large");
                        done(0, null, "response body over the limit");
                        return;
                    }
                    parts.push(piece.value);
                    return pump();
                });
            };
            return pump();
        })
        .catch(function(err) {
            var why = abort.signal.aborted ? (abort.signal.reason === "timeout" ? "timeout" : "aborted")
                                           : "no network";
            done(0, null, why);
        });
});
// clang-format on

// clang-format off
EM_JS(void, brisk_fetch_abort, (uint32_t id), {
    var fetches = Module.briskFetches || {};
    if (fetches[id]) {
        var abort = fetches[id];
        delete fetches[id];
        abort.abort("cancelled");
    }
});
// clang-format on

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void brisk_fetch_finish(uint32_t id, int status, const char* body,
                                                        int length, const char* error) {
    FetchHttpBackend::finish(id, status, body, length, error);
}

FetchHttpBackend::~FetchHttpBackend() {
    if (gActive == this) gActive = nullptr;
    for (auto& [id, p] : pending_) {
        brisk_fetch_abort(id);
        HttpResponse r;
        r.error = kHttpErrorCancelled;
        r.tag = p.tag;
        p.done(std::move(r));
    }
}

void FetchHttpBackend::perform(const HttpRequest& request, const HttpLimits& limits,
                               Completion done) {
    gActive = this;
    uint32_t id = gNextId++;
    pending_[id] = Pending{request.tag, std::move(done)};
    std::string headers;
    for (const auto& [name, value] : request.headers) {
        // A line break would split the pair list: such a header is not sent.
        if (name.find('\n') != std::string::npos || value.find('\n') != std::string::npos) continue;
        headers += name + "\n" + value + "\n";
    }
    brisk_fetch_start(id, request.url.c_str(), headers.c_str(),
                      static_cast<double>(limits.totalTimeoutMs),
                      static_cast<double>(limits.maxBodyBytes));
}

void FetchHttpBackend::finish(uint32_t id, int status, const char* body, int length,
                              const char* error) {
    if (!gActive) return;
    auto it = gActive->pending_.find(id);
    if (it == gActive->pending_.end()) return;
    Pending p = std::move(it->second);
    gActive->pending_.erase(it);
    HttpResponse r;
    r.tag = p.tag;
    if (error) {
        r.error = error;
    } else {
        r.succeeded = true;
        r.status = status;
        r.body.assign(body, static_cast<size_t>(length));
    }
    p.done(std::move(r));
}

}  // namespace engine
