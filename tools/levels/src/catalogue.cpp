/*
 * Turns catalogue XML into a vector of LevelInfo and reports whatever breaks the rules.
 * readCatalogue walks the children of the root, and readLevel fills one entry from its nine
 * fields. Entries after the first that could be read then go through checkPlayable, which only
 * reports and changes nothing. Problems within an entry do not stop the walk, so one run can
 * report faults in several levels. A returned vector therefore does not mean the catalogue passed;
 * the Report tells that.
 */
#include "catalogue.h"

#include <tinyxml2.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "board/xml_problem.h"

namespace levels {
namespace {

constexpr int kMaxCount = 9999;

// Text that does not start with a number gives 0 and trailing characters are ignored: "12x" reads
// as 12.
int atoiLike(const std::string& s) {
    return std::atoi(s.c_str());
}

// Empty items between delimiters are kept, so later items hold their positions, but an empty last
// item is dropped: "3,,5" gives three items, "3,5," gives two.
std::vector<std::string> split(const std::string& text, char delimiter) {
    std::vector<std::string> items;
    if (text.empty()) return items;
    std::string current;
    for (char c : text) {
        if (c == delimiter) {
            items.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) items.push_back(current);
    return items;
}

// Null counts as blank, so GetText() can be passed in directly.
bool blank(const char* s) {
    if (s == nullptr) return true;
    for (; *s; ++s) {
        // isspace is undefined for negative values, which a plain char can hold for non-ASCII
        // bytes, hence the cast.
        if (!std::isspace((unsigned char)*s)) return false;
    }
    return true;
}

// Stops at the first problem and returns false; the level may then be partly filled, so its
// numbers count only when the result is true.
bool readLevel(const tinyxml2::XMLElement* e, size_t index, const std::string& file,
               LevelInfo& level, Report& report) {
    // The order fixes the indices into texts below: 6 is fruit, 7 is candy, 8 is candynum.
    static constexpr const char* kNames[9] = {"stageid", "move",      "onestar",
                                              "twostar", "threestar", "passtype",
                                              "fruit",   "candy",     "candynum"};
    std::string texts[9];
    for (int i = 0; i < 9; ++i) {
        const tinyxml2::XMLElement* child = e->FirstChildElement(kNames[i]);
        if (child == nullptr || blank(child->GetText())) {
            report.error("%s: line %d: level entry %zu: '%s' is %s", file.c_str(), e->GetLineNum(),
                         index, kNames[i], child ? "empty" : "missing");
            return false;
        }
        texts[i] = child->GetText();
    }
    level.stageid = atoiLike(texts[0]);
    level.move = atoiLike(texts[1]);
    level.onestar = atoiLike(texts[2]);
    level.twostar = atoiLike(texts[3]);
    level.threestar = atoiLike(texts[4]);
    level.passtype = atoiLike(texts[5]);
    level.candynum = atoiLike(texts[8]);
    auto fruit = split(texts[6], ',');
    if (fruit.size() < 2) {
        report.error("%s: line %d: level entry %zu: 'fruit' needs two items", file.c_str(),
                     e->GetLineNum(), index);
        return false;
    }
    level.fruit[0] = atoiLike(fruit[0]);
    level.fruit[1] = atoiLike(fruit[1]);
    auto candy = split(texts[7], ',');
    int count = candy.empty() ? 0 : atoiLike(candy[0]);
    // The bound of 4 is the size of the target arrays. Testing for a negative count first keeps
    // the size_t conversion meaningful. "2,1,20,3,20" announces two targets and needs 1 + 2 * 2 =
    // 5 items.
    if (count < 0 || count > 4 || candy.size() < size_t(1 + 2 * count)) {
        report.error(
            "%s: line %d: level entry %zu: 'candy' announces %d targets but holds %zu items",
            file.c_str(), e->GetLineNum(), index, count, candy.size());
        return false;
    }
    level.targetCount = count;
    for (int k = 0; k < count; ++k) {
        // Code and amount alternate after the count: target 0 uses items 1 and 2, target 1 uses
        // items 3 and 4.
        level.targetCode[k] = atoiLike(candy[size_t(2 * k + 1)]);
        level.targetAmount[k] = atoiLike(candy[size_t(2 * k + 2)]);
    }
    return true;
}

// Rules for a level that is played (entries from 1 on).
void checkPlayable(const LevelInfo& l, size_t index, const std::string& file, Report& report) {
    // Reports and carries on, so one level can collect several errors.
    auto fault = [&](const char* what) {
        report.error("%s: line %d: level %zu: %s", file.c_str(), l.line, index, what);
    };
    if (l.stageid != int(index)) fault("stageid differs from the entry's position");
    // Passtype 4 is exempt from both the lower and the upper limit on moves.
    if (l.passtype != 4 && l.move <= 0) fault("needs at least one move");
    if (!(0 < l.onestar && l.onestar < l.twostar && l.twostar < l.threestar)) {
        fault("star thresholds must rise: 0 < onestar < twostar < threestar");
    }
    if (l.candynum < 3 || l.candynum > 6) fault("candynum must be 3..6");
    if (l.passtype < 1 || l.passtype > 7) fault("passtype must be 1..7");
    // The game refuses counts it could not add up or show.
    if (l.passtype != 4 && l.move > kMaxCount) fault("more than 9999 moves");
    if (l.fruit[0] < 0 || l.fruit[1] < 0) fault("fruit counts must not be negative");
    if (l.fruit[0] > kMaxCount || l.fruit[1] > kMaxCount)
        fault("fruit counts must be at most 9999");
    // Summed in 64 bits because the range checks above only report, so huge counts still get here
    // and could overflow an int.
    if (l.passtype == 3 && int64_t(l.fruit[0]) + l.fruit[1] <= 0)
        fault("a fruit level needs fruit to bring down");
    if (l.passtype == 5 && l.targetCount == 0)
        fault("a collection level needs at least one target");
    if (l.targetCount > 3)
        fault("only the first three targets are shown and judged; use at most three");
    for (int k = 0; k < l.targetCount; ++k) {
        int code = l.targetCode[k];
        if (code < 1 || code > 9) fault("target codes are 1..9");
        // Codes 1 to 6 are colours and must fit candynum: with candynum 4, code 5 is a fault.
        // Codes 7 to 9 are not compared with it.
        if (code >= 1 && code <= 6 && code > l.candynum)
            fault("a target colour is not among the level's colours");
        if (l.targetAmount[k] <= 0) fault("target amounts must be positive");
    }
}

}  // namespace

std::optional<std::vector<LevelInfo>> readCatalogue(const std::string& text,
                                                    const std::string& file, Report& report) {
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        report.error("%s: line %d: %s", file.c_str(), doc.ErrorLineNum(),
                     board::xmlProblem(doc).c_str());
        return std::nullopt;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (root == nullptr) {
        report.error("%s: no root element", file.c_str());
        return std::nullopt;
    }
    std::vector<LevelInfo> levels;
    for (const tinyxml2::XMLNode* n = root->FirstChild(); n; n = n->NextSibling()) {
        const tinyxml2::XMLElement* e = n->ToElement();
        // Skipped nodes add no entry, so they do not shift the level numbers.
        if (e == nullptr) {
            // The game expects nothing but level elements under the root.
            if (n->ToComment() || !blank(n->Value())) {
                report.error("%s: line %d: only level elements belong under the root (found %s)",
                             file.c_str(), n->GetLineNum(), n->ToComment() ? "a comment" : "text");
            }
            continue;
        }
        LevelInfo level;
        level.line = e->GetLineNum();
        level.valid = readLevel(e, levels.size(), file, level, report);
        if (level.valid && !levels.empty()) checkPlayable(level, levels.size(), file, report);
        // Unreadable entries are stored too, with valid false; dropping one would shift the index
        // of every later level and set off false stageid errors.
        levels.push_back(level);
    }
    // Entry 0 is not a playable level, so at least two entries are needed.
    if (levels.size() < 2) report.error("%s: the catalogue holds no playable level", file.c_str());
    return levels;
}

}  // namespace levels
