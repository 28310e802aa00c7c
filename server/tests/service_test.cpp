// The service over HTTP on a loopback port, against both storages: check-in time, own codes,
// redemptions (shapes, letter case, URL-special characters, limits, expiry, concurrency), the
// online configuration, health, bad requests and what the request log may hold.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <latch>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "inputs.h"
#include "service_harness.h"

namespace service::testing {
namespace {

constexpr const char* kApp = "org.quorvel.tavo.brisk";
constexpr const char* kDevice = "test-device-000001";

// One loopback address plays every player here: the request limits are off unless a test sets
// its own.
ServiceOptions unlimited() {
    ServiceOptions options;
    options.addressPerMinute = 0;
    options.devicePerMinute = 0;
    options.connections.perAddress = 0;
    return options;
}

// Runs the service over a fresh store of the kind named by the parameter. Tests reach the same
// data in two ways: through HTTP, and through storage_ directly to set things up. A test that
// needs other options stops service_ and calls startService() again on the same storage.
class ServiceTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(store_.create(GetParam(), error)) << error;
        storage_ = store_.open(error);
        ASSERT_TRUE(storage_) << error;
        startService();
    }

    // The service must stop here and not in its destructor: its clock and log callbacks use now_,
    // logMutex_ and log_, which are declared after service_ and so are destroyed before it. The
    // storage is closed next, before store_ removes the data under it.
    void TearDown() override {
        service_.stop();
        storage_.reset();
    }

    // The clock and the log are replaced whatever the caller passed, so time stands still until a
    // test assigns now_. Both callbacks can run on the service's threads, which is why now_ is
    // atomic and log_ has a mutex.
    void startService(ServiceOptions options = unlimited()) {
        options.clock = [this] { return now_.load(); };
        options.log = [this](const std::string& line) {
            std::lock_guard lock(logMutex_);
            log_.push_back(line);
        };
        ASSERT_TRUE(service_.start(*storage_, std::move(options)));
    }

    // Writes straight to the storage, in the canonical form of the code, while the service is
    // already running. The expiry is an absolute time on the now_ clock; leaving it out stores
    // none.
    void addCode(const std::string& code, int coins, int uses, std::optional<int64_t> expires = {},
                 const std::string& app = kApp) {
        Coupon c;
        c.app = app;
        c.code = canonicalCode(code);
        c.coins = coins;
        c.maxUses = uses;
        c.expiresAt = expires;
        c.createdAt = now_;
        ASSERT_EQ(storage_->insertCoupon(c), InsertOutcome::Inserted) << code;
    }

    // The code and the app are percent-encoded here but the device is not, so a device with
    // special characters has to be encoded by the caller.
    HttpAnswer redeem(const std::string& code, const std::string& app = kApp,
                      const std::string& device = kDevice) {
        return service_.get("/coupon.php?action=use_coupon&code=" + encodeQueryValue(code) +
                            "&app=" + encodeQueryValue(app) + "&device=" + device);
    }

    HttpAnswer create(const std::string& app = kApp, const std::string& device = kDevice) {
        return service_.get("/coupon.php?action=create&app=" + encodeQueryValue(app) +
                            "&device=" + device);
    }

    // Returns a copy made under the lock, so a test can walk the lines while workers may still add
    // to log_.
    std::vector<std::string> logLines() {
        std::lock_guard lock(logMutex_);
        return log_;
    }

    // Declared first so that it is destroyed last, after the Storage object that has its data
    // open.
    StorageUnderTest store_;
    std::unique_ptr<Storage> storage_;
    RunningService service_;
    std::atomic<int64_t> now_{1'393'977'600};  // 5 March 2014, 00:00 UTC
    std::mutex logMutex_;
    std::vector<std::string> log_;
};

TEST_P(ServiceTest, CheckinAnswersTheServiceTimeInDecimalSeconds) {
    // Zero must be answered as "0" and not be taken for a missing time, and 4102444800 is above
    // 2147483647, so it would not fit a signed 32-bit number.
    for (int64_t t : {int64_t{1'393'977'600}, int64_t{0}, int64_t{4'102'444'800}}) {
        now_ = t;
        HttpAnswer a = service_.get("/checkin.php");
        EXPECT_EQ(a.status, 200);
        EXPECT_EQ(a.body, std::to_string(t));
    }
}

TEST_P(ServiceTest, CheckinWithoutAnInjectedClockAnswersTheSystemTime) {
    // startService() always injects a clock, so this test builds a Service by hand and leaves the
    // clock option alone.
    service_.stop();
    ServiceOptions options;
    options.port = 0;
    Service plain(*storage_, options);
    int port = plain.bind();
    ASSERT_GT(port, 0);
    std::thread serving([&] { plain.run(); });
    HttpAnswer a = httpGet(port, "/checkin.php");
    plain.stop();
    serving.join();
    // Checked only after the join: a fatal assertion returns from the test, and destroying a
    // thread that is still joinable would end the whole process.
    ASSERT_EQ(a.status, 200);
    int64_t system = std::time(nullptr);
    int64_t answered = std::stoll(a.body);
    // A minute of slack covers the time between the answer and the local reading of the clock.
    EXPECT_LE(std::llabs(system - answered), 60) << a.body;
}

// Gives a well-formed name of constant length for n from 0 to 899999: device(7) is
// "test-device-100007", 18 characters.
std::string device(int n) {
    return "test-device-" + std::to_string(100000 + n);
}

TEST_P(ServiceTest, EachDeviceGetsOneDistinctUnambiguousCode) {
    std::set<std::string> codes;
    for (int i = 0; i < 100; ++i) {
        HttpAnswer a = create(kApp, device(i));
        ASSERT_EQ(a.status, 200);
        ASSERT_EQ(a.body.size(), 8u) << a.body;
        // The alphabet is the service's own constant, so the test follows it if it changes.
        for (char c : a.body) EXPECT_NE(kCodeAlphabet.find(c), std::string_view::npos) << a.body;
        codes.insert(a.body);
        // Asked again, the device gets the same code.
        EXPECT_EQ(create(kApp, device(i)).body, a.body);
    }
    // A set drops duplicates, so 100 entries mean that no two devices were given the same code.
    EXPECT_EQ(codes.size(), 100u);
    // Another app is another code.
    EXPECT_NE(create("org.example.other", device(0)).body, create(kApp, device(0)).body);
}

TEST_P(ServiceTest, AnOwnCodePaysFriendsOnceEachAndNeverItsOwner) {
    // In whatever letter case it is typed, until its uses run out; and only for its app.
    ServiceOptions options = unlimited();
    options.ownCodeCoins = 30;
    options.ownCodeUses = 3;
    service_.stop();
    startService(options);
    std::string code = create(kApp, device(0)).body;
    ASSERT_EQ(code.size(), 8u);
    std::string lower = code;
    // tolower is undefined for negative values, hence the cast to unsigned char first.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Case {
        std::string code;
        std::string app;
        std::string device;
        std::string answer;
    };
    // The order matters, because the cases share one count of three uses. Devices 1, 2 and 3 are
    // paid and use it up, so device 4 gets "0". The refusals in between must not cost a use: if
    // the owner's first try did, device 3 would already be turned away.
    const Case cases[] = {
        {code, kApp, device(0), "0"},                 // its owner
        {code, "org.example.other", device(1), "0"},  // another app
        {lower, kApp, device(1), "30"},
        {code, kApp, device(1), "0"},  // the same friend again
        {code, kApp, device(2), "30"},
        {code, kApp, device(0), "0"},
        {code, kApp, device(3), "30"},
        {code, kApp, device(4), "0"},  // uses are spent
    };
    for (const Case& c : cases)
        EXPECT_EQ(redeem(c.code, c.app, c.device).body, c.answer) << c.device;
}

TEST_P(ServiceTest, CreateAnswersEmptyTextWhenOwnCodesAreOff) {
    ServiceOptions options = unlimited();
    // An award of zero coins is what turns own codes off; the request is still a good one and
    // answers 200.
    options.ownCodeCoins = 0;
    service_.stop();
    startService(options);
    HttpAnswer a = create();
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, "");
}

TEST_P(ServiceTest, RedeemAnswersTheAwardOrZero) {
    addCode("ABCD2345", 100, 10);
    // The characters here have a meaning in a query string: a bare & would end the value and a
    // bare + could be read as a space. The award of 40 is paid only if all eight arrive as typed.
    addCode("A&B=C%D+", 40, 10);
    // One second in the past and one hour ahead on the fixture's clock, which does not move during
    // the test, so the results do not depend on how long it runs.
    addCode("EXPD2345", 50, 10, now_ - 1);
    addCode("LATE2345", 60, 10, now_ + 3600);
    addCode("OTHR2345", 70, 10, std::nullopt, "org.example.other");
    struct Case {
        std::string code;
        std::string app;
        std::string answer;
    };
    // The code with a zero byte is given its length, 8, because a string made from a plain literal
    // would end after "ABCD". The literal is split because "\0345" would be read as the octal
    // escape \034 followed by a 5.
    const Case cases[] = {
        {"ABCD2345", kApp, "100"},
        {"abcd2345", kApp, "100"},  // codes match in any letter case
        {"ABCD234", kApp, "0"},     // seven characters
        {"ABCD23456", kApp, "0"},   // nine characters
        {"ZZZZ9999", kApp, "0"},    // unknown
        {"A&B=C%D+", kApp, "40"},   // arrives unchanged when percent-encoded
        {"A&B=C%D", kApp, "0"},
        {"EXPD2345", kApp, "0"},  // expired
        {"LATE2345", kApp, "60"},
        {"OTHR2345", kApp, "0"},  // made for another app
        {"OTHR2345", "org.example.other", "70"},
        {"", kApp, "0"},
        {"ABC 2345", kApp, "0"},
        {std::string("ABCD\0"
                     "345",
                     8),
         kApp, "0"},
        {std::string(5000, 'A'), kApp, "0"},
    };
    int player = 0;
    for (const Case& c : cases) {
        // Each case plays a new device, so a "0" cannot come from the rule of one use per device,
        // and "abcd2345" is paid even though "ABCD2345" was redeemed just before.
        HttpAnswer a = redeem(c.code, c.app, device(player++));
        // Only the first 20 characters are printed, which keeps the code of 5000 letters out of
        // the failure message.
        EXPECT_EQ(a.status, 200) << c.code.substr(0, 20);
        EXPECT_EQ(a.body, c.answer) << c.code.substr(0, 20);
    }
}

// The repeat by device 1 is typed in lower case, so a device must be recognized whatever the
// spelling. It also must not count: device 2 still gets the second of the two uses, and device 3
// is the first to find none left.
TEST_P(ServiceTest, ACodeIsRedeemedOncePerDeviceAndNotMoreOftenThanItsLimit) {
    addCode("TWICE234", 7, 2);
    EXPECT_EQ(redeem("TWICE234", kApp, device(1)).body, "7");
    EXPECT_EQ(redeem("twice234", kApp, device(1)).body, "0");
    EXPECT_EQ(redeem("twice234", kApp, device(2)).body, "7");
    EXPECT_EQ(redeem("TWICE234", kApp, device(3)).body, "0");
}

// Two players sharing one device at the same moment still get one use.
TEST_P(ServiceTest, ConcurrentRedeemsFromOneDeviceTakeOneUse) {
    // The limit of 100 is far above the 20 clients, so only the rule of one use per device can
    // hold the payments down to one.
    addCode("SAME2345", 9, 100);
    constexpr int kClients = 20;
    // Holds each thread until the last one has arrived, so that the requests overlap instead of
    // following the order in which the threads were started.
    std::latch go(kClients);
    std::atomic<int> paid{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&] {
            go.arrive_and_wait();
            if (redeem("SAME2345", kApp, device(7)).body == "9") ++paid;
        });
    }
    for (auto& t : clients) t.join();
    EXPECT_EQ(paid, 1);
}

// Many players typing one code at the same moment: the limit holds exactly.
TEST_P(ServiceTest, ConcurrentRedeemsNeverExceedTheLimit) {
    // Each round has a code of its own, RACE1001 and then RACE1005, so uses from the first cannot
    // count in the second.
    for (int limit : {1, 5}) {
        std::string code = "RACE" + std::to_string(1000 + limit);
        addCode(code, 100, limit);
        constexpr int kClients = 50;
        std::latch go(kClients);
        // Anything that is neither an award nor a clean "0", such as a lost connection or a 503,
        // is counted apart, so that a failing storage cannot pass for a limit that held.
        std::atomic<int> paid{0}, refused{0}, other{0};
        std::vector<std::thread> clients;
        for (int i = 0; i < kClients; ++i) {
            // The loop variable is captured by value: by reference, a thread could read it after
            // it has moved on, and two clients might play the same device.
            clients.emplace_back([&, i] {
                go.arrive_and_wait();
                HttpAnswer a = redeem(code, kApp, device(i));
                if (a.status == 200 && a.body == "100") {
                    ++paid;
                } else if (a.status == 200 && a.body == "0") {
                    ++refused;
                } else {
                    ++other;
                }
            });
        }
        for (auto& t : clients) t.join();
        // Equality checks both directions: more payments would break the limit, and fewer would
        // mean that a use was lost in the race. With a limit of 5, 45 of the 50 clients must be
        // refused.
        EXPECT_EQ(paid, limit);
        EXPECT_EQ(refused, kClients - limit);
        EXPECT_EQ(other, 0);
        // The clients were devices 0 to 49, so device 50 is new and can be refused only because
        // the uses are spent.
        EXPECT_EQ(redeem(code, kApp, device(kClients)).body, "0");
    }
}

TEST_P(ServiceTest, UsesAndConfigurationSurviveARestart) {
    addCode("ONCE2345", 100, 1);
    ASSERT_TRUE(storage_->setConfig("showCode", "1"));
    EXPECT_EQ(redeem("ONCE2345", kApp, device(1)).body, "100");
    // The same order as in TearDown: the service lets go of the storage before it is closed.
    // store_ stays, so the next open() finds the same data.
    service_.stop();
    storage_.reset();
    std::string error;
    storage_ = store_.open(error);
    ASSERT_TRUE(storage_) << error;
    startService();
    // A different device asks, so "0" shows that the spent use was kept, not merely that device 1
    // is remembered.
    EXPECT_EQ(redeem("ONCE2345", kApp, device(2)).body, "0");
    EXPECT_EQ(nlohmann::json::parse(service_.get("/config.json").body)["showCode"], "1");
}

TEST_P(ServiceTest, OnlineConfigurationIsAJsonObjectOfTexts) {
    // With nothing set the answer is an empty object, which is not the same as the 503 given when
    // the configuration cannot be read.
    HttpAnswer empty = service_.get("/config.json");
    EXPECT_EQ(empty.status, 200);
    EXPECT_EQ(empty.body, "{}");

    ASSERT_TRUE(storage_->setConfig("showRate", "2"));
    ASSERT_TRUE(storage_->setConfig("showMyCode", "1"));
    ASSERT_TRUE(storage_->setConfig("showMyCode", "0"));  // a second set replaces the value
    // Quotes, a backslash and characters outside ASCII would break or change the document if the
    // value were pasted in without escaping.
    ASSERT_TRUE(storage_->setConfig("note", "say \"hi\" \\ 签到"));
    HttpAnswer a = service_.get("/config.json");
    ASSERT_EQ(a.status, 200);
    auto doc = nlohmann::json::parse(a.body);
    // Compares parsed values and not text, so the order of the keys and the style of escaping are
    // free. The numbers have to stay texts: "2", not 2.
    EXPECT_EQ(doc, nlohmann::json(
                       {{"showRate", "2"}, {"showMyCode", "0"}, {"note", "say \"hi\" \\ 签到"}}));
}

TEST_P(ServiceTest, HealthAnswersOk) {
    HttpAnswer a = service_.get("/health");
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, "ok");
}

TEST_P(ServiceTest, MalformedRequestsAreRefused) {
    struct Case {
        std::string target;
        int status;
    };
    const Case cases[] = {
        {"/coupon.php", 400},
        {"/coupon.php?action=delete&app=org.quorvel.tavo.brisk", 400},
        {"/coupon.php?action=create", 400},
        {"/coupon.php?action=use_coupon&code=ABCD2345", 400},
        {"/coupon.php?action=create&app=" + std::string(65, 'a'), 400},
        {"/coupon.php?action=create&app=" + encodeQueryValue("x' OR '1'='1"), 400},
        {"/nothing.php", 404},
    };
    for (const Case& c : cases) EXPECT_EQ(service_.get(c.target).status, c.status) << c.target;
    // The longest app name accepted is 64 characters; the same request with 65 is among the
    // refusals above.
    EXPECT_EQ(
        service_.get("/coupon.php?action=create&app=" + std::string(64, 'a') + "&device=" + kDevice)
            .status,
        200);
}

TEST_P(ServiceTest, CouponRequestsWithoutAWellFormedDeviceAreRefused) {
    // The limit equals the number of good redeems at the end, so a single use taken by a refused
    // request would leave the tenth device with "0".
    addCode("DEVC2345", 5, 10);
    struct Case {
        std::string device;
        std::string body;
    };
    const Case cases[] = {
        {"", "device required"},
        {"short", "bad device"},
        {std::string(65, 'a'), "bad device"},
        {encodeQueryValue("device with spaces"), "bad device"},
        {encodeQueryValue("dev'ice;--12345678"), "bad device"},
    };
    for (const Case& c : cases) {
        // For the empty case the parameter is left out altogether, not sent without a value.
        std::string tail = c.device.empty() ? "" : "&device=" + c.device;
        // Both actions have to make the same check and give the same text.
        for (std::string target :
             {"/coupon.php?action=create&app=" + std::string(kApp) + tail,
              "/coupon.php?action=use_coupon&code=DEVC2345&app=" + std::string(kApp) + tail}) {
            HttpAnswer a = service_.get(target);
            EXPECT_EQ(a.status, 400) << target;
            EXPECT_EQ(a.body, c.body) << target;
        }
    }
    // None of them took a use.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(redeem("DEVC2345", kApp, device(i)).body, "5");
    // Check-in and the configuration need no device.
    EXPECT_EQ(service_.get("/checkin.php").status, 200);
    EXPECT_EQ(service_.get("/config.json").status, 200);
}

TEST_P(ServiceTest, RequestLogsNameTheActionButNoCode) {
    addCode("SECR2345", 10, 5);
    std::string own = create().body;
    ASSERT_EQ(own.size(), 8u);
    // The answers do not matter here; the two calls are made for the lines they leave in the log.
    redeem("SECR2345");
    redeem("A&B=C%D+");
    // A line is written after its answer went out; stopping waits for every worker.
    service_.stop();
    // A worker logs after its answer went out, so two answers in a row may log in either order.
    std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "request method=GET path=/coupon.php action=create status=200"),
              1);
    EXPECT_GE(std::count(lines.begin(), lines.end(),
                         "request method=GET path=/coupon.php action=use_coupon status=200"),
              1);
    for (const auto& line : lines) {
        // "%26" would show up if the raw query were logged and "A&B" if the decoded code were, so
        // both forms are searched for, along with the device and the code that create() returned.
        for (const std::string& secret :
             {own, std::string("SECR2345"), std::string("A&B"), std::string("%26"),
              std::string("code="), std::string(kDevice)}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
}

// Runs each of the tests above once for every entry of kBackends and uses the entry as the suffix
// of the test's name, as in HealthAnswersOk/sqlite.
INSTANTIATE_TEST_SUITE_P(Storages, ServiceTest, ::testing::ValuesIn(kBackends),
                         [](const auto& info) { return info.param; });

// A storage that has gone away: every answer that would pay coins must be a failure instead.
class BrokenStorage : public Storage {
public:
    bool healthy() override { return false; }
    InsertOutcome insertCoupon(const Coupon&) override { return InsertOutcome::Failed; }
    // A default-constructed OwnCode, like the default Redemption below, has to read as a failure
    // and not as "no code" or "no award": the test expects 503 for both.
    OwnCode ownCode(const Coupon&, const std::string&) override { return {}; }
    Redemption redeem(const std::string&, const std::string&, const std::string&,
                      int64_t) override {
        return {};
    }
    bool setConfig(const std::string&, const std::string&) override { return false; }
    // No value means that the read failed; an empty configuration would be a value and would
    // answer "{}".
    std::optional<OnlineConfig> config() override { return std::nullopt; }
};

TEST(ServiceFailureTest, AStorageFailureAnswers503NeverAnAward) {
    // Declared before the service, so it is still there when the service's destructor stops the
    // serving thread.
    BrokenStorage broken;
    RunningService service;
    ServiceOptions options;
    options.log = [](const std::string&) {};
    ASSERT_TRUE(service.start(broken, options));
    // The coupon requests are well formed, with an app and a valid device, so it is the storage
    // that makes them fail and not the checks that answer 400.
    for (const char* target :
         {"/coupon.php?action=use_coupon&code=ABCD2345&app=a&device=test-device-000001",
          "/coupon.php?action=create&app=a&device=test-device-000001", "/config.json", "/health"}) {
        HttpAnswer a = service.get(target);
        EXPECT_EQ(a.status, 503) << target;
        EXPECT_EQ(a.body, "storage unavailable") << target;
    }
    // Check-in needs only the clock, so it keeps working while the storage is down.
    EXPECT_EQ(service.get("/checkin.php").status, 200);
}

}  // namespace
}  // namespace service::testing
