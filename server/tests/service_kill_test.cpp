// brisk-service killed with SIGKILL while players redeem codes at once, then started again on the
// same store: no code is used more often than its limit, and no use that was answered is lost
// (it still counts after the restart).
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "child_process.h"
#include "inputs.h"
#include "service_harness.h"

namespace service::testing {
using brisk::testing::ChildProcess;
using brisk::testing::readFile;
using brisk::testing::runProgram;
namespace {

const std::string kExe = BRISK_SERVICE_EXE;
constexpr const char* kApp = "org.quorvel.tavo.brisk";
constexpr int kCodes = 6;
constexpr int kUses = 30;
constexpr int kClients = 16;

class ServiceKillTest : public ::testing::TestWithParam<std::string> {};

std::string codeName(int i) {
    return "KILL" + std::to_string(2300 + i);
}

// Serves the store in a child process; its port, or -1.
int serve(ChildProcess& child, const StorageUnderTest& store, const std::string& errPath) {
    // One address plays every client here: its limit is off.
    std::vector<std::string> argv = {kExe, "serve", "--port", "0", "--address-per-minute", "0"};
    for (const auto& f : store.flags()) argv.push_back(f);
    if (!child.start(argv, errPath)) return -1;
    std::optional<std::string> line = child.readLine();
    if (!line || line->rfind("listening on ", 0) != 0) return -1;
    return std::stoi(line->substr(13));
}

// Each redeem comes from a device of its own: a device redeems a code only once.
HttpAnswer redeem(int port, int code) {
    static std::atomic<int> devices{0};
    return httpGet(port, "/coupon.php?action=use_coupon&code=" + codeName(code) + "&app=" + kApp +
                             "&device=kill-test-device-" + std::to_string(devices++));
}

TEST_P(ServiceKillTest, KilledDuringConcurrentRedeemsNoCodeIsOverUsedAndNoAnsweredUseIsLost) {
    StorageUnderTest store;
    std::string error;
    ASSERT_TRUE(store.create(GetParam(), error)) << error;
    {
        std::unique_ptr<Storage> storage = store.open(error);
        ASSERT_TRUE(storage) << error;
        for (int i = 0; i < kCodes; ++i) {
            Coupon c;
            c.app = kApp;
            c.code = canonicalCode(codeName(i));
            c.coins = 100;
            c.maxUses = kUses;
            c.createdAt = 1'393'977'600;
            ASSERT_EQ(storage->insertCoupon(c), InsertOutcome::Inserted);
        }
    }
    const std::string errPath = store.folder() + "/serve.txt";

    // Round 1: clients redeem until the service is killed under them.
    std::map<int, int> paid;
    int unanswered = 0;
    {
        ChildProcess service;
        int port = serve(service, store, errPath);
        ASSERT_GT(port, 0) << readFile(errPath);
        std::mutex m;
        std::atomic<int> answered{0};
        std::atomic<bool> killed{false};
        std::vector<std::thread> clients;
        for (int t = 0; t < kClients; ++t) {
            clients.emplace_back([&, t] {
                for (int n = 0; !killed; ++n) {
                    int code = (t + n) % kCodes;
                    HttpAnswer a = redeem(port, code);
                    std::lock_guard lock(m);
                    if (a.status == 200 && a.body == "100") {
                        ++paid[code];
                        ++answered;
                    } else if (a.status == 0) {
                        ++unanswered;  // the kill caught it: used or not, nobody was paid
                        return;
                    } else {
                        ASSERT_EQ(a.body, "0") << a.status;  // a code already used up
                    }
                }
            });
        }
        // Kill once about half of all uses are taken, with every client in the middle of one.
        while (answered < kCodes * kUses / 2) std::this_thread::yield();
        service.signal(SIGKILL);
        killed = true;
        for (auto& c : clients) c.join();
        EXPECT_EQ(service.wait(), 128 + SIGKILL);
    }

    // Round 2: the restarted service hands out what is left, and not one use more.
    ChildProcess service;
    int port = serve(service, store, errPath);
    ASSERT_GT(port, 0) << readFile(errPath);
    int total = 0;
    for (int code = 0; code < kCodes; ++code) {
        int before = paid[code];
        for (;;) {
            HttpAnswer a = redeem(port, code);
            ASSERT_EQ(a.status, 200);
            if (a.body == "0") break;
            ASSERT_EQ(a.body, "100");
            ++paid[code];
        }
        EXPECT_LE(paid[code], kUses)
            << codeName(code) << " over-used (" << before << " before the kill)";
        total += paid[code];
    }
    // A use the kill caught between its commit and its answer is spent without a payment; only
    // those may be missing.
    EXPECT_GE(total, kCodes * kUses - unanswered);
    service.signal(SIGTERM);
    service.wait();
}

INSTANTIATE_TEST_SUITE_P(Storages, ServiceKillTest, ::testing::ValuesIn(kBackends),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace service::testing
