// Every picture, sheet and font a UI file names is in the built tree: frames in one of the
// sheets the file loads (or a picture file of that name), fonts and sheets as files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A file that can't be opened gives an empty string, so a missing sheet simply yields no frames.
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Starts at the frames key so that dictionaries placed before it are not taken for frames. Within
// that part, a key counts when a dict follows it; keys with plain numbers, such as a frame's x,
// don't match.
std::set<std::string> frameNames(const fs::path& plist) {
    std::set<std::string> out;
    std::string xml = slurp(plist);
    auto at = xml.find("<key>frames</key>");
    if (at == std::string::npos) return out;
    static const std::regex key("<key>([^<]+)</key>\\s*<dict>");
    for (auto it = std::sregex_iterator(xml.begin() + static_cast<long>(at), xml.end(), key);
         it != std::sregex_iterator(); ++it)
        out.insert((*it)[1]);
    return out;
}

TEST(UiFiles, NameOnlyAssetsThatExist) {
    fs::path root = BRISK_RUNTIME_DIR;
    static const std::regex sheetsAttr("sheets=\"([^\"]*)\"");
    // Matches frame="..." and attributes made of letters that end in Frame, such as
    // normalFrame="...". An empty value doesn't match, so it counts as no picture.
    static const std::regex frameAttr("\\b(?:frame|[a-zA-Z]+Frame)=\"([^\"]+)\"");
    // Values that don't end in .fnt are passed over, so a font given by another kind of name is
    // not looked up.
    static const std::regex fontAttr("\\bfont=\"([^\"]+\\.fnt)\"");
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.path().extension() != ".ui") continue;
        ++files;
        std::string ui = slurp(e.path());
        std::string name = fs::relative(e.path(), root).string();
        // Filled afresh for each UI file: a frame from a sheet that only another UI file loads
        // doesn't count.
        std::set<std::string> frames;
        for (auto it = std::sregex_iterator(ui.begin(), ui.end(), sheetsAttr);
             it != std::sregex_iterator(); ++it) {
            std::stringstream list((*it)[1]);
            std::string sheet;
            // The list is split at commas without trimming, so a space after a comma would become
            // part of the path.
            while (std::getline(list, sheet, ',')) {
                if (sheet.empty()) continue;
                EXPECT_TRUE(fs::is_regular_file(root / sheet))
                    << name << " loads the missing sheet " << sheet;
                auto f = frameNames(root / sheet);
                frames.insert(f.begin(), f.end());
            }
        }
        for (auto it = std::sregex_iterator(ui.begin(), ui.end(), frameAttr);
             it != std::sregex_iterator(); ++it) {
            std::string f = (*it)[1];
            bool found = frames.count(f) || fs::is_regular_file(root / f) ||
                         fs::is_regular_file(root / "share/Localized_en" / f);
            EXPECT_TRUE(found) << name << " shows " << f
                               << ", which is neither in its sheets nor a picture file";
        }
        for (auto it = std::sregex_iterator(ui.begin(), ui.end(), fontAttr);
             it != std::sregex_iterator(); ++it)
            EXPECT_TRUE(fs::is_regular_file(root / std::string((*it)[1])))
                << name << " uses the missing font " << (*it)[1];
    }
    // With no UI files the loop above would check nothing and pass, for instance with a wrong root
    // folder.
    EXPECT_GT(files, 0) << "no UI files in the runtime tree " << root;
}

}  // namespace
