// The HTTP client with the desktop backend against a real server on a loopback port, plain http
// on the backend's own sockets and the same through libcurl.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/task_queue.h"
#include "engine/io/curl/curl_http_backend.h"
#include "engine/io/http_client.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

// A port nothing listens on: bound once to learn a free number, then closed.
int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so sin_port is 0 and bind picks a free port; getsockname below is what tells which
    // one.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    // The port is stored in network byte order, so it must be swapped before it goes into a URL.
    return ntohs(addr.sin_port);
}

// Answers one connection with the start of an answer and closes: a server that dies in the
// middle of it. By default headers that promise 100 bytes, then 4 of them.
class EarlyClosingServer {
public:
    // The socket is bound and listening before the thread starts, so a client may connect as soon
    // as the constructor returns: the connection waits in the backlog until accept takes it.
    explicit EarlyClosingServer(
        std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n1700") {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 1);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // The thread owns its copy of the answer but reads fd_ through this, so the object must
        // stay where it is until the destructor has joined the thread.
        thread_ = std::thread([this, answer = std::move(answer)] {
            // Returns -1 when the destructor shuts the socket down before any client came; the
            // thread then ends without answering.
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            // The request is read before the answer goes out: closing a socket with unread input
            // can reset the connection, and the client might then lose the bytes that were
            // written. What was read does not matter.
            char buf[1024];
            (void)!::read(c, buf, sizeof buf);
            (void)!::write(c, answer.data(), answer.size());
            ::close(c);
        });
    }
    // The shutdown wakes a thread still blocked in accept, which the join would otherwise wait for
    // without end. The descriptor is closed last, when the thread can no longer use its number.
    ~EarlyClosingServer() {
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// What one request's handler saw. It needs no lock because handlers are expected to run inside
// drain() on the test's own thread, the same thread that reads these fields.
struct Delivery {
    bool arrived = false;
    bool onMainThread = false;
    HttpResponse response;
};

// Runs each test once per transport against a server that lives as long as the test. Requests go
// out with send(), and their handlers run only when the test drains the main-thread queue, by
// pumpUntil() or by hand.
class HttpClientTest : public ::testing::TestWithParam<CurlHttpBackend::Transport> {
protected:
    // Shared by the routes that answer at or above the limit and by the test that sets it; the
    // expected error text there spells it out as 4096.
    static constexpr size_t kSmallLimit = 4096;

    void SetUp() override {
        // Makes the test's thread the main thread that isMainThread() compares with. The drain
        // then empties the queue of anything left by an earlier test.
        mainThreadQueue().bindToCurrentThread();
        mainThreadQueue().drain();
        // With true the backend takes requests at once; one built with false holds them until
        // start().
        HttpClient::getInstance().setBackend(std::make_unique<CurlHttpBackend>(true, GetParam()));
        // The client is a single instance shared by all tests, so limits set by one would
        // otherwise reach the next.
        HttpClient::getInstance().setLimits(HttpLimits{});

        server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello world", "text/plain");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("oops", "text/plain");
        });
        server_.Get("/echo-header", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("X-Brisk-Token"), "text/plain");
        });
        server_.Get("/echo-param", [](const httplib::Request& req, httplib::Response& res) {
            // The server has already percent-decoded the value, so the body shows what a service
            // would read, not what was on the wire.
            res.set_content(req.get_param_value("code"), "text/plain");
        });
        server_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/hello");
        });
        // Points to itself, so only the client's own bound on redirects ends it.
        server_.Get("/loop", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/loop");
        });
        server_.Get("/exact", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(kSmallLimit, 'x'), "text/plain");
        });
        server_.Get("/over", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(kSmallLimit + 1, 'x'), "text/plain");
        });
        server_.Get("/over-default", [](const httplib::Request&, httplib::Response& res) {
            // 1 << 20 is 1048576, so this body is one byte above the default limit.
            res.set_content(std::string((size_t{1} << 20) + 1, 'x'), "text/plain");
        });
        // No Content-Length: only counting the received bytes can catch it.
        server_.Get("/over-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain",
                                             [](size_t offset, httplib::DataSink& sink) {
                                                 // The offset counts the bytes already written.
                                                 // Chunks go out at 0, 1000, up to 16000, and 17000
                                                 // is the first offset above 4 * 4096 = 16384, so a
                                                 // client that never stopped reading would get 17000
                                                 // bytes.
                                                 if (offset > 4 * kSmallLimit) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 std::string chunk(1000, 'y');
                                                 return sink.write(chunk.data(), chunk.size());
                                             });
        });
        server_.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain",
                                             [](size_t offset, httplib::DataSink& sink) {
                                                 // Three chunks, at offsets 0, 1000 and 2000; at 3000
                                                 // the body ends.
                                                 if (offset >= 3000) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 // A letter per chunk, 'a', 'b', 'c', so a lost,
                                                 // repeated or swapped chunk shows in the body.
                                                 std::string chunk(1000, char('a' + offset / 1000));
                                                 return sink.write(chunk.data(), chunk.size());
                                             });
        });
        // Holds the answer until the test lets go (or a few seconds pass).
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(slowMutex_);
            // The mutex is free while waiting, so TearDown can set the flag. The predicate also
            // covers a flag set before the wait began, when the notification would be missed.
            slowWake_.wait_for(lock, 5s, [this] { return releaseSlow_; });
            res.set_content("late", "text/plain");
        });

        // Binding apart from listening makes the port known here, before the server thread exists.
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        // The loop below waits for the server to run, so no test sends a request, and no TearDown
        // stops the server, before it has started.
        serverThread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }

    void TearDown() override {
        {
            // Releases /slow first: a handler still waiting would hold up the end of the server
            // for as much as 5 seconds.
            std::lock_guard<std::mutex> lock(slowMutex_);
            releaseSlow_ = true;
        }
        slowWake_.notify_all();
        // Shut down before the drain, so that cancellations it queues are run here and do not stay
        // for the next test.
        HttpClient::getInstance().shutdown();
        HttpClient::getInstance().setLimits(HttpLimits{});
        mainThreadQueue().drain();
        // Makes listen_after_bind() return, without which the join would not end.
        server_.stop();
        serverThread_.join();
    }

    std::string url(const std::string& path) const {
        // A numeric address keeps name lookup out of the tests; the one about host names builds
        // its own URL.
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // Sends a request whose handler records how and where it ran.
    void send(const std::string& target, Delivery& into, HttpRequest request = {}) {
        request.url = target;
        // Holds a reference to the caller's Delivery, which must therefore outlive the handler: a
        // test has to drain the completion before that object goes out of scope. A url or handler
        // already in the request is replaced.
        request.onComplete = [&into](const HttpResponse& r) {
            into.arrived = true;
            into.onMainThread = mainThreadQueue().isMainThread();
            into.response = r;
        };
        HttpClient::getInstance().send(std::move(request));
    }

    // Plays the part of the Director: drains the queue between short sleeps until every delivery
    // has arrived. Before each drain nothing may have arrived that was not drained.
    void pumpUntil(const std::vector<const Delivery*>& deliveries) {
        auto allArrived = [&] {
            for (const auto* d : deliveries)
                if (!d->arrived) return false;
            return true;
        };
        // 6000 rounds of 5 ms give the 30 s named in the message below.
        for (int i = 0; i < 6000 && !allArrived(); ++i) {
            size_t arrivedBefore = 0;
            // A bool adds 0 or 1, so the sum is the number of deliveries that have arrived.
            for (const auto* d : deliveries) arrivedBefore += d->arrived;
            std::this_thread::sleep_for(5ms);
            size_t arrivedAfterSleep = 0;
            for (const auto* d : deliveries) arrivedAfterSleep += d->arrived;
            // The queue is not drained during the sleep, so a higher count means some other thread
            // called a handler. A failed ASSERT leaves this function only; the test that called it
            // goes on.
            ASSERT_EQ(arrivedBefore, arrivedAfterSleep) << "a handler ran outside the queue";
            mainThreadQueue().drain();
        }
        ASSERT_TRUE(allArrived()) << "no completion after 30 s";
    }

    Delivery fetch(const std::string& path, HttpRequest request = {}) {
        Delivery d;
        send(url(path), d, std::move(request));
        // Even a request that fails at once must answer through the queue, so nothing can have
        // arrived yet.
        EXPECT_FALSE(d.arrived) << "handler ran inside send()";
        pumpUntil({&d});
        EXPECT_TRUE(d.onMainThread);
        return d;
    }

    httplib::Server server_;
    std::thread serverThread_;
    int port_ = 0;
    // Guards releaseSlow_, which the server's threads read and the test's thread sets.
    std::mutex slowMutex_;
    std::condition_variable slowWake_;
    bool releaseSlow_ = false;
};

// A null body stands for the 3000 bytes of /chunked, which the test builds itself.
struct ResponseCase {
    const char* path;
    long status;
    const char* body;
};

// A 404 or a 500 counts as success because the server did answer. For /redirect the status and
// body are those of /hello, so the redirect itself is not seen by the caller.
TEST_P(HttpClientTest, AResponseOfAnyStatusSucceedsWithItsStatusAndBody) {
    const ResponseCase cases[] = {
        {"/hello", 200, "hello world"},    {"/missing", 404, "not here"}, {"/broken", 500, "oops"},
        {"/redirect", 200, "hello world"}, {"/chunked", 200, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        HttpRequest request;
        request.tag = c.path;
        Delivery d = fetch(c.path, request);
        EXPECT_TRUE(d.response.succeeded);
        EXPECT_EQ(d.response.status, c.status);
        EXPECT_EQ(d.response.body, c.body ? std::string(c.body)
                                          : std::string(1000, 'a') + std::string(1000, 'b') +
                                                std::string(1000, 'c'));
        EXPECT_EQ(d.response.error, "");
        // The tag comes back as it was sent, and after a redirect it is still the first path.
        EXPECT_EQ(d.response.tag, c.path);
    }
}

TEST_P(HttpClientTest, RequestHeadersReachTheServer) {
    HttpRequest request;
    request.headers["X-Brisk-Token"] = "abc 123";
    Delivery d = fetch("/echo-header", request);
    EXPECT_EQ(d.response.status, 200);
    EXPECT_EQ(d.response.body, "abc 123");
}

// A name is looked up, and each of its addresses tried in turn ("localhost" may be ::1 first,
// where the server does not listen).
TEST_P(HttpClientTest, AHostNameIsLookedUpAndItsAddressesTried) {
    Delivery d;
    send("http://localhost:" + std::to_string(port_) + "/hello", d);
    pumpUntil({&d});
    EXPECT_TRUE(d.response.succeeded) << d.response.error;
    EXPECT_EQ(d.response.body, "hello world");
}

// A header that would end the request's line early (and start a header of its own) is not sent.
TEST_P(HttpClientTest, AHeaderWithALineBreakIsNotSent) {
    for (auto [name, value] :
         {std::pair<std::string, std::string>{"X-Brisk-Token", "a\r\nX-Admin: 1"},
          {"X-Brisk\nToken", "a"}}) {
        HttpRequest request;
        request.headers[name] = value;
        Delivery d = fetch("/echo-header", request);
        EXPECT_FALSE(d.response.succeeded);
        // rfind with position 0 can match only at the start, so this tests for a prefix. The text
        // after it is left open.
        EXPECT_EQ(d.response.error.rfind("bad request header: ", 0), 0u) << d.response.error;
    }
}

// Whatever a player types reaches the service unchanged as one query value.
TEST_P(HttpClientTest, EncodedQueryValuesArriveUnchanged) {
    EXPECT_EQ(urlEncodeComponent("aZ09-._~"), "aZ09-._~");
    // A space becomes %20, not a plus sign.
    EXPECT_EQ(urlEncodeComponent("a&b=c d"), "a%26b%3Dc%20d");
    // Each value has a way to break: a bare & would start another parameter, # would end the
    // query, + would be read as a space, and a % could be taken for an escape. The last one holds
    // bytes outside ASCII.
    for (std::string code : {"AB12cd34", "a&b=c d", "100%+?#/", "\xc3\xa9t\xc3\xa9"}) {
        SCOPED_TRACE(code);
        Delivery d = fetch("/echo-param?action=use_coupon&code=" + urlEncodeComponent(code));
        EXPECT_EQ(d.response.status, 200);
        EXPECT_EQ(d.response.body, code);
    }
}

TEST_P(HttpClientTest, BodyLimitAllowsExactlyTheLimitAndFailsAboveIt) {
    HttpLimits limits;
    limits.maxBodyBytes = kSmallLimit;
    HttpClient::getInstance().setLimits(limits);

    // The bound is inclusive: 4096 bytes pass, 4097 do not.
    Delivery exact = fetch("/exact");
    EXPECT_TRUE(exact.response.succeeded);
    EXPECT_EQ(exact.response.body.size(), kSmallLimit);

    // The first body announces its 4097 bytes in Content-Length, the second announces no length
    // and is caught while it arrives. Both must end in the same error, with neither the 200 nor
    // the bytes received so far passed on.
    for (const char* path : {"/over", "/over-chunked"}) {
        SCOPED_TRACE(path);
        Delivery d = fetch(path);
        EXPECT_FALSE(d.response.succeeded);
        EXPECT_EQ(d.response.status, 0);
        EXPECT_EQ(d.response.body, "");
        EXPECT_EQ(d.response.error, "response body larger than 4096 bytes");
    }
}

TEST_P(HttpClientTest, DefaultBodyLimitIsOneMebibyte) {
    Delivery d = fetch("/over-default");
    EXPECT_FALSE(d.response.succeeded);
    EXPECT_EQ(d.response.error, "response body larger than 1048576 bytes");
}

// errorStart is only the beginning of the expected error; an empty one accepts any text.
struct FailureCase {
    const char* name;
    std::string url;
    const char* errorStart;
};

TEST_P(HttpClientTest, NoResponseIsAFailureWithStatusZeroAndAnError) {
    HttpLimits limits;
    // Far below the 5 seconds /slow may hold its answer, so that case ends by timeout. The
    // redirect loop has to reach its own bound within the same 300 ms, or it would report a
    // timeout instead.
    limits.totalTimeoutMs = 300;
    HttpClient::getInstance().setLimits(limits);

    // Each of these serves a single connection, so every case needs a server of its own.
    EarlyClosingServer early;
    // Cut inside a header name: the status line is complete, but the blank line that ends the
    // headers never comes.
    EarlyClosingServer inHeaders("HTTP/1.1 200 OK\r\nContent-Le");
    // Ends with a blank line like real headers, so it is the missing HTTP status line that must
    // make it fail.
    EarlyClosingServer notHttp("SSH-2.0-OpenSSH\r\n\r\n");
    const FailureCase cases[] = {
        {"refused", "http://127.0.0.1:" + std::to_string(closedPort()) + "/", "cannot connect: "},
        // A part of the body is no answer: "1700" of a promised 100 bytes must not pass as one.
        {"closed early", "http://127.0.0.1:" + std::to_string(early.port()) + "/checkin.php",
         "transfer failed: "},
        // libcurl alone calls this a 200 with an empty body.
        {"closed inside the headers",
         "http://127.0.0.1:" + std::to_string(inHeaders.port()) + "/checkin.php",
         "transfer failed: "},
        // No answer either way, whatever its kind (libcurl calls it a bad url).
        {"not an HTTP answer",
         "http://127.0.0.1:" + std::to_string(notHttp.port()) + "/checkin.php", ""},
        {"timeout", url("/slow"), "timed out: "},
        {"redirect loop", url("/loop"), "too many redirects: "},
        {"not http", "file:///etc/hostname", "bad url: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Delivery d;
        send(c.url, d);
        pumpUntil({&d});
        EXPECT_TRUE(d.onMainThread);
        EXPECT_FALSE(d.response.succeeded);
        EXPECT_EQ(d.response.status, 0);
        EXPECT_EQ(d.response.body, "");
        // Checked on its own, since an empty errorStart would also match an empty error.
        EXPECT_FALSE(d.response.error.empty());
        EXPECT_EQ(d.response.error.rfind(c.errorStart, 0), 0u) << d.response.error;
    }
}

// /redirect needs two round trips and /broken one, so requests run side by side could finish out
// of order.
TEST_P(HttpClientTest, RequestsCompleteInTheOrderTheyWereSent) {
    std::vector<std::string> order;
    for (const char* path : {"/hello", "/missing", "/redirect", "/broken"}) {
        HttpRequest request;
        request.url = url(path);
        request.tag = path;
        request.onComplete = [&order](const HttpResponse& r) { order.push_back(r.tag); };
        HttpClient::getInstance().send(std::move(request));
    }
    // Handlers run inside this drain on the test's thread, so the vector needs no lock.
    for (int i = 0; i < 6000 && order.size() < 4; ++i) {
        std::this_thread::sleep_for(5ms);
        mainThreadQueue().drain();
    }
    EXPECT_EQ(order, (std::vector<std::string>{"/hello", "/missing", "/redirect", "/broken"}));
}

TEST_P(HttpClientTest, ARequestIsPendingUntilItsHandlerRan) {
    EXPECT_EQ(HttpClient::getInstance().pendingRequests(), 0u);
    Delivery a, b;
    send(url("/hello"), a);
    send(url("/missing"), b);
    // Still 2 even if the server has answered both by now: the handlers wait for a drain, and a
    // request counts until its handler has run.
    EXPECT_EQ(HttpClient::getInstance().pendingRequests(), 2u);
    pumpUntil({&a, &b});
    EXPECT_EQ(HttpClient::getInstance().pendingRequests(), 0u);
}

// /slow is sent first to keep the worker busy, so the two behind it are still queued at shutdown.
// Cancelling must cover both kinds, and each request still gets its one completion.
TEST_P(HttpClientTest, ShutdownCancelsTheRequestInFlightAndTheQueuedOnes) {
    Delivery slow, queued1, queued2;
    send(url("/slow"), slow);
    send(url("/hello"), queued1);
    send(url("/hello"), queued2);
    std::this_thread::sleep_for(50ms);  // lets the worker start on /slow; either way all cancel

    HttpClient::getInstance().shutdown();  // joins the worker
    // Shutdown only queues the cancelled completions; the handlers run in the drain that follows.
    EXPECT_FALSE(slow.arrived || queued1.arrived || queued2.arrived);
    mainThreadQueue().drain();
    for (const Delivery* d : {&slow, &queued1, &queued2}) {
        EXPECT_TRUE(d->arrived);
        EXPECT_TRUE(d->onMainThread);
        EXPECT_FALSE(d->response.succeeded);
        EXPECT_EQ(d->response.error, kHttpErrorCancelled);
    }
}

TEST_P(HttpClientTest, ABackendNotStartedHoldsRequestsUntilStartAndCancelsThemAtShutdown) {
    auto held = std::make_unique<CurlHttpBackend>(false, GetParam());
    // The client takes ownership below, so this pointer is kept for start() and is used only while
    // that backend is installed.
    CurlHttpBackend* backend = held.get();
    HttpClient::getInstance().setBackend(std::move(held));
    Delivery first, second;
    send(url("/hello"), first);
    send(url("/missing"), second);
    // Long enough for a running worker to answer over loopback, so nothing arriving means the
    // requests are being held.
    std::this_thread::sleep_for(100ms);
    mainThreadQueue().drain();
    EXPECT_FALSE(first.arrived || second.arrived);
    backend->start();
    pumpUntil({&first, &second});
    EXPECT_EQ(first.response.status, 200);
    EXPECT_EQ(second.response.status, 404);

    // A second backend, never started: its request must be cancelled at shutdown although no
    // transfer could begin.
    HttpClient::getInstance().setBackend(std::make_unique<CurlHttpBackend>(false, GetParam()));
    Delivery never;
    send(url("/hello"), never);
    HttpClient::getInstance().shutdown();
    mainThreadQueue().drain();
    EXPECT_TRUE(never.arrived);
    EXPECT_EQ(never.response.error, kHttpErrorCancelled);
}

TEST_P(HttpClientTest, NullBackendAnswersNoNetworkOnTheMainThread) {
    HttpClient::getInstance().setBackend(nullptr);
    HttpRequest request;
    request.tag = "checkin";
    Delivery d;
    // The request is copied, and send() fills in the url and the handler; the tag set above stays.
    send(url("/hello"), d, request);
    EXPECT_FALSE(d.arrived);
    mainThreadQueue().drain();
    // Fatal, because the checks below would otherwise read a response that was never filled in.
    ASSERT_TRUE(d.arrived);
    EXPECT_TRUE(d.onMainThread);
    EXPECT_FALSE(d.response.succeeded);
    EXPECT_EQ(d.response.status, 0);
    EXPECT_EQ(d.response.error, kHttpErrorNoNetwork);
    EXPECT_EQ(d.response.tag, "checkin");
}

// The handler may own main-thread objects; it must be released there too, not on the worker.
TEST_P(HttpClientTest, HandlerIsDestroyedOnTheMainThread) {
    // Its destructor records which thread dropped the last owner of the handler's captures.
    struct Probe {
        explicit Probe(bool* flag) : destroyedOnMain(flag) {}
        bool* destroyedOnMain;
        ~Probe() { *destroyedOnMain = mainThreadQueue().isMainThread(); }
    };
    bool destroyedOnMain = false;
    bool arrived = false;
    {
        // This pointer and the request both end with the inner scope, so from then on only the
        // client's copy of the handler keeps the probe alive.
        auto probe = std::make_shared<Probe>(&destroyedOnMain);
        HttpRequest request;
        request.url = url("/hello");
        request.onComplete = [probe, &arrived](const HttpResponse&) { arrived = true; };
        HttpClient::getInstance().send(std::move(request));
    }
    for (int i = 0; i < 6000 && !arrived; ++i) {
        std::this_thread::sleep_for(5ms);
        mainThreadQueue().drain();
    }
    ASSERT_TRUE(arrived);
    // The flag starts false, so this also fails if the handler is still alive after the drain that
    // ran it.
    EXPECT_TRUE(destroyedOnMain);
}

INSTANTIATE_TEST_SUITE_P(Transports, HttpClientTest,
                         ::testing::Values(CurlHttpBackend::Transport::Auto,
                                           CurlHttpBackend::Transport::Libcurl),
                         [](const auto& info) {
                             // Gives each run a readable name ending in the transport; googletest
                             // needs these names to be unique and made of letters, digits or
                             // underscores.
                             return info.param == CurlHttpBackend::Transport::Auto ? "OwnSockets"
                                                                                   : "Libcurl";
                         });

}  // namespace
}  // namespace engine
