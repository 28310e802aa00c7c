// brisk-service as an operator runs it: add-code and config set against a store, serve on a
// free port until SIGTERM, and a usage message with exit status 2 for a bad command line.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "child_process.h"
#include "service_harness.h"

namespace service::testing {
using brisk::testing::ChildProcess;
using brisk::testing::readFile;
using brisk::testing::runProgram;
namespace {

const std::string kExe = BRISK_SERVICE_EXE;

// Status stays -1 when the error file or the child could not be made. A real exit gives 0 or more,
// since a killed child counts as 128 plus its signal number.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the service to its end, so it suits only commands that exit by themselves. Output is
// drained before the wait, because a child blocked on a full pipe would never exit.
Outcome runService(const std::vector<std::string>& args, const std::string& folder) {
    std::vector<std::string> argv = {kExe};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess child;
    Outcome run;
    // A file of its own: tests of other processes run beside this one in the same folder.
    std::string errPath = folder + "/stderr-XXXXXX";
    // mkstemp replaces the X's in place, so errPath names the real file afterwards. The descriptor
    // is not needed, as the child is given the path.
    int fd = mkstemp(errPath.data());
    if (fd < 0) return run;
    close(fd);
    if (!child.start(argv, errPath)) return run;
    run.out = child.readAll();
    run.status = child.wait();
    run.err = readFile(errPath);
    unlink(errPath.c_str());
    return run;
}

// Takes args by value, so the caller's list stays as it was. The command words must come first and
// the storage flags after them.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The parameter names the storage backend, and each test gets a store of its own.
class CommandLineTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(store_.create(GetParam(), error)) << error;
    }
    StorageUnderTest store_;
};

TEST_P(CommandLineTest, AddedCodesAndConfigurationAreServedUntilSigterm) {
    const std::string& dir = store_.folder();
    Outcome added =
        runService(with({"add-code", "--coins", "100", "--uses", "1"}, store_.flags()), dir);
    ASSERT_EQ(added.status, 0) << added.err;
    // The code is the first line of output. Without a newline, find gives npos and the whole
    // output is taken.
    std::string code = added.out.substr(0, added.out.find('\n'));
    ASSERT_EQ(code.size(), 8u) << added.out;

    // Eight characters, given in lower case and printed in upper case, with signs that have a
    // meaning of their own in a query string.
    Outcome chosen = runService(
        with({"add-code", "--coins", "5", "--uses", "3", "--code", "a&b=c%d+", "--days", "2"},
             store_.flags()),
        dir);
    ASSERT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_EQ(chosen.out, "A&B=C%D+\n");
    // The upper-case spelling meets the code stored from the lower-case one. A refused duplicate
    // exits with 1, not with the 2 of a usage error.
    Outcome again = runService(
        with({"add-code", "--coins", "5", "--uses", "3", "--code", "A&B=C%D+"}, store_.flags()),
        dir);
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("exists already"), std::string::npos) << again.err;

    ASSERT_EQ(runService(with({"config", "set", "showMyCode", "1"}, store_.flags()), dir).status,
              0);

    ChildProcess server;
    // Port 0 lets the system pick a free port, so the test must read the real one from the
    // server's first line.
    ASSERT_TRUE(
        server.start(with({kExe, "serve", "--port", "0"}, store_.flags()), dir + "/serve.txt"));
    std::optional<std::string> line = server.readLine();
    ASSERT_TRUE(line) << readFile(dir + "/serve.txt");
    ASSERT_EQ(line->rfind("listening on ", 0), 0u) << *line;
    // The prefix "listening on " is 13 characters long, so "listening on 8080" would give 8080.
    int port = std::stoi(line->substr(13));
    ASSERT_GT(port, 0);

    EXPECT_EQ(httpGet(port, "/health").body, "ok");
    std::string app = "&app=org.quorvel.tavo.brisk&device=operator-test-device-";
    // The code has a single use: the first device gets its 100 coins, the second gets 0.
    EXPECT_EQ(httpGet(port, "/coupon.php?action=use_coupon&code=" + code + app + "1").body, "100");
    EXPECT_EQ(httpGet(port, "/coupon.php?action=use_coupon&code=" + code + app + "2").body, "0");
    // Unencoded, the & would end the parameter and the + would be read as a space.
    EXPECT_EQ(httpGet(port, "/coupon.php?action=use_coupon&code=" + encodeQueryValue("A&B=C%D+") +
                                app + "3")
                  .body,
              "5");
    auto config = nlohmann::json::parse(httpGet(port, "/config.json").body);
    EXPECT_EQ(config, nlohmann::json({{"showMyCode", "1"}}));

    // Exit status 0 shows that the server handled the signal and ended itself; killed by it, wait
    // would give 128 + 15 = 143.
    server.signal(SIGTERM);
    EXPECT_EQ(server.wait(), 0);
    std::string log = readFile(dir + "/serve.txt");
    EXPECT_NE(log.find("brisk-service: stopped"), std::string::npos) << log;
    // A coupon code is worth coins to whoever reads it, so it must not appear in the log.
    EXPECT_EQ(log.find(code), std::string::npos) << log;
    EXPECT_EQ(httpGet(port, "/health").status, 0);
}

// The backend's name becomes the test's suffix, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Storages, CommandLineTest, ::testing::ValuesIn(kBackends),
                         [](const auto& info) { return info.param; });

TEST(CommandLineUsageTest, BadCommandLinesPrintUsageAndExitWith2) {
    // Each line should break one rule: "WITH SPC" has the right length of eight, so only its space
    // is wrong, while "SHORT" has five characters.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"launch"},
        {"serve"},                                         // no storage
        {"serve", "--sqlite", "a.db", "--postgres", "x"},  // two storages
        {"serve", "--port", "70000", "--sqlite", "a.db"},  // port out of range
        {"serve", "--port", "80x", "--sqlite", "a.db"},
        {"serve", "--port", "--sqlite", "a.db"},
        {"serve", "--sqlite", "a.db", "--port"},  // option without value
        {"serve", "--sqlite", "a.db", "--sqlite", "b.db"},
        {"serve", "--verbose", "1", "--sqlite", "a.db"},
        {"serve", "--address-per-minute", "-1", "--sqlite", "a.db"},
        {"serve", "--device-burst", "0", "--sqlite", "a.db"},
        {"serve", "--request-seconds", "0", "--sqlite", "a.db"},
        {"serve", "--trusted-proxy", "10.0.0.1,proxy.example", "--sqlite", "a.db"},
        {"serve", "--trusted-proxy", "", "--sqlite", "a.db"},
        {"add-code", "--uses", "1", "--sqlite", "a.db"},  // no --coins
        {"add-code", "--coins", "0", "--uses", "1", "--sqlite", "a.db"},
        {"add-code", "--coins", "-5", "--uses", "1", "--sqlite", "a.db"},
        {"add-code", "--coins", "5", "--uses", "1", "--code", "SHORT", "--sqlite", "a.db"},
        {"add-code", "--coins", "5", "--uses", "1", "--code", "WITH SPC", "--sqlite", "a.db"},
        {"add-code", "--coins", "5", "--uses", "1", "--app", "a b", "--sqlite", "a.db"},
        {"config", "set", "showCode", "--sqlite", "a.db"},
        {"config", "get", "showCode", "1", "--sqlite", "a.db"},
        {"config", "set", "show-code", "1", "--sqlite", "a.db"},
        {"config", "set", "showCode", "1"},
    };
    std::string folder = ::testing::TempDir();
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        // A serve line wrongly accepted would keep running, and this call would hang instead of
        // failing.
        Outcome run = runService(args, folder);
        EXPECT_EQ(run.status, 2) << shown;
        EXPECT_NE(run.err.find("usage:"), std::string::npos) << shown << "\n" << run.err;
    }
    // Help that was asked for goes to standard output with status 0, unlike the usage message
    // after an error.
    Outcome help = runService({"--help"}, folder);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage:"), std::string::npos);
}

TEST(CommandLineUsageTest, ServeFailsWhenThePortIsTaken) {
    StorageUnderTest store;
    std::string error;
    ASSERT_TRUE(store.create("sqlite", error)) << error;
    ChildProcess first;
    ASSERT_TRUE(first.start(with({kExe, "serve", "--port", "0"}, store.flags()),
                            store.folder() + "/first.txt"));
    std::optional<std::string> line = first.readLine();
    ASSERT_TRUE(line);
    // Kept as text, since it goes straight back in as an argument.
    std::string port = line->substr(13);
    // Both servers share one store, and the command line is valid, so the failure is a run-time
    // one with status 1.
    Outcome second = runService(with({"serve", "--port", port}, store.flags()), store.folder());
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("cannot listen"), std::string::npos) << second.err;
    first.signal(SIGTERM);
    EXPECT_EQ(first.wait(), 0);
}

}  // namespace
}  // namespace service::testing
