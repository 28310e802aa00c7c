// What the desktop adds to play, through brisk-headless as a player would meet it: the window's
// loss of focus pausing a level behind its settings dialog, the mouse wheel turning the pages of
// the level map, and the whole game played from the keyboard.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

#ifdef BRISK_HEADLESS_EXE

namespace fs = std::filesystem;

struct PlayRun {
    int status = -1;
    std::vector<nlohmann::json> dumps;
    std::string err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

PlayRun play(const std::string& script) {
    fs::path dir = fs::temp_directory_path() /
                   ("brisk-desktop-play-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    std::ofstream(dir / "script.txt") << script;
    std::string cmd = std::string("'") + BRISK_HEADLESS_EXE + "' --script '" +
                      (dir / "script.txt").string() + "' >'" + (dir / "out.txt").string() +
                      "' 2>'" + (dir / "err.txt").string() + "'";
    PlayRun r;
    int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::istringstream out(slurp(dir / "out.txt"));
    for (std::string line; std::getline(out, line);)
        if (!line.empty() && line.front() == '{')
            r.dumps.push_back(nlohmann::json::parse(line, nullptr, false));
    r.err = slurp(dir / "err.txt");
    fs::remove_all(dir);
    return r;
}

// The page the level map shows last, from its log.
int lastMapPage(const std::string& log) {
    const std::string sign = "current page index: ";
    size_t at = log.rfind(sign);
    return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + sign.size());
}

TEST(DesktopPlay, BackgroundPausesALevelBehindItsSettingsAndStopsItsClock) {
    // Level 99 is timed: its clock shows whether the level went on.
    PlayRun r = play(
        "seed 1\nset gl 999\nlevel 99\ndump\nbackground\ndump\nwait 10\nforeground\ndump\n"
        "background\nforeground\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 4u);
    EXPECT_EQ(r.dumps[0]["dialogs"], nlohmann::json::array());
    EXPECT_EQ(r.dumps[1]["dialogs"], nlohmann::json({"GameSetting"}));
    // Ten seconds away cost at most the second that was running out as the window left.
    EXPECT_GE(r.dumps[2]["lefttime"].get<int>(), r.dumps[1]["lefttime"].get<int>() - 1);
    // With the dialog open already, a second time opens no second one.
    EXPECT_EQ(r.dumps[3]["dialogs"], nlohmann::json({"GameSetting"}));
}

TEST(DesktopPlay, BackgroundOnTheTitleScreenOpensNothing) {
    PlayRun r = play("background\nforeground\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 1u);
    EXPECT_EQ(r.dumps[0]["dialogs"], nlohmann::json::array());
}

TEST(DesktopPlay, TheWheelTurnsTheMapPages) {
    PlayRun forward = play("press lbStart\nwheel -1\nwheel -1\nwait 1\n");
    ASSERT_EQ(forward.status, 0) << forward.err;
    EXPECT_EQ(lastMapPage(forward.err), 2);
    PlayRun back = play("press lbStart\nwheel -1\nwheel -1\nwheel 1\nwheel 3\nwheel 1\nwait 1\n");
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(lastMapPage(back.err), 0) << "the first page is as far back as it goes";
}

TEST(DesktopPlay, TheKeyboardPicksAPieceAndSwapsIt) {
    // Three of colour 1 on row 3 after one swap of (5, 4) down; the cursor starts on (4, 4).
    const std::string board =
        "seed 1\nset gl 999\nlevel 7\nput 3 3 1 0\nput 4 3 1 0\nput 5 4 1 0\nput 5 3 2 0\ndump\n";
    PlayRun r = play(board + "key right\nkey right\nkey space\nkey down\nsettle\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_GT(r.dumps[1]["score"].get<int>(), 0);
    EXPECT_EQ(r.dumps[1]["leftStep"].get<int>(), r.dumps[0]["leftStep"].get<int>() - 1);

    // An arrow without a pick only moves the cursor; a second Enter puts the piece back down.
    PlayRun idle =
        play(board + "key enter\nkey right\nkey enter\nkey enter\nkey down\nsettle\ndump\n");
    ASSERT_EQ(idle.status, 0) << idle.err;
    ASSERT_EQ(idle.dumps.size(), 2u);
    EXPECT_EQ(idle.dumps[1]["score"], 0);
    EXPECT_EQ(idle.dumps[1]["leftStep"], idle.dumps[0]["leftStep"]);
    EXPECT_EQ(idle.dumps[1]["board"], idle.dumps[0]["board"]);
}

TEST(DesktopPlay, TabAndEnterGoFromTheTitleIntoALevel) {
    // Title: Play; map: level 1; its start dialog: the first Enter marks Play, the second presses
    // it.
    PlayRun r =
        play("key tab\nkey enter\ndump\nkey tab\nkey enter\ndump\nkey enter\nkey enter\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 3u);
    EXPECT_EQ(r.dumps[0]["scene"], "LevelLayer");
    EXPECT_EQ(r.dumps[1]["dialogs"], nlohmann::json({"LevelDetailLayer"}));
    EXPECT_EQ(r.dumps[2]["scene"], "GameScene");
    EXPECT_EQ(r.dumps[2]["currentLevel"], 1);
}

TEST(DesktopPlay, TabReachesALevelsButtonsAndAnOpenDialogTakesEscape) {
    PlayRun r = play(
        "seed 1\nset gl 999\nlevel 7\nkey tab\nkey enter\ndump\nkey escape\ndump\n"
        "key shift+tab\nkey enter\ndump\nkey escape\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 4u);
    // Tab marks the settings button first; Enter presses it.
    EXPECT_EQ(r.dumps[0]["dialogs"], nlohmann::json({"GameSetting"}));
    // Escape over the dialog opens no second one.
    EXPECT_EQ(r.dumps[1]["dialogs"], nlohmann::json({"GameSetting"}));
    // Shift+Tab marks the dialog's last button, its close button.
    EXPECT_EQ(r.dumps[2]["dialogs"], nlohmann::json::array());
    // With no dialog, Escape is the level's back key: its settings.
    EXPECT_EQ(r.dumps[3]["dialogs"], nlohmann::json({"GameSetting"}));
}

TEST(DesktopPlay, TheKeyboardBuysAndUsesABooster) {
    // Tab, Tab: the hammer (10 coins). Enter arms it for free; Enter again puts it away, still
    // free. (The boosters' introductions shown already, so no guide takes the presses.)
    PlayRun r = play(
        "seed 1\nset gl 999\nset prop_intro_1003 true\nset prop_intro_1002 true\nlevel "
        "7\ndump\nkey tab\nkey tab\nkey enter\ndump\nkey enter\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 3u);
    EXPECT_EQ(r.dumps[1]["coins"], r.dumps[0]["coins"]) << "arming costs nothing";
    EXPECT_EQ(r.dumps[2]["coins"], r.dumps[0]["coins"]) << "putting it away costs nothing";
    EXPECT_EQ(r.dumps[2]["dialogs"], nlohmann::json::array());

    // The hammer on the cursor's cell: Tabs past the last button back to the board, Enter shows
    // the cursor, Enter hits, and the hit is paid.
    PlayRun hit = play(
        "seed 1\nset gl 999\nset prop_intro_1003 true\nlevel 7\nput 4 4 6 0\ndump\nkey tab\nkey "
        "tab\nkey enter\nkey tab\nkey tab\n"
        "key tab\nkey tab\nkey enter\nkey enter\nsettle\ndump\n");
    ASSERT_EQ(hit.status, 0) << hit.err;
    ASSERT_EQ(hit.dumps.size(), 2u);
    // Level 7 has five colours: the sixth piece put there is gone, and no move was spent.
    EXPECT_NE(hit.dumps[1]["board"][4][4]["type"], 6);
    EXPECT_EQ(hit.dumps[1]["leftStep"], hit.dumps[0]["leftStep"]);
    EXPECT_EQ(hit.dumps[1]["coins"].get<int>(), hit.dumps[0]["coins"].get<int>() - 10);
}

#ifdef BRISK_DESKTOP_EXE
int storedInteger(const fs::path& db, const std::string& key) {
    sqlite3* handle = nullptr;
    int value = -1;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(handle, "SELECT value FROM settings WHERE key = ?1", -1, &st,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(handle);
    return value;
}

// The window on SDL's offscreen driver, closed as a desktop closes it (SIGTERM is SDL's quit):
// its size is in the profile for the next start, which opens with it.
TEST(DesktopPlay, TheWindowsSizeIsRememberedForTheNextStart) {
    struct Folder {
        fs::path path =
            fs::temp_directory_path() / ("brisk-window-place-" + std::to_string(::getpid()));
        Folder() { fs::create_directories(path); }
        ~Folder() { fs::remove_all(path); }
    } folder;
    const fs::path& dir = folder.path;
    const std::string env =
        "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
        "XDG_DATA_HOME='" +
        dir.string() + "' timeout -s TERM 6 '" + BRISK_DESKTOP_EXE + "'";
    const fs::path db = dir / "brisk" / "settings.db";
    ASSERT_NE(std::system((env + " --size 300x500 >/dev/null 2>&1").c_str()), -1);
    EXPECT_EQ(storedInteger(db, "window_width"), 300);
    EXPECT_EQ(storedInteger(db, "window_height"), 500);
    // Without --size the next start takes the stored size, and keeps it.
    ASSERT_NE(std::system((env + " >/dev/null 2>&1").c_str()), -1);
    EXPECT_EQ(storedInteger(db, "window_width"), 300);
    EXPECT_EQ(storedInteger(db, "window_height"), 500);
}
#endif

#else
TEST(DesktopPlay, NotBuilt) {
    GTEST_SKIP() << "brisk-headless is not part of this build";
}
#endif

}  // namespace
