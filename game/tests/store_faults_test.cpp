// The profile store under faults, through the real game: brisk-headless plays a session that
// wins and loses levels, spends lives and buys them back, buys a booster and five more moves;
// it is killed with SIGKILL at every write the store makes to its files, or its disk fills up
// in the middle of the session. A preloaded shim (faults/store_fault_shim.cpp) picks the write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "service.h"
#include "storage.h"
#include "temp_dir.h"

namespace {

#if defined(BRISK_HEADLESS_EXE) && defined(BRISK_FAULT_SHIM)

namespace fs = std::filesystem;
using brisk::testing::ChildProcess;
using brisk::testing::readFile;
using nlohmann::json;

// Everything the store file holds: key -> value as text. Empty when there is no file.
using Table = std::map<std::string, std::string>;

Table readTable(const std::string& db) {
    Table t;
    if (!fs::exists(db)) return t;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT key, value FROM settings", -1, &q, nullptr) ==
            SQLITE_OK) {
            while (sqlite3_step(q) == SQLITE_ROW) {
                auto text = [q](int col) {
                    const unsigned char* s = sqlite3_column_text(q, col);
                    return std::string(s ? reinterpret_cast<const char*>(s) : "");
                };
                t[text(0)] = text(1);
            }
        }
        sqlite3_finalize(q);
    }
    sqlite3_close(h);
    // Every run makes a device identity of its own (random); the rest must match.
    t.erase("deviceId");
    return t;
}

std::string show(const Table& t) {
    std::string out;
    for (const auto& [k, v] : t) out += k + "=" + v + " ";
    return out.empty() ? "(empty)" : out;
}

// One player action: the script lines up to the point where it has shown its result.
using Act = std::vector<std::string>;

std::vector<std::string> bigMove() {
    // Two colour bombs swapped into each other: a move that scores about 9000.
    return {"put 4 4 1 2", "put 5 4 2 2", "swap 4 4 right", "settle"};
}

Act join(std::initializer_list<std::vector<std::string>> parts) {
    Act a;
    for (const auto& p : parts) a.insert(a.end(), p.begin(), p.end());
    return a;
}

std::vector<std::string> times(int n, const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.insert(out.end(), lines.begin(), lines.end());
    return out;
}

// The game web service on a loopback port, its clock fixed, so that check-ins are answered with
// the same day in every run.
class LoopbackService {
public:
    explicit LoopbackService(const fs::path& db) {
        std::string error;
        storage_ = service::openSqliteStorage(db.string(), error);
        if (!storage_) return;
        // The daily tasks' share and rate rewards are on.
        storage_->setConfig("showRateInfo", "1");
        service::ServiceOptions options;
        options.port = 0;
        options.clock = [] { return int64_t{1'394'020'800}; };  // 5 March 2014, noon UTC
        options.log = [](const std::string&) {};
        web_ = std::make_unique<service::Service>(*storage_, options);
        port_ = web_->bind();
        if (port_ > 0) serving_ = std::thread([this] { web_->run(); });
    }
    ~LoopbackService() {
        if (web_) web_->stop();
        if (serving_.joinable()) serving_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    bool running() const { return port_ > 0; }

private:
    std::unique_ptr<service::Storage> storage_;
    std::unique_ptr<service::Service> web_;
    std::thread serving_;
    int port_ = -1;
};

// The session. Each act is what the player sees as one action, from its input to its result
// (a winning move runs to the win dialog), and is followed by a dump.
std::vector<Act> session() {
    return {
        {"net"},  // the title screen and the online configuration, before anything
        {"seed 7", "set gl 999"},
        {"set coins 300"},
        {"level 1"},
        {"swap 0 0 right", "settle"},  // the first swap of the newest level takes a life
        join({{"moves 8"}, times(8, bigMove()), {"wait 4"}}),  // won: life back, level 2, coins
        {"press layerButtons 1", "settle"},                    // next: level 2
        {"swap 0 0 right", "settle"},                          // a life
        join({{"moves 1"}, bigMove(), {"wait 14"}}),           // lost: the fail dialog
        {"press layerButtons 1", "settle"},                    // replay
        {"swap 0 0 right", "settle"},                          // another life
        join({{"moves 1"}, bigMove(), {"wait 14"}}),
        {"press layerButtons 0"},  // the level map
        {"touch 114 540"},         // its "+" on the lives: the lives dialog
        {"press layerButtons 2"},  // one life for coins
        {"press layerButtons 1"},  // the rest for coins
        {"level 7"},
        {"press layerBottom 1"},  // the hammer: its introduction; its price once it is used
        {"tap 2 2", "settle", "tap 2 2", "settle"},
        join({{"moves 1"}, bigMove(), {"wait 14"}}),            // lost: the continue dialog
        {"press layerButtons 1"},                               // five more moves for coins
        join({{"moves 3"}, times(3, bigMove()), {"wait 14"}}),  // won: level 8 unlocked
        {"press layerButtons 0"},                               // the level map
        {"touch 224 540"},         // its "+" on the coins: the daily tasks
        {"press nodes 1", "net"},  // checked in: the day and its coins
        {"press nodes 2"},         // shared: the reward and its flag
        {"press nodes 3"},         // rated: the same
    };
}

std::string scriptOf(const std::vector<Act>& acts) {
    std::string s;
    for (const Act& a : acts) {
        for (const std::string& line : a) s += line + "\n";
        s += "dump\n";
    }
    return s;
}

// What the game shows of the profile in a dump.
json profileOf(const json& dump) {
    return {{"coins", dump["coins"]},
            {"lives", dump["lives"]},
            {"maxLevel", dump["maxLevel"]},
            {"currentLevel", dump["currentLevel"]}};
}

class StoreFaults : public ::testing::Test {
protected:
    void SetUp() override { root = fs::canonical(folder.path()); }

    // The shim's settings for a run on `data`, and what the sanitizers need to accept it.
    static std::vector<std::string> faultEnv(const fs::path& data, const std::string& extra) {
        std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
        std::vector<std::string> env = {
            std::string("LD_PRELOAD=") + BRISK_FAULT_SHIM, "BRISK_FAULT_DIR=" + data.string(),
            // The shim comes before the sanitizer's runtime in the list of libraries.
            "ASAN_OPTIONS=" + asan + (asan.empty() ? "" : ":") + "verify_asan_link_order=0"};
        if (!extra.empty()) env.push_back(extra);
        return env;
    }

    // A new start on `data` with a script that only dumps: how it went.
    struct Restart {
        int status = -1;
        std::string log;
        bool movedAside = false;
        json dump;
    };
    Restart restart(const fs::path& data, const std::string& name) const {
        Restart r;
        fs::path script = root / (name + "-restart.txt");
        std::ofstream(script) << "dump\n";
        ChildProcess game;
        fs::path err = root / (name + "-restart.err");
        if (!game.start({BRISK_HEADLESS_EXE, "--script", script.string(), "--data", data.string()},
                        err.string()))
            return r;
        std::optional<std::string> line = game.readLine();
        game.readAll();
        r.status = game.wait();
        r.log = readFile(err.string());
        for (const auto& e : fs::directory_iterator(data))
            r.movedAside |= e.path().filename().string().find(".corrupt-") != std::string::npos;
        if (line) r.dump = json::parse(*line, nullptr, false);
        return r;
    }

    // The store opened as it was: no error from it, nothing moved aside.
    static void expectCleanStart(const Restart& r) {
        EXPECT_EQ(r.status, 0) << r.log;
        EXPECT_EQ(r.log.find("E/SettingsStore"), std::string::npos) << r.log;
        EXPECT_FALSE(r.movedAside) << "the store was moved aside as corrupt";
        EXPECT_TRUE(r.dump.is_object()) << r.log;
    }

    const brisk::testing::TempDir folder{"brisk-store-faults-"};
    fs::path root;
};

// SIGKILL at every write of the session, then a new start on the same folder: the store opens
// as it was, and holds what the session had stored after its last shown action or after the
// action it was in (never part of one: a price without its purchase, a win without its coins,
// a life both spent and refunded).
TEST_F(StoreFaults, KillAtEveryWriteKeepsWholeActionsOnly) {
    LoopbackService web(root / "service.db");
    ASSERT_TRUE(web.running());
    const std::vector<Act> acts = session();
    const std::string script = scriptOf(acts);
    std::ofstream(root / "session.txt") << script;

    // The session once, an act at a time through a pipe: what the file holds and what the
    // game shows after each act. snapshots[0] is the state before the first act: no file.
    fs::path refData = root / "reference";
    fs::create_directories(refData);
    std::vector<Table> snapshots = {{}};
    std::vector<json> shown = {{{"coins", 50}, {"lives", 5}, {"maxLevel", 1}, {"currentLevel", 1}}};
    {
        ChildProcess game;
        game.setEnvironment(faultEnv(refData, "BRISK_FAULT_TRACE=" + (root / "trace").string()));
        game.setInputPipe(true);
        ASSERT_TRUE(game.start({BRISK_HEADLESS_EXE, "--script", "-", "--data", refData.string(),
                                "--service", web.url()},
                               (root / "reference.err").string()));
        for (size_t i = 0; i < acts.size(); ++i) {
            std::string lines;
            for (const std::string& l : acts[i]) lines += l + "\n";
            ASSERT_TRUE(game.writeInput(lines + "dump\n"));
            std::optional<std::string> dump = game.readLine();
            ASSERT_TRUE(dump) << "act " << i << ": " << readFile((root / "reference.err").string());
            snapshots.push_back(readTable((refData / "settings.db").string()));
            shown.push_back(profileOf(json::parse(*dump)));
        }
        game.closeInput();
        game.readAll();
        ASSERT_EQ(game.wait(), 0) << readFile((root / "reference.err").string());
    }
    // The session did what it is for.
    const Table& last = snapshots.back();
    EXPECT_EQ(last.at("ml"), "8");
    EXPECT_EQ(last.at("life"), "5");
    EXPECT_TRUE(last.count("score1") && last.count("score7") && last.count("prop_intro_1003"));
    EXPECT_TRUE(last.count("checkin") && last.count("shared") && last.count("rated")) << show(last);
    EXPECT_NE(last.at("coins"), "300");
    for (const json& p : shown) EXPECT_TRUE(p["lives"] >= 0 && p["lives"] <= 5) << p;

    const std::string trace = readFile((root / "trace").string());
    const long writes = std::count(trace.begin(), trace.end(), 'w');
    ASSERT_GT(writes, 20) << trace;

    struct Outcome {
        int status = -1;
        size_t actsShown = 0;
        Table after;
        Restart restarted;
    };
    std::vector<Outcome> outcomes(static_cast<size_t>(writes) + 1);
    auto killAt = [&](long n) {
        std::string name = "kill-" + std::to_string(n);
        fs::path data = root / name;
        fs::create_directories(data);
        Outcome& o = outcomes[static_cast<size_t>(n)];
        ChildProcess game;
        game.setEnvironment(faultEnv(data, "BRISK_FAULT_KILL_AT_WRITE=" + std::to_string(n)));
        if (!game.start({BRISK_HEADLESS_EXE, "--script", (root / "session.txt").string(), "--data",
                         data.string(), "--service", web.url()},
                        (root / (name + ".err")).string()))
            return;
        while (std::optional<std::string> line = game.readLine())
            if (!line->empty() && line->front() == '{') ++o.actsShown;
        o.status = game.wait();
        o.restarted = restart(data, name);
        o.after = readTable((data / "settings.db").string());
    };
    // Runs side by side, one a processor (2 to 8: each is a whole game process), each on its
    // own folder.
    std::vector<std::thread> pool;
    std::atomic<long> next{1};
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (long n; (n = next++) <= writes;) killAt(n);
        });
    for (auto& th : pool) th.join();

    for (long n = 1; n <= writes; ++n) {
        const Outcome& o = outcomes[static_cast<size_t>(n)];
        SCOPED_TRACE("killed at write " + std::to_string(n) + " of " + std::to_string(writes) +
                     ", after act " + std::to_string(o.actsShown));
        ASSERT_EQ(o.status, 128 + SIGKILL);
        expectCleanStart(o.restarted);
        if (!o.restarted.dump.is_object()) continue;
        ASSERT_LT(o.actsShown, snapshots.size());
        // Acts 1..actsShown were shown; the kill came during the next one.
        size_t before = o.actsShown, during = std::min(o.actsShown + 1, snapshots.size() - 1);
        size_t match = o.after == snapshots[during] ? during : before;
        EXPECT_EQ(o.after, snapshots[match])
            << "stored: " << show(o.after) << "\nafter act " << before << ": "
            << show(snapshots[before]) << "\nafter act " << during << ": "
            << show(snapshots[during]);
        // The restarted game reads the same profile the session showed at that point.
        EXPECT_EQ(profileOf(o.restarted.dump), shown[match]) << o.restarted.dump.dump();
    }
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The disk fills up mid-session: every write to the store's folder fails with ENOSPC. The game
// goes on with the values it set and says so once; the file keeps its last good content. When
// space comes back the next write stores everything held; a session that ends while the disk
// is still full leaves the file as it was before.
TEST_F(StoreFaults, FullDiskMidSessionKeepsValuesAndTheLastGoodFile) {
    for (bool spaceComesBack : {true, false}) {
        SCOPED_TRACE(spaceComesBack ? "space comes back" : "full to the end");
        fs::path data = root / (spaceComesBack ? "full-then-free" : "full-to-the-end");
        fs::create_directories(data);
        const std::string db = (data / "settings.db").string();
        const fs::path flag = root / "disk-is-full";
        const fs::path err = data.string() + ".err";
        ChildProcess game;
        game.setEnvironment(faultEnv(data, "BRISK_FAULT_FULL=" + flag.string()));
        game.setInputPipe(true);
        ASSERT_TRUE(game.start({BRISK_HEADLESS_EXE, "--script", "-", "--data", data.string()},
                               err.string()));
        auto act = [&](const Act& lines) {
            std::string text;
            for (const std::string& l : lines) text += l + "\n";
            if (!game.writeInput(text + "dump\n")) return json();
            std::optional<std::string> line = game.readLine();
            return line ? json::parse(*line, nullptr, false) : json();
        };

        ASSERT_TRUE(act({"seed 7", "set gl 999", "set coins 300", "level 7"}).is_object());
        const Table good = readTable(db);
        ASSERT_EQ(good.at("coins"), "300");

        std::ofstream(flag).put('x');
        // The hammer's introduction (a tap puts it away), and its price as it smashes a piece.
        json hammer = act({"press layerBottom 1", "tap 4 4", "tap 4 4", "settle"});
        json levelOne = act({"level 1"});
        json swapped = act({"swap 0 0 right", "settle"});  // a life
        ASSERT_TRUE(swapped.is_object()) << readFile(err.string());
        EXPECT_EQ(hammer["coins"], 290) << "the game reads what it set";
        EXPECT_EQ(levelOne["currentLevel"], 1);
        EXPECT_EQ(swapped["lives"], 4);
        EXPECT_EQ(readTable(db), good) << "the file keeps its last committed values";

        Table expected = good;
        if (spaceComesBack) {
            fs::remove(flag);
            json music = act({"set music false"});
            EXPECT_EQ(music["coins"], 290);
            expected["coins"] = "290";
            expected["level"] = "1";
            expected["life"] = "4";
            expected["lst"] = readTable(db).count("lst") ? readTable(db).at("lst") : "missing";
            expected["prop_intro_1003"] = "1";
            expected["music"] = "0";
            EXPECT_EQ(readTable(db), expected) << "the next write stores everything held";
        }
        game.closeInput();
        game.readAll();
        EXPECT_EQ(game.wait(), 0);
        fs::remove(flag);
        std::string log = readFile(err.string());
        EXPECT_EQ(occurrences(log, "E/SettingsStore"), 1u) << log;
        EXPECT_EQ(occurrences(log, "changes are kept in memory"), 1u) << log;
        EXPECT_EQ(occurrences(log, "works again"), spaceComesBack ? 1u : 0u) << log;

        Restart r = restart(data, data.filename().string());
        expectCleanStart(r);
        EXPECT_EQ(readTable(db), expected);
        EXPECT_EQ(r.dump["coins"], spaceComesBack ? 290 : 300);
        EXPECT_EQ(r.dump["lives"], spaceComesBack ? 4 : 5);
        EXPECT_EQ(r.dump["currentLevel"], spaceComesBack ? 1 : 7);
    }
}

#endif

}  // namespace
