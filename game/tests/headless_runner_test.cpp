// The scripted runner as a program: what a script prints, how it fails, and that a seed fixes
// the whole run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace {

#ifdef BRISK_HEADLESS_EXE

namespace fs = std::filesystem;

struct ScriptRun {
    int status = -1;
    std::vector<std::string> lines;  // stdout
    std::string err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the script through the executable; `options` are added to its command line (quoted by the
// caller), `workingFolder` is where it starts (the test's own when empty).
ScriptRun runScript(const std::string& script, const std::string& options = "",
                    const std::string& workingFolder = "") {
    const brisk::testing::TempDir dir("brisk-runner-");
    std::ofstream(dir / "script.txt") << script;
    std::string cmd = std::string("'") + BRISK_HEADLESS_EXE + "' " + options + " --script '" +
                      (dir / "script.txt").string() + "' >'" + (dir / "out.txt").string() +
                      "' 2>'" + (dir / "err.txt").string() + "'";
    if (!workingFolder.empty()) cmd = "cd '" + workingFolder + "' && " + cmd;
    ScriptRun r;
    int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::istringstream out(slurp(dir / "out.txt"));
    for (std::string line; std::getline(out, line);) r.lines.push_back(line);
    r.err = slurp(dir / "err.txt");
    return r;
}

// The first line of the run's output that is a JSON object.
nlohmann::json dumpOf(const ScriptRun& r, size_t index = 0) {
    for (const std::string& l : r.lines) {
        if (l.empty() || l.front() != '{') continue;
        if (index-- == 0) return nlohmann::json::parse(l, nullptr, false);
    }
    return {};
}

TEST(HeadlessRunner, LevelOneDumpsAFullBoardWithoutLines) {
    ScriptRun r = runScript("seed 7\nlevel 1\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json d = dumpOf(r);
    ASSERT_TRUE(d.is_object()) << "no dump line";
    EXPECT_EQ(d["scene"], "GameScene");
    EXPECT_EQ(d["leftStep"], 20);
    EXPECT_EQ(d["isFinish"], false);
    const nlohmann::json& board = d["board"];
    ASSERT_EQ(board.size(), 9u);
    int type[9][9];
    for (int x = 0; x < 9; ++x) {
        ASSERT_EQ(board[x].size(), 9u);
        for (int y = 0; y < 9; ++y) {
            ASSERT_TRUE(board[x][y].is_object()) << "empty cell " << x << "," << y;
            type[x][y] = board[x][y]["type"];
            EXPECT_EQ(d["ice"][x][y], 1);
        }
    }
    for (int x = 0; x < 9; ++x) {
        for (int y = 0; y < 9; ++y) {
            bool row = x <= 6 && type[x][y] == type[x + 1][y] && type[x][y] == type[x + 2][y];
            bool column = y <= 6 && type[x][y] == type[x][y + 1] && type[x][y] == type[x][y + 2];
            EXPECT_FALSE(row || column) << "a line from " << x << "," << y;
        }
    }
}

// A dump line is written by hand, not through a json tree: it must be the very line the tree
// would give (keys in order, every separator, numbers, null cells, the dialogs' names), on the
// title, the map with a dialog, and a level after a move and at its end.
TEST(HeadlessRunner, DumpLinesAreWhatAJsonTreeWouldWrite) {
    ScriptRun r = runScript(
        "dump\npress lbStart\nwait 1\ntouch 70 419\ndump\n"
        "seed 3\nset gl 999\nlevel 7\nput 4 4 1 7 5\nswap 4 4 right\nsettle\ndump\n"
        "moves 0\nput 2 3 2 0\nput 4 3 2 0\nput 3 4 2 0\nswap 3 4 down\nsettle\nwait 8\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 4u) << r.err;
    for (const std::string& line : r.lines) {
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << line;
        EXPECT_EQ(j.dump(), line);
    }
    EXPECT_EQ(dumpOf(r, 1)["dialogs"], nlohmann::json::array({"LevelDetailLayer"}));
    EXPECT_EQ(dumpOf(r, 2)["board"][4][4]["countdown"].is_number(), true);
    EXPECT_FALSE(dumpOf(r, 3)["dialogs"].empty()) << r.lines[3];
}

TEST(HeadlessRunner, BadLinesStopTheRunWithTheirNumber) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"seed 1\nfly 3 4\ndump\n", "line 2: unknown command 'fly'"},
        {"# a comment\n\nlevel x\n", "line 3: usage: level N"},
        {"level 1\nswap 4 4 sideways\n", "line 2: direction must be"},
        {"put 1 1 1 0\n", "line 1: no level is open"},
        {"level 999\n", "line 1: level 999 is not in the catalogue"},
        // Out of range: refused, never wrapped, unbounded or taken as nothing.
        {"level 4294967297\n", "line 1: usage: level N"},
        {"set coins 99999999999\n", "line 1: VALUE must be an integer"},
        {"seed 1\nwait 1e9\n", "line 2: usage: wait SECONDS (0 to 3600)"},
        {"wait inf\n", "line 1: usage: wait SECONDS"},
        {"wait nan\n", "line 1: usage: wait SECONDS"},
        {"touch nan 3\n", "line 1: usage: touch X Y"},
    };
    for (const Case& c : cases) {
        ScriptRun r = runScript(c.script);
        EXPECT_NE(r.status, 0) << c.script;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << "\nstderr: " << r.err;
        EXPECT_TRUE(dumpOf(r).is_null()) << "the run went on after the bad line: " << c.script;
    }
}

// What no script holds: a line longer than any command (or one that never ends, as from
// /dev/zero) and bytes that are no text. Refused at that line, with an echo that is short and
// shows every byte as text.
TEST(HeadlessRunner, LinesNoScriptHoldsAreRefusedWithAShortEscapedEcho) {
    std::string binary;
    uint32_t seed = 7;
    while (binary.size() < 2'000'000) {
        seed = seed * 1103515245u + 12345u;
        char c = static_cast<char>(seed >> 24);
        if (c != '\n') binary += c;
    }
    struct Case {
        const char* label;
        std::string script;  // empty: /dev/zero
        std::string message;
    };
    const Case cases[] = {
        {"/dev/zero", "", "line 1: longer than 4096 bytes, so no command: \\x00\\x00"},
        {"a 2 MB binary line", "seed 1\n" + binary + "\ndump\n", "line 2: longer than 4096 bytes"},
        {"control bytes and broken UTF-8",
         std::string("seed 1\nfoo\x01\x00"
                     "bar\xff\xfe \xe7\xad\xbe\n",
                     22) +
             "dump\n",
         "line 2: unknown command 'foo\\x01\\x00bar\\xff\\xfe': foo\\x01\\x00bar\\xff\\xfe "
         "\xe7\xad\xbe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScriptRun r;
        if (c.script.empty()) {
            fs::path err = fs::temp_directory_path() / ("brisk-zero-" + std::to_string(::getpid()));
            std::string cmd = std::string("timeout 60 '") + BRISK_HEADLESS_EXE +
                              "' --script /dev/zero >/dev/null 2>'" + err.string() + "'";
            int raw = std::system(cmd.c_str());
            r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            r.err = slurp(err);
            fs::remove(err);
        } else {
            r = runScript(c.script);
            EXPECT_TRUE(dumpOf(r).is_null()) << "the run went on";
        }
        EXPECT_EQ(r.status, 1);
        size_t at = r.err.find("brisk-headless: " + c.message);
        ASSERT_NE(at, std::string::npos) << r.err.substr(0, 2000);
        std::string echo = r.err.substr(at, r.err.find('\n', at) - at);
        EXPECT_LT(echo.size(), 500u) << echo;
        for (char ch : echo) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << echo;
    }
    // The bound itself: a comment of exactly 4096 bytes is a line like any other.
    ScriptRun longest = runScript("# " + std::string(4094, 'x') + "\ndump\n");
    EXPECT_EQ(longest.status, 0) << longest.err;
    EXPECT_FALSE(dumpOf(longest).is_null());
}

TEST(HeadlessRunner, DataThatIsNotAFolderIsRefused) {
    const brisk::testing::TempDir dir("brisk-runner-data-");
    const fs::path file = dir / "data";
    std::ofstream(file) << "not a folder";
    ScriptRun r = runScript("dump\n", "--data '" + file.string() + "'");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("is not a folder"), std::string::npos) << r.err;
}

TEST(HeadlessRunner, TheSeedFixesTheRun) {
    // Level 7 fills its board at random; a swap and its cascades follow the same seed.
    const std::string script = "level 7\ndump\nswap 4 4 right\nsettle\ndump\n";
    ScriptRun a = runScript("seed 42\n" + script);
    ScriptRun b = runScript("seed 42\n" + script);
    ScriptRun c = runScript("seed 43\n" + script);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    ASSERT_EQ(c.status, 0) << c.err;
    ASSERT_FALSE(dumpOf(a, 1).is_null());
    EXPECT_EQ(a.lines, b.lines);
    EXPECT_NE(dumpOf(a)["board"], dumpOf(c)["board"]);
}

// A board wholly preset by its map, with no refill (every column begins at a "begin" top) and a
// bear: after the first move the only random choice is where the bear jumps, an lrand48() choice
// of the level's own random stream. That too must follow the run's seed.
TEST(HeadlessRunner, TheSeedDecidesTheLevelsOwnChoicesToo) {
    const std::string map =
        (fs::path(__FILE__).parent_path() / "fixtures/runner/bear.tmx").string();
    const std::string script =
        "set gl 999\nlevel 7 map " + map + "\nswap 0 1 right\nsettle\ndump\n";
    auto bearCell = [](const nlohmann::json& d) {
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y)
                if (d["board"][x][y].is_object() && d["board"][x][y]["type"] == 109)
                    return x * 9 + y;
        return -1;
    };
    std::set<int> cells;
    for (int seed : {1, 2, 3}) {
        ScriptRun r = runScript("seed " + std::to_string(seed) + "\n" + script);
        ASSERT_EQ(r.status, 0) << r.err;
        nlohmann::json d = dumpOf(r);
        ASSERT_TRUE(d.is_object());
        ASSERT_EQ(d["leftStep"], 24) << "the move was not played";
        ASSERT_NE(bearCell(d), 6 * 9 + 6) << "the bear did not jump";
        cells.insert(bearCell(d));
        if (seed == 1) {
            EXPECT_EQ(runScript("seed 1\n" + script).lines, r.lines);
        }
    }
    EXPECT_EQ(cells.size(), 3u) << "three seeds, the bear jumped to the same cell";
}

// The asset folder named relative to where the runner starts: every file is found, and the run
// is the one the build's own tree gives.
TEST(HeadlessRunner, RelativeAssetFolderLoadsEverything) {
    const fs::path runtime = fs::path(BRISK_RUNTIME_DIR).lexically_normal();
    const std::string script = "seed 3\nlevel 7\nswap 4 4 right\nsettle\ndump\n";
    ScriptRun own = runScript(script);
    ScriptRun relative = runScript(script, "--assets '" + runtime.filename().string() + "'",
                                   runtime.parent_path().string());
    ASSERT_EQ(own.status, 0) << own.err;
    ASSERT_EQ(relative.status, 0) << relative.err;
    EXPECT_EQ(relative.lines, own.lines);
    EXPECT_EQ(relative.err, own.err);
    for (const char* sign : {"not found", "cannot read", "cannot be loaded"})
        EXPECT_EQ(relative.err.find(sign), std::string::npos) << relative.err;
}

// A runner driven through a pipe and ended by SIGTERM between two lines: its log is written in
// blocks, yet standard error holds every line the game logged for the script lines it ran, in
// order, each script line's as soon as it has run, and SIGTERM is still what ended it.
TEST(HeadlessRunner, ALogInBlocksIsCompleteWhenTheRunIsKilled) {
    // The profile lives in the test's folder: a killed runner cannot remove a folder of its own.
    const brisk::testing::TempDir dir("brisk-runner-term-");
    const fs::path out = dir / "out.txt", err = dir / "err.txt", data = dir / "data";
    int in[2];
    ASSERT_EQ(::pipe(in), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::close(in[0]);
        ::close(in[1]);
        if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr))
            ::_exit(127);
        ::execl(BRISK_HEADLESS_EXE, BRISK_HEADLESS_EXE, "--script", "-", "--data", data.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    // A runner still going when an assertion ends the test early is ended with it.
    struct Reaper {
        pid_t pid;
        int fd;
        ~Reaper() {
            if (fd >= 0) ::close(fd);
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } reaper{pid, in[1]};
    const std::string script = "seed 1\nset gl 999\nlevel 7\nswap 4 4 right\nsettle\ndump\n";
    ASSERT_EQ(::write(in[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
    // The dump is written once every line before it has run; then the runner waits for more.
    for (int i = 0; i < 3000 && slurp(out).find('\n') == std::string::npos; ++i) ::usleep(10'000);
    ASSERT_NE(slurp(out).find("\"scene\":\"GameScene\""), std::string::npos) << slurp(err);
    // A line without output after it: its log lines come out once it has run.
    const std::string more = "swap 3 3 up\n";
    ASSERT_EQ(::write(in[1], more.data(), more.size()), static_cast<ssize_t>(more.size()));
    const std::string sentinel = "processClick x: 3, y: 3";
    for (int i = 0; i < 3000 && slurp(err).find(sentinel) == std::string::npos; ++i)
        ::usleep(10'000);
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    reaper.pid = -1;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    const std::string log = slurp(err);
    // The level's lines, the swap's and the settle's, in the order they were logged.
    size_t at = 0;
    for (const char* line : {"D/GameScene: onEnter", "D/GameScene: processClick x: 4, y: 4",
                             "D/GameScene: move right", "D/GameScene: onSwapEnd",
                             "D/GameScene: promptCandys", "D/GameScene: processClick x: 3, y: 3"}) {
        size_t found = log.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << " after byte " << at << " of\n" << log;
        if (found != std::string::npos) at = found;
    }
}

#else
TEST(HeadlessRunner, NotBuilt) {
    GTEST_SKIP() << "brisk-headless is not part of this build";
}
#endif

}  // namespace
