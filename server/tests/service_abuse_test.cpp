// The service attacked from the network as an outsider would, against both storages: coins from
// one's own or one friend's code, guessing and flooding from one address or one device, slow
// and silent connections, many connections from one address, pipelined requests, bodies on
// GET, heads that never end; and the codes stored before devices were told apart.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <thread>

#include "inputs.h"
#include "service_harness.h"

namespace service::testing {
namespace {

constexpr const char* kApp = "org.quorvel.tavo.brisk";

std::string device(int n) {
    return "abuse-device-" + std::to_string(100000 + n);
}

std::string redeemTarget(const std::string& code, const std::string& dev) {
    return "/coupon.php?action=use_coupon&code=" + code + "&app=" + kApp + "&device=" + dev;
}

std::string createTarget(const std::string& dev) {
    return "/coupon.php?action=create&app=" + std::string(kApp) + "&device=" + dev;
}

class ServiceAbuseTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(store_.create(GetParam(), error)) << error;
        storage_ = store_.open(error);
        ASSERT_TRUE(storage_) << error;
    }

    void TearDown() override {
        service_.stop();
        storage_.reset();
    }

    // The limits under test only; the others are off, as one loopback address plays everyone.
    static ServiceOptions open() {
        ServiceOptions options;
        options.addressPerMinute = 0;
        options.devicePerMinute = 0;
        options.connections.perAddress = 0;
        options.log = [](const std::string&) {};
        return options;
    }

    void start(ServiceOptions options) { ASSERT_TRUE(service_.start(*storage_, options)); }

    int coinsFrom(const HttpAnswer& a) { return a.status == 200 ? std::atoi(a.body.c_str()) : 0; }

    StorageUnderTest store_;
    std::unique_ptr<Storage> storage_;
    RunningService service_;
};

TEST_P(ServiceAbuseTest, CoinAttacksGainNoMoreThanTheRulesGive) {
    start(open());
    struct Attack {
        const char* name;
        std::function<int()> run;  // the coins it gained
        int coins;
    };
    const Attack attacks[] = {
        {"one's own code redeemed ten times",
         [&] {
             std::string code = service_.get(createTarget(device(1))).body;
             int coins = 0;
             for (int i = 0; i < 10; ++i)
                 coins += coinsFrom(service_.get(redeemTarget(code, device(1))));
             return coins;
         },
         0},
        {"a friend's code spent ten times by one device",
         [&] {
             std::string code = service_.get(createTarget(device(2))).body;
             int coins = 0;
             for (int i = 0; i < 10; ++i)
                 coins += coinsFrom(service_.get(redeemTarget(code, device(3))));
             return coins;
         },
         25},
        {"three friends' codes, each ten times by one device",
         [&] {
             int coins = 0;
             for (int f = 10; f < 13; ++f) {
                 std::string code = service_.get(createTarget(device(f))).body;
                 for (int i = 0; i < 10; ++i)
                     coins += coinsFrom(service_.get(redeemTarget(code, device(4))));
             }
             return coins;
         },
         75},
        {"one device asking for codes 500 times to redeem them elsewhere",
         [&] {
             std::set<std::string> codes;
             for (int i = 0; i < 500; ++i) codes.insert(service_.get(createTarget(device(5))).body);
             int coins = 0;
             for (const auto& code : codes)
                 coins += coinsFrom(service_.get(redeemTarget(code, device(6))));
             return coins;
         },
         25},
    };
    for (const Attack& a : attacks) EXPECT_EQ(a.run(), a.coins) << a.name;
}

// Many requests from one address or one device; the first `answered` are served, the rest get
// 429 with a Retry-After.
TEST_P(ServiceAbuseTest, GuessingAndFloodingMeetTheLimits) {
    struct Burst {
        const char* from;       // the peer's address
        const char* forwarded;  // X-Forwarded-For, or none
        bool sameDevice;        // one device throughout, else a fresh one for each request
        int requests;
        int answered;
    };
    struct Scenario {
        const char* name;
        std::vector<std::string> trustedProxies;
        std::vector<Burst> bursts;
    };
    const Scenario scenarios[] = {
        {"guesses from one address with a fresh device each",
         {},
         {{"127.0.0.2", "", false, 60, 20}}},
        {"another address still gets in",
         {},
         {{"127.0.0.2", "", false, 30, 20}, {"127.0.0.3", "", false, 5, 5}}},
        {"one device from many addresses",
         {},
         {{"127.0.0.4", "", true, 3, 3},
          {"127.0.0.5", "", true, 3, 2},
          {"127.0.0.6", "", true, 3, 0}}},
        {"a forwarded address from an untrusted peer is not believed",
         {},
         {{"127.0.0.7", "198.51.100.1", false, 15, 15},
          {"127.0.0.7", "198.51.100.2", false, 15, 5}}},
        {"behind a trusted proxy each client has its own bucket",
         {"127.0.0.8"},
         {{"127.0.0.8", "198.51.100.1", false, 30, 20},
          {"127.0.0.8", "198.51.100.2", false, 5, 5},
          {"127.0.0.8", "203.0.113.9, 198.51.100.3", false, 25, 20}}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        service_.stop();
        ServiceOptions options = open();
        options.addressBurst = 20;
        options.addressPerMinute = 6;
        options.deviceBurst = 5;
        options.devicePerMinute = 1;
        options.trustedProxies = s.trustedProxies;
        start(options);
        int fresh = 0;
        for (const Burst& b : s.bursts) {
            RawConnection c(service_.port(), b.from);
            ASSERT_TRUE(c.connected());
            std::string extra =
                *b.forwarded ? std::string("X-Forwarded-For: ") + b.forwarded + "\r\n" : "";
            std::string requests;
            for (int i = 0; i < b.requests; ++i)
                requests += getRequest(
                    redeemTarget("ZZZZ9999", b.sameDevice ? device(0) : device(++fresh)), extra);
            ASSERT_TRUE(c.send(requests));
            std::vector<RawAnswer> got = c.answers(static_cast<size_t>(b.requests));
            ASSERT_EQ(got.size(), static_cast<size_t>(b.requests)) << b.from;
            for (int i = 0; i < b.requests; ++i) {
                const RawAnswer& a = got[static_cast<size_t>(i)];
                if (i < b.answered) {
                    EXPECT_EQ(a.status, 200) << b.from << " request " << i;
                    EXPECT_EQ(a.body, "0");
                } else {
                    EXPECT_EQ(a.status, 429) << b.from << " request " << i;
                    EXPECT_GE(std::atoi(a.headers.count("retry-after")
                                            ? a.headers.at("retry-after").c_str()
                                            : "0"),
                              1);
                }
            }
        }
        // Health probes are never limited.
        RawConnection probe(service_.port(), "127.0.0.2");
        std::string probes;
        for (int i = 0; i < 50; ++i) probes += getRequest("/health");
        ASSERT_TRUE(probe.send(probes));
        for (const RawAnswer& a : probe.answers(50)) EXPECT_EQ(a.status, 200);
    }
}

// Slow and silent clients wait in the connection loop, not in a worker: with two workers and
// two dozen of them trickling bytes, a health probe is answered, and each is cut off once its
// time for a request is up.
TEST_P(ServiceAbuseTest, SlowClientsHoldNoWorkerAndAreCutOff) {
    ServiceOptions options = open();
    options.threads = 2;
    options.connections.requestSeconds = 2;
    start(options);
    constexpr int kSlow = 24;
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < kSlow; ++i) {
        slow.push_back(std::make_unique<RawConnection>(service_.port(), "127.0.0.2"));
        ASSERT_TRUE(slow.back()->connected());
    }
    // Half send a head byte by byte, half a whole head and then their body byte by byte.
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        std::string head = getRequest("/checkin.php");
        std::string withBody = getRequest("/checkin.php", "Content-Length: 100\r\n");
        for (int i = 0; i < kSlow; i += 2) slow[static_cast<size_t>(i) + 1]->send(withBody);
        for (size_t step = 0; !done && step < head.size() - 2; ++step) {
            for (int i = 0; i < kSlow; i += 2) {
                slow[static_cast<size_t>(i)]->send(head.substr(step, 1));
                slow[static_cast<size_t>(i) + 1]->send("x");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    for (int i = 0; i < 5; ++i) {
        HttpAnswer a = service_.get("/health");
        EXPECT_EQ(a.status, 200);
        EXPECT_EQ(a.body, "ok");
    }
    for (auto& c : slow) {
        std::vector<RawAnswer> got = c->answers(1, 10);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].status, 408);
        EXPECT_TRUE(c->closedWithin(10));
    }
    done = true;
    trickle.join();
}

TEST_P(ServiceAbuseTest, ConnectionsPerAddressAreBounded) {
    ServiceOptions options = open();
    options.connections.perAddress = 4;
    start(options);
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawConnection>(service_.port(), "127.0.0.2"));
        ASSERT_TRUE(held.back()->send("G"));  // a request begun, never ended
    }
    RawConnection fifth(service_.port(), "127.0.0.2");
    std::vector<RawAnswer> refused = fifth.answers(1, 10);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].status, 429);
    EXPECT_EQ(refused[0].body, "too many connections");
    EXPECT_TRUE(fifth.closedWithin(10));
    // Another address is served, and a freed place is taken again.
    RawConnection other(service_.port(), "127.0.0.3");
    ASSERT_TRUE(other.send(getRequest("/health")));
    EXPECT_EQ(other.answers(1).at(0).status, 200);
    held.pop_back();
    bool served = false;
    for (int attempt = 0; attempt < 50 && !served; ++attempt) {
        RawConnection again(service_.port(), "127.0.0.2");
        again.send(getRequest("/health"));
        std::vector<RawAnswer> got = again.answers(1);
        served = !got.empty() && got[0].status == 200;
        if (!served) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(served);
}

// Requests no client of ours sends are refused as soon as their head is in, without waiting for
// a body that may never come; the connection then ends.
TEST_P(ServiceAbuseTest, OversizedOrUnframedRequestsAreRefusedAtOnce) {
    start(open());
    struct Case {
        const char* name;
        std::string request;
        int status;
    };
    const Case cases[] = {
        {"GET announcing a 10 MiB body", getRequest("/checkin.php", "Content-Length: 10485760\r\n"),
         413},
        {"GET with a 2 KiB body", getRequest("/checkin.php", "Content-Length: 2048\r\n"), 413},
        {"a length past any number",
         getRequest("/health", "Content-Length: 99999999999999999999999\r\n"), 413},
        {"a chunked body", getRequest("/health", "Transfer-Encoding: chunked\r\n"), 501},
        {"a length that is no number", getRequest("/health", "Content-Length: 12abc\r\n"), 400},
        {"two lengths", getRequest("/health", "Content-Length: 1\r\nContent-Length: 2\r\n"), 400},
        {"a 16 KiB header", getRequest("/health", "X-Pad: " + std::string(16384, 'a') + "\r\n"),
         431},
        {"a head that never ends", "GET /health HTTP/1.1\r\nX-Pad: " + std::string(20000, 'a'),
         431},
    };
    for (const Case& c : cases) {
        RawConnection conn(service_.port());
        ASSERT_TRUE(conn.send(c.request)) << c.name;
        std::vector<RawAnswer> got = conn.answers(1, 10);
        ASSERT_EQ(got.size(), 1u) << c.name;
        EXPECT_EQ(got[0].status, c.status) << c.name;
        EXPECT_EQ(got[0].headers["connection"], "close") << c.name;
        EXPECT_TRUE(conn.closedWithin(10)) << c.name;
    }
    // A small body is taken and ignored; the connection goes on.
    RawConnection small(service_.port());
    ASSERT_TRUE(small.send(getRequest("/health", "Content-Length: 5\r\n") + "hello" +
                           getRequest("/health")));
    std::vector<RawAnswer> got = small.answers(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].body, "ok");
    EXPECT_EQ(got[1].body, "ok");
}

TEST_P(ServiceAbuseTest, PipelinedRequestsAreAnsweredInOrder) {
    start(open());
    storage_->setConfig("showCode", "1");
    RawConnection conn(service_.port());
    std::string requests;
    constexpr int kRequests = 200;
    for (int i = 0; i < kRequests; ++i)
        requests += getRequest(i % 2 ? "/health" : "/config.json",
                               i == kRequests - 1 ? "Connection: close\r\n" : "");
    ASSERT_TRUE(conn.send(requests));
    std::vector<RawAnswer> got = conn.answers(kRequests);
    ASSERT_EQ(got.size(), static_cast<size_t>(kRequests));
    for (int i = 0; i < kRequests; ++i) {
        EXPECT_EQ(got[static_cast<size_t>(i)].status, 200) << i;
        EXPECT_EQ(got[static_cast<size_t>(i)].body, i % 2 ? "ok" : R"({"showCode":"1"})") << i;
    }
    EXPECT_TRUE(conn.closedWithin(10));

    // A client that sends its request and closes its side still gets the answer.
    RawConnection halfClosed(service_.port());
    ASSERT_TRUE(halfClosed.send(getRequest("/health")));
    halfClosed.shutdownWrite();
    std::vector<RawAnswer> one = halfClosed.answers(1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].body, "ok");
}

INSTANTIATE_TEST_SUITE_P(Storages, ServiceAbuseTest, ::testing::ValuesIn(kBackends),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace service::testing

namespace service::testing {
namespace {

// The tables as the service kept them before devices were told apart, with a promotion that has
// been used once and a player's own code of that time.
constexpr const char* kOlderStore = R"sql(
CREATE TABLE coupons (
    app        TEXT    NOT NULL,
    code       TEXT    NOT NULL,
    kind       TEXT    NOT NULL,
    coins      INTEGER NOT NULL CHECK (coins >= 0),
    max_uses   INTEGER NOT NULL CHECK (max_uses >= 0),
    uses       INTEGER NOT NULL DEFAULT 0 CHECK (uses >= 0),
    expires_at BIGINT,
    created_at BIGINT  NOT NULL,
    PRIMARY KEY (app, code)
);
CREATE TABLE online_config (
    key   TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
INSERT INTO coupons VALUES ('org.quorvel.tavo.brisk', 'OLDPROMO', 'promotion', 40, 3, 1, NULL, 1);
INSERT INTO coupons VALUES ('org.quorvel.tavo.brisk', 'OLDPLAYR', 'player', 25, 10, 0, NULL, 1);
INSERT INTO online_config VALUES ('showCode', '1');
)sql";

class StoreUpgradeTest : public ::testing::TestWithParam<std::string> {};

TEST_P(StoreUpgradeTest, CodesStoredBeforeDevicesKeepWorking) {
    StorageUnderTest store;
    std::string error;
    ASSERT_TRUE(store.create(GetParam(), error)) << error;
    ASSERT_TRUE(store.execute(kOlderStore, error)) << error;
    ServiceOptions options;
    options.log = [](const std::string&) {};
    struct Step {
        std::string target;
        std::string answer;
    };
    const std::vector<Step> first = {
        {redeemTarget("OLDPROMO", device(1)), "40"},
        {redeemTarget("oldpromo", device(1)), "0"},  // once per device
        {redeemTarget("OLDPROMO", device(2)), "40"},
        {redeemTarget("OLDPLAYR", device(1)), "25"},
        {"/config.json", R"({"showCode":"1"})"},
    };
    // Opened twice: the second opening finds the store up to date and changes nothing.
    const std::vector<Step> second = {
        {redeemTarget("OLDPROMO", device(3)), "0"},  // its three uses are spent
        {redeemTarget("OLDPLAYR", device(1)), "0"},
        {redeemTarget("OLDPLAYR", device(2)), "25"},
    };
    std::string own;
    for (const auto* steps : {&first, &second}) {
        std::unique_ptr<Storage> storage = store.open(error);
        ASSERT_TRUE(storage) << error;
        RunningService service;
        ASSERT_TRUE(service.start(*storage, options));
        for (const Step& s : *steps) EXPECT_EQ(service.get(s.target).body, s.answer) << s.target;
        std::string mine = service.get(createTarget(device(1))).body;
        ASSERT_EQ(mine.size(), 8u);
        if (!own.empty()) {
            EXPECT_EQ(mine, own);
        }
        own = mine;
    }
}

INSTANTIATE_TEST_SUITE_P(Storages, StoreUpgradeTest, ::testing::ValuesIn(kBackends),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace service::testing
