#include "engine/io/http_client.h"

#include "engine/base/task_queue.h"

namespace engine {

std::string urlEncodeComponent(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        }
    }
    return out;
}

void NullHttpBackend::perform(const HttpRequest& request, const HttpLimits&, Completion done) {
    HttpResponse response;
    response.error = kHttpErrorNoNetwork;
    done(std::move(response));
}

HttpClient::HttpClient() : backend_(std::make_unique<NullHttpBackend>()) {
    // Constructed first, the queue outlives the client, so a backend shut down at exit can
    // still post its cancellations.
    (void)mainThreadQueue();
}

HttpClient& HttpClient::getInstance() {
    static HttpClient client;
    return client;
}

void HttpClient::send(HttpRequest request) {
    // Handlers may hold counted node references, which must only be touched on the main
    // thread: the handler stays here, keyed by id, and only the id travels with the transfer.
    uint64_t id = 0;
    {
        std::lock_guard<std::mutex> lock(handlersMutex_);
        id = nextId_++;
        handlers_.emplace(id, std::move(request.onComplete));
    }
    request.onComplete = nullptr;
    HttpBackend::Completion done = [this, id, tag = request.tag](HttpResponse response) {
        response.tag = tag;
        if (!response.succeeded) {
            response.status = 0;
            response.body.clear();
        }
        mainThreadQueue().post([this, id, response = std::move(response)]() {
            std::function<void(const HttpResponse&)> handler;
            {
                std::lock_guard<std::mutex> lock(handlersMutex_);
                auto it = handlers_.find(id);
                if (it == handlers_.end()) return;
                handler = std::move(it->second);
                handlers_.erase(it);
            }
            if (handler) handler(response);
        });
    };
    std::lock_guard<std::mutex> lock(mutex_);
    backend_->perform(request, limits_, std::move(done));
}

void HttpClient::setBackend(std::unique_ptr<HttpBackend> backend) {
    if (!backend) backend = std::make_unique<NullHttpBackend>();
    std::unique_ptr<HttpBackend> old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        old = std::move(backend_);
        backend_ = std::move(backend);
    }
    // Joins the old worker outside the lock.
    old.reset();
}

size_t HttpClient::pendingRequests() const {
    std::lock_guard<std::mutex> lock(handlersMutex_);
    return handlers_.size();
}

void HttpClient::setLimits(const HttpLimits& limits) {
    std::lock_guard<std::mutex> lock(mutex_);
    limits_ = limits;
}

HttpLimits HttpClient::limits() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return limits_;
}

}  // namespace engine
