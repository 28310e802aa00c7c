// Assets the game cannot play without stop the runner and the window with a message naming the
// file and exit status 3; optional ones that are missing leave the run as it was. Each case plays
// on a copy of the built asset tree (links to its files) with one thing broken.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/png_decoder.h"
#include "png_damage.h"

namespace {

#ifdef BRISK_HEADLESS_EXE

namespace fs = std::filesystem;

constexpr int kMissingAsset = 3;
const fs::path kRuntime = fs::path(BRISK_RUNTIME_DIR).lexically_normal();
constexpr const char* kPieceSheet = "share/candy/share/candy.plist";

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct ProcessRun {
    int status = -1;
    std::string out, err;
};

// A scratch folder with a linked copy of the asset tree at "rt" that a case may break.
class MissingAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("brisk-assets-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path freshTree() {
        fs::path tree = dir_ / "rt";
        fs::remove_all(tree);
        fs::create_directories(tree);
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(kRuntime)) {
            fs::path to = tree / fs::relative(e.path(), kRuntime);
            if (e.is_directory()) {
                fs::create_directories(to);
            } else {
                fs::create_symlink(e.path(), to);
            }
        }
        return tree;
    }
    // The piece sheet without the frame `name`, as a real file in place of the link.
    static void dropFrame(const fs::path& tree, const std::string& name) {
        std::string text = slurp(kRuntime / kPieceSheet);
        std::regex frame("\\s*<key>" + std::regex_replace(name, std::regex("\\."), "\\.") +
                         "</key>\\s*<dict>[\\s\\S]*?</dict>");
        std::string cut =
            std::regex_replace(text, frame, "", std::regex_constants::format_first_only);
        ASSERT_NE(cut, text) << name << " is not in the sheet";
        // Written beside and renamed over the link, so the built tree is never written through it.
        fs::path edited = tree / (std::string(kPieceSheet) + ".edited");
        std::ofstream(edited) << cut;
        fs::rename(edited, tree / kPieceSheet);
    }

    ProcessRun run(const std::string& command) {
        ProcessRun r;
        std::string full = "cd '" + dir_.string() + "' && " + command + " >out.txt 2>err.txt";
        int raw = std::system(full.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = slurp(dir_ / "out.txt");
        r.err = slurp(dir_ / "err.txt");
        return r;
    }
    // The script on the tree at "rt", named relative to the working folder as a user would.
    ProcessRun runScript(const std::string& script) {
        std::ofstream(dir_ / "script.txt") << script;
        return run(std::string("'") + BRISK_HEADLESS_EXE + "' --assets rt --script script.txt");
    }

    fs::path dir_;
};

// Two area bombs swapped: the fill, new pieces, specials and their effects all load.
const std::string kScript =
    "seed 1\nset gl 999\nlevel 7\nput 4 4 2 1\nput 5 4 3 1\nswap 4 4 right\nsettle\ndump\n";

struct BrokenCase {
    const char* label;
    const char* remove;     // a file or folder of the tree to remove, or ""
    const char* dropFrame;  // a frame to take out of the piece sheet, or ""
    const char* what;       // the asset the message names
    int line;               // the script line it stops at, 0 before any
    const char* command;    // that line

    std::string runnerMessage() const {
        std::string asset = std::string("missing or unusable asset ") + what;
        if (line == 0) return "brisk-headless: " + asset + "\n";
        return "brisk-headless: line " + std::to_string(line) + ": " + asset + ": " + command +
               "\n";
    }
    std::string windowMessage() const {
        return std::string("brisk: missing or unusable asset ") + what + "\n";
    }
};

const BrokenCase kEssential[] = {
    {"catalogue", "share/candy/share/stage.xml", "", "share/candy/share/stage.xml", 3, "level 7"},
    {"level map", "share/candy/share/map/m7.tmx", "", "share/candy/share/map/m7.tmx", 3, "level 7"},
    {"piece sheet", kPieceSheet, "", kPieceSheet, 3, "level 7"},
    {"piece sheet's picture", "share/candy/share/candy.png", "", kPieceSheet, 3, "level 7"},
    {"level scene's UI file", "candy/GameScene.ui", "", "candy/GameScene.ui", 3, "level 7"},
    {"a colour's frame, needed by the fill", "", "candy3.png", "sprite frame candy3.png", 3,
     "level 7"},
    {"an area bomb's frame, needed by a put", "", "candy2_bz.png", "sprite frame candy2_bz.png", 4,
     "put 4 4 2 1"},
};

TEST_F(MissingAssetsTest, TheRunnerStopsAtAnEssentialAssetAndNamesIt) {
    for (const BrokenCase& c : kEssential) {
        SCOPED_TRACE(c.label);
        fs::path tree = freshTree();
        if (*c.remove) {
            ASSERT_TRUE(fs::remove(tree / c.remove));
        }
        if (*c.dropFrame) dropFrame(tree, c.dropFrame);
        ProcessRun r = runScript(kScript);
        EXPECT_EQ(r.status, kMissingAsset) << r.err;
        EXPECT_NE(r.err.find(c.runnerMessage()), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("{\"board\""), std::string::npos) << "the run went on";
    }
}

// The title shows no level, so it comes up without the catalogue; the map, the first screen that
// reads it, stops the run as a level does.
TEST_F(MissingAssetsTest, ABrokenCatalogueStopsTheRunnerAtTheMap) {
    struct Case {
        const char* label;
        const char* text;  // the catalogue's content; nullptr: no file
    };
    const Case cases[] = {
        {"missing", nullptr},
        {"unparsable", "<stages><stage>"},
        {"no level after entry 0", "<stages><stage/></stages>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::path tree = freshTree();
        fs::remove(tree / "share/candy/share/stage.xml");
        if (c.text) {
            std::ofstream(tree / "broken.xml") << c.text;
            fs::rename(tree / "broken.xml", tree / "share/candy/share/stage.xml");
        }
        ProcessRun r = runScript("dump\npress lbStart\nwait 1\ndump\n");
        EXPECT_EQ(r.status, kMissingAsset);
        EXPECT_NE(r.out.find("\"scene\":\"MainScene\""), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("\"scene\":\"LevelLayer\""), std::string::npos) << "the run went on";
        EXPECT_NE(r.err.find("missing or unusable asset share/candy/share/stage.xml: "),
                  std::string::npos)
            << r.err;
    }
}

// Sounds, music, fonts, effects, texts, UI pictures and the tile tips are not needed to play:
// without them the run gives the same dumps.
TEST_F(MissingAssetsTest, OptionalAssetsStayOptional) {
    freshTree();
    ProcessRun intact = runScript(kScript);
    ASSERT_EQ(intact.status, 0) << intact.err;
    ASSERT_NE(intact.out.find("{\"board\""), std::string::npos);
    for (const char* optional : {"sounds", "fonts", "font", "share/candy/share/particle",
                                 "share/local", "share/candy/share/tileTip.plist"}) {
        SCOPED_TRACE(optional);
        fs::path tree = freshTree();
        ASSERT_TRUE(fs::exists(tree / optional));
        fs::remove_all(tree / optional);
        ProcessRun r = runScript(kScript);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, intact.out);
    }
}

// Pictures broken behind good checksums pass the header check when loaded and fail when first
// drawn (here by a screenshot): a required one (a piece's, a button that is only its picture)
// stops the run naming it, an optional one is left out with one log line. A header that claims
// an impossible width is caught when its sheet loads.
TEST_F(MissingAssetsTest, BrokenPicturesStopTheRunWhenRequiredAndAreLeftOutOtherwise) {
    enum class Damage { Removed, HugeImageData, FlippedBits, Width46341, Width65536 };
    struct Case {
        const char* label;
        const char* picture;
        Damage damage;
        const char* script;
        int status;
        std::string message;  // on standard error: why it stopped, or the one log line
    };
    const Case cases[] = {
        {"piece sheet, image data claiming 4 GiB", "share/candy/share/candy.png",
         Damage::HugeImageData, "level 7\nshot p.png\n", kMissingAsset,
         "line 2: missing or unusable asset share/candy/share/candy.png: shot p.png"},
        {"piece sheet, bits flipped", "share/candy/share/candy.png", Damage::FlippedBits,
         "level 7\nshot p.png\n", kMissingAsset,
         "line 2: missing or unusable asset share/candy/share/candy.png: shot p.png"},
        {"title buttons, image data claiming 4 GiB", "share/images.png", Damage::HugeImageData,
         "shot t.png\n", kMissingAsset,
         "line 1: missing or unusable asset share/images.png: shot t.png"},
        {"title buttons' sheet removed", "share/images.plist", Damage::Removed, "shot t.png\n",
         kMissingAsset, "brisk-headless: missing or unusable asset MainScene.ui"},
        {"title buttons, 46341 wide", "share/images.png", Damage::Width46341, "shot t.png\n",
         kMissingAsset, "brisk-headless: missing or unusable asset MainScene.ui"},
        {"title buttons, 65536 wide", "share/images.png", Damage::Width65536, "shot t.png\n",
         kMissingAsset, "brisk-headless: missing or unusable asset MainScene.ui"},
        {"a font page", "font/font_banner.png", Damage::HugeImageData, "shot t.png\ndump\n", 0,
         "font/font_banner.png: cannot decode"},
        {"the logo", "share/Localized_en/logo.png", Damage::FlippedBits, "shot t.png\ndump\n", 0,
         "E/texture: logo.png: cannot decode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::path tree = freshTree();
        if (c.damage == Damage::Removed) {
            ASSERT_TRUE(fs::remove(tree / c.picture));
        }
        std::ifstream in(kRuntime / c.picture, std::ios::binary);
        std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), {});
        ASSERT_GT(png.size(), 100u);
        std::vector<uint8_t> bad;
        std::vector<uint8_t> rgba;
        switch (c.damage) {
            case Damage::Removed:
                break;
            case Damage::HugeImageData:
                bad = brisk_testing::withImageDataLength(png, 0xFFFFFFFFu);
                break;
            case Damage::FlippedBits:
                // The first few flips that the decoder cannot get past.
                for (uint32_t seed = 1; seed < 100; ++seed) {
                    bad = brisk_testing::withImageDataBitsFlipped(png, seed, 3);
                    if (!engine::decodePng(bad.data(), bad.size(), rgba).empty()) break;
                }
                ASSERT_NE(engine::decodePng(bad.data(), bad.size(), rgba), "");
                break;
            case Damage::Width46341:
                bad = brisk_testing::withHeaderWidth(png, 46341);
                break;
            case Damage::Width65536:
                bad = brisk_testing::withHeaderWidth(png, 65536);
                break;
        }
        if (!bad.empty()) {
            fs::path edited = tree / (std::string(c.picture) + ".edited");
            std::ofstream(edited, std::ios::binary)
                .write(reinterpret_cast<const char*>(bad.data()),
                       static_cast<std::streamsize>(bad.size()));
            fs::rename(edited, tree / c.picture);
        }
        ProcessRun r = runScript(c.script);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status != 0) {
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            continue;
        }
        EXPECT_NE(r.out.find("\"scene\""), std::string::npos) << "the run went on";
        size_t first = r.err.find(c.message);
        EXPECT_NE(first, std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(c.message, first + 1), std::string::npos) << "logged once";
    }
}

#ifdef BRISK_DESKTOP_EXE
// The window, on SDL's offscreen driver: the same assets stop it before or after it opens. The
// timeout only guards against a window that would keep running.
TEST_F(MissingAssetsTest, TheWindowStopsAtAnEssentialAssetAndNamesIt) {
    fs::create_directories(dir_ / "profile");
    // The GL driver that SDL loads and unloads leaves allocations behind (reported from unknown
    // modules); a leak check of the window process would report those, not ours.
    const std::string command =
        "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
        "XDG_DATA_HOME='" +
        (dir_ / "profile").string() + "' timeout 120 '" + BRISK_DESKTOP_EXE +
        "' --assets rt --level 7 --size 320x568";
    for (const BrokenCase& c : kEssential) {
        if (std::string(c.command).rfind("put", 0) == 0) continue;  // only a script puts pieces
        SCOPED_TRACE(c.label);
        fs::path tree = freshTree();
        if (*c.remove) {
            ASSERT_TRUE(fs::remove(tree / c.remove));
        }
        if (*c.dropFrame) dropFrame(tree, c.dropFrame);
        ProcessRun r = run(command);
        EXPECT_EQ(r.status, kMissingAsset) << r.err;
        EXPECT_NE(r.err.find(c.windowMessage()), std::string::npos) << r.err;
    }
}
#endif

#else
TEST(MissingAssets, NotBuilt) {
    GTEST_SKIP() << "brisk-headless is not part of this build";
}
#endif

}  // namespace
