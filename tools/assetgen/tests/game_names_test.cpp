// Every asset the game's code names in a string literal is in the built tree: pictures as sheet
// frames or files, and sheets, fonts, sounds, particles and maps as files. A name with "%d" is
// checked for its first value (1), which every numbered family has.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::set<std::string> allFrames(const fs::path& root) {
    static const std::regex key("<key>([^<]+)</key>\\s*<dict>");
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.path().extension() != ".plist") continue;
        std::string xml = slurp(e.path());
        auto at = xml.find("<key>frames</key>");
        if (at == std::string::npos) continue;
        for (auto it = std::sregex_iterator(xml.begin() + static_cast<long>(at), xml.end(), key);
             it != std::sregex_iterator(); ++it)
            out.insert((*it)[1]);
    }
    return out;
}

TEST(GameCode, NamesOnlyAssetsThatExist) {
    fs::path root = BRISK_RUNTIME_DIR;
    std::set<std::string> frames = allFrames(root);
    static const std::regex literal(
        "\"([A-Za-z0-9_/%.]+\\.(png|plist|fnt|wav|mp3|ogg|tmx|ui|xml))\"");
    int names = 0;
    for (const auto& e : fs::recursive_directory_iterator(BRISK_GAME_SOURCE_DIR)) {
        if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
        if (e.path().string().find("/tests/") != std::string::npos) continue;
        std::string src = slurp(e.path());
        for (auto it = std::sregex_iterator(src.begin(), src.end(), literal);
             it != std::sregex_iterator(); ++it) {
            std::string name = (*it)[1];
            for (auto p = name.find("%d"); p != std::string::npos; p = name.find("%d"))
                name.replace(p, 2, "1");
            ++names;
            bool found = frames.count(name) || fs::is_regular_file(root / name) ||
                         fs::is_regular_file(root / "share/Localized_en" / name);
            EXPECT_TRUE(found)
                << e.path().filename().string() << " names " << name
                << ", which is neither a frame of a built sheet nor a file of the tree";
        }
    }
    EXPECT_GT(names, 10) << "the scan found almost no asset names; is the source folder right?";
}

}  // namespace
