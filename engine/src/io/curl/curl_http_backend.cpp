/*
 * Runs HTTP GETs one at a time on a worker thread and calls each completion there. perform queues
 * a job under the mutex; run takes jobs in order and calls fetch, which follows plain http
 * redirects itself through plainHttpGet and leaves the rest of the way to libcurl once a URL is
 * https or the transport asks for it. One deadline and one redirect count span both paths. The
 * destructor sets stopping_, which running transfers poll, so a shutdown cuts them short.
 */
#include "engine/io/curl/curl_http_backend.h"

#include <curl/curl.h>
#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <string>
#include <string_view>

#include "curl_library.h"
#include "engine/base/log.h"
#include "plain_http_get.h"

namespace engine {
namespace {

constexpr const char* kTag = "HTTP";

struct Transfer {
    std::string body;
    size_t limit = 0;
    bool overflow = false;
    // The blank line that ends the last response's headers arrived. libcurl takes a connection
    // closed in the middle of the headers for a complete response without a body.
    bool headersEnded = false;
    const std::atomic<bool>* stopping = nullptr;
};

// Returning anything but n makes curl give the transfer up. With a limit of 10 and 8 bytes held, 2
// more are taken and 3 are refused. The overflow flag tells transfer why the write failed, as
// curl's own code does not.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->body.size() + n > t->limit) {
        t->overflow = true;
        return 0;  // curl aborts with CURLE_WRITE_ERROR
    }
    // An exception must not cross curl's C frames: a body the memory cannot hold ends the transfer.
    try {
        t->body.append(data, n);
    } catch (...) {
        t->overflow = true;
        return 0;
    }
    return n;
}

// curl calls this once for each header line, status lines included. After a 301 and its blank line
// headersEnded is true; the status line of the next response clears it, so a connection lost in
// that second head is still noticed.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    std::string_view line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        t->headersEnded = false;  // a new response (after a redirect or an interim one)
    } else if (line == "\r\n" || line == "\n") {
        t->headersEnded = true;
    }
    return n;
}

// A nonzero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK. stopping must be set before
// the transfer starts, since it is read here without a null check.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->stopping->load() ? 1 : 0;
}

const char* kindOf(CURLcode rc) {
    switch (rc) {
        case CURLE_COULDNT_CONNECT:
            return "cannot connect";
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return "cannot resolve host";
        case CURLE_OPERATION_TIMEDOUT:
            return "timed out";
        case CURLE_TOO_MANY_REDIRECTS:
            return "too many redirects";
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return "bad url";
        default:
            return "transfer failed";
    }
}

// Runs one GET on the shared handle and turns the outcome into a response. t, errorText and the
// header list are lent to curl by address, so they have to live until easy_perform returns.
HttpResponse transfer(const CurlLibrary& lib, CURL* curl, const std::string& url,
                      const HttpRequest& request, const HttpLimits& limits,
                      const std::atomic<bool>& stopping) {
    Transfer t;
    t.limit = limits.maxBodyBytes;
    t.stopping = &stopping;
    char errorText[CURL_ERROR_SIZE] = {};

    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers) {
        headers = lib.slist_append(headers, (name + ": " + value).c_str());
    }

    lib.easy_reset(curl);  // keeps the connection cache, drops the last request's options
    lib.easy_setopt(curl, CURLOPT_URL, url.c_str());
    lib.easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // no SIGALRM on a worker thread
    lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    lib.easy_setopt(curl, CURLOPT_MAXREDIRS, limits.maxRedirects);
    lib.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    lib.easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    // This refuses a body whose announced length is too large; onBody holds the limit for one that
    // comes without a length.
    lib.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    lib.easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    lib.easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    lib.easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    // curl calls the progress function only with NOPROGRESS off; without this line a shutdown
    // would wait for the transfer to end.
    lib.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    lib.easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    lib.easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    lib.easy_setopt(curl, CURLOPT_USERAGENT, "Brisk");
    if (headers) lib.easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    CURLcode rc = lib.easy_perform(curl);
    lib.slist_free_all(headers);
    // errorText ends with this call while the handle lives on, so curl must not keep its address.
    lib.easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);

    HttpResponse response;
    // The order of these cases matters: an overflow also arrives as a write error, and a stop as
    // an abort, so both are told apart before the general failure.
    if (t.overflow || rc == CURLE_FILESIZE_EXCEEDED) {
        response.error =
            "response body larger than " + std::to_string(limits.maxBodyBytes) + " bytes";
    } else if (rc == CURLE_ABORTED_BY_CALLBACK && stopping.load()) {
        response.error = kHttpErrorCancelled;
    } else if (rc != CURLE_OK) {
        response.error =
            std::string(kindOf(rc)) + ": " + (errorText[0] ? errorText : lib.easy_strerror(rc));
    } else if (!t.headersEnded) {
        response.error = "transfer failed: the connection closed inside the headers";
    } else {
        // Any status counts as success here, a 404 or 500 too: succeeded means that a whole
        // response arrived.
        response.succeeded = true;
        lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
        response.body = std::move(t.body);
    }
    return response;
}

bool hasScheme(const std::string& url, std::string_view scheme) {
    if (url.size() <= scheme.size() + 3) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if ((url[i] | 0x20) != scheme[i]) return false;
    return url.compare(scheme.size(), 3, "://") == 0;
}

}  // namespace

// libcurl and its handle, opened by the first request that needs them.
struct CurlHttpBackend::Curl {
    const CurlLibrary* lib = nullptr;
    CURL* handle = nullptr;
    std::string missing;
    bool tried = false;

    ~Curl() {
        if (handle) lib->easy_cleanup(handle);
    }
    bool open() {
        // The first outcome is final: after a failure later requests fail at once with the reason
        // kept in missing, and it is logged a single time.
        if (tried) return handle != nullptr;
        tried = true;
        lib = curlLibrary(&missing);
        if (!lib) {
            ELOGE(kTag, "%s; https requests will fail", missing.c_str());
            return false;
        }
        handle = lib->easy_init();
        if (!handle) {
            missing = "curl_easy_init failed";
            ELOGE(kTag, "curl_easy_init failed; https requests will fail");
        }
        return handle != nullptr;
    }
};

HttpResponse CurlHttpBackend::fetch(const HttpRequest& request, const HttpLimits& limits) {
    using Clock = std::chrono::steady_clock;
    // Fixed before the first hop, so redirects share the total time instead of each starting it
    // anew.
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(std::max(1L, limits.totalTimeoutMs));
    std::string url = request.url;
    HttpResponse response;
    // A line break in a header would end it early and start another one the caller never meant.
    for (const auto& [name, value] : request.headers) {
        bool fits = !name.empty() && name.find_first_of(":\r\n") == std::string::npos &&
                    value.find_first_of("\r\n") == std::string::npos;
        for (unsigned char c : name) fits = fits && c > ' ' && c != 0x7f;
        if (!fits) {
            response.error = "bad request header: " + name.substr(0, 64);
            return response;
        }
    }
    for (long redirects = 0;; ++redirects) {
        const bool http = hasScheme(url, "http");
        if (!http && !hasScheme(url, "https")) {
            response.error = "bad url: only http and https are fetched: " + url.substr(0, 64);
            return response;
        }
        HttpUrl parsed;
        // Only http under Transport::Auto takes the socket path. Once libcurl has taken over, it
        // follows the remaining redirects itself, even back to http.
        if (http && transport_ == Transport::Auto) {
            if (!parseHttpUrl(url, parsed)) {
                response.error = "bad url: " + url.substr(0, 64);
                return response;
            }
            PlainHttpResult r = plainHttpGet(parsed, request, limits, deadline, stopping_);
            if (r.redirectTo.empty()) return std::move(r.response);
            // With maxRedirects 2, two redirects are followed and the third fails; with 0 the
            // first one does.
            if (redirects >= limits.maxRedirects) {
                response.error =
                    "too many redirects: more than " + std::to_string(limits.maxRedirects);
                return response;
            }
            url = resolveLocation(url, r.redirectTo);
            continue;
        }
        // https (or any URL when libcurl is asked for): the rest of the way through libcurl,
        // within what is left of the limits.
        if (!curl_->open()) {
            response.error = "transfer failed: " + curl_->missing;
            return response;
        }
        HttpLimits rest = limits;
        // Redirects already followed are taken off: 5 allowed and 2 used leave 3. The check above
        // keeps this from going below zero for a limit of zero or more, which matters because
        // libcurl reads -1 as unlimited.
        rest.maxRedirects = limits.maxRedirects - redirects;
        // At least 1, since libcurl takes a timeout of 0 as none at all, and the deadline may
        // already have passed.
        rest.totalTimeoutMs = std::max<long>(
            1, static_cast<long>(
                   std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                       .count()));
        return transfer(*curl_->lib, curl_->handle, url, request, rest, stopping_);
    }
}

CurlHttpBackend::CurlHttpBackend(bool startNow, Transport transport)
    : started_(startNow), transport_(transport), curl_(std::make_unique<Curl>()) {
    // Started in the body, after the initializers have run, because run uses curl_ and the flags
    // at once. Without startNow the thread sleeps and jobs gather until start or the destructor.
    worker_ = std::thread([this] { run(); });
}

void CurlHttpBackend::start() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        started_ = true;
    }
    wake_.notify_all();
}

CurlHttpBackend::~CurlHttpBackend() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex although it is atomic: otherwise the worker could test it, miss the
        // notify and then sleep for good, and the join would hang.
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void CurlHttpBackend::perform(const HttpRequest& request, const HttpLimits& limits,
                              Completion done) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(Job{request, limits, std::move(done)});
    }
    wake_.notify_one();
}

// The worker's whole life: wait for the start, then take jobs until stopping_ is set and the queue
// is empty. Jobs still queued at shutdown are not dropped; each completion is called with
// kHttpErrorCancelled before the destructor returns.
void CurlHttpBackend::run() {
#ifdef __linux__
    // Behind the thread that draws: loading libcurl and its libraries here must not delay a
    // frame on a machine with one free core.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
#endif
    {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return started_ || stopping_.load(); });
    }
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_.load() || !jobs_.empty(); });
            if (jobs_.empty()) break;  // stopping with nothing left
            // The job is moved out and the lock released before the transfer, so perform does not
            // block behind a slow server.
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        HttpResponse response;
        if (stopping_.load()) {
            response.error = kHttpErrorCancelled;
        } else {
            // Nothing may leave this thread: an exception here would end the process.
            try {
                response = fetch(job.request, job.limits);
            } catch (const std::exception& e) {
                response = HttpResponse();
                response.error = std::string("transfer failed: ") + e.what();
            }
            // A transfer cut by the shutdown can fail with other words, so its error is replaced;
            // a response that made it through is delivered as it is.
            if (!response.succeeded && stopping_.load()) response.error = kHttpErrorCancelled;
            if (!response.succeeded && response.error != kHttpErrorCancelled)
                ELOGW(kTag, "GET %s: %s", job.request.url.c_str(), response.error.c_str());
        }
        try {
            job.done(std::move(response));
        } catch (...) {
            ELOGE(kTag, "a completion could not be delivered");
        }
    }
    // Closes the handle on the thread that used it, before the join returns.
    curl_.reset();
}

}  // namespace engine
