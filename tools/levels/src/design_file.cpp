/*
 * Turns the design text into a list of Design records, one per accepted level line. Parser::run
 * walks the lines, stores shapes and patterns by name and hands level lines to parseLevel, which
 * lays patterns over the layers with overlay. A shape or pattern must therefore stand above the
 * level that names it. Errors go through fault, which notes them and lets parsing go on, so one
 * run can report several; after any fault readDesignFile gives back no designs at all.
 */
#include "design_file.h"

#include <cstdlib>
#include <map>
#include <sstream>

namespace levels {
namespace {

// Also strips a carriage return, so text with CRLF line ends reads the same. Blank text gives npos
// for both searches, hence the test before the substring is taken.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Empty items in the middle are kept, which keeps line numbers right when a text is split at
// newlines. A separator at the very end adds no item, and an empty string gives an empty list.
std::vector<std::string> split(const std::string& s, char c) {
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(s);
    while (std::getline(in, item, c)) out.push_back(item);
    return out;
}

// The whole string must be a number: strtol stops at the first other character, so "12x" leaves
// end on the x and fails. On failure v keeps its old value.
bool toInt(const std::string& s, int& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    long n = std::strtol(s.c_str(), &end, 10);
    if (*end) return false;
    v = int(n);
    return true;
}

const Grid kEmpty = {".........", ".........", ".........", ".........", ".........",
                     ".........", ".........", ".........", "........."};

// State of one pass over the text. file and report are references, so both must outlive the
// parser; designs grows only by levels that parsed without a fault.
struct Parser {
    const std::string& file;
    Report& report;
    std::map<std::string, Grid> shapes, patterns;
    std::vector<Design> designs;
    bool ok = true;

    // Nothing sets ok back to true, so a single fault marks the whole text as unusable.
    void fault(int line, const std::string& what) {
        report.error("%s: line %d: %s", file.c_str(), line, what.c_str());
        ok = false;
    }

    // Lays a pattern over a layer grid; false when the pattern is unknown.
    bool overlay(Grid& layer, const std::string& value, int line, bool ice) {
        // Splits NAME:LETTER. Without a colon the letter stays empty, and then a pattern made of
        // marks is refused below.
        std::string name = value, letter;
        if (auto colon = value.find(':'); colon != std::string::npos) {
            name = value.substr(0, colon);
            letter = value.substr(colon + 1);
        }
        Grid pattern;
        // The built-in name is tested first, so a pattern defined under the name "all" would not
        // be used.
        if (name == "all") {
            pattern.fill("xxxxxxxxx");
        } else if (auto it = patterns.find(name); it != patterns.end()) {
            pattern = it->second;
        } else {
            fault(line, "unknown pattern '" + name + "'");
            return false;
        }
        if (letter.size() > 1 || (ice && !letter.empty() && letter != "1" && letter != "2")) {
            fault(line, "'" + value + "': the mark must be one letter (ice: 1 or 2)");
            return false;
        }
        for (size_t r = 0; r < 9; ++r)
            for (size_t x = 0; x < 9; ++x) {
                char c = pattern[r][x];
                // A dot leaves the layer as it was, which lets patterns stack: after ice=all:1, a
                // second pattern with the letter 2 changes only the cells it marks.
                if (c == '.') continue;
                // Marks take the letter given after the colon; other characters are copied as they
                // stand and ignore that letter.
                if (c == 'x' || c == '#') {
                    if (letter.empty()) {
                        fault(line, "pattern '" + name +
                                        "' has marks: say which letter they stand for (" + name +
                                        ":L)");
                        return false;
                    }
                    c = letter[0];
                }
                layer[r][x] = c;
            }
        return true;
    }

    // Reads one level line into a Design. An early return skips the push at the end, so a broken
    // level is not added, and the numbering check then reports the levels after it as well.
    void parseLevel(const std::vector<std::string>& words, int line) {
        Design d;
        d.line = line;
        d.ice = d.block = d.candy = kEmpty;
        LevelInfo& l = d.info;
        l.valid = true;
        l.candynum = 5;
        if (words.size() < 3 || !toInt(words[1], l.stageid))
            return fault(line, "usage: level N GOAL key=value ...");
        // These numbers become the passtype; mechanicsOf tests for the same 2 to 5.
        static const std::map<std::string, int> kGoals = {
            {"score", 1}, {"ice", 2}, {"fruit", 3}, {"timed", 4}, {"collect", 5}};
        auto goal = kGoals.find(words[2]);
        if (goal == kGoals.end())
            return fault(line,
                         "goal '" + words[2] + "' is not score, ice, fruit, timed or collect");
        l.passtype = goal->second;
        // Levels must be numbered 1, 2, 3 and so on without gaps, because makeLevels takes the
        // place in the list as the level number.
        if (l.stageid != int(designs.size()) + 1)
            return fault(line, "level " + words[1] + " out of order: expected level " +
                                   std::to_string(designs.size() + 1));
        bool shaped = false;
        for (size_t i = 3; i < words.size(); ++i) {
            const std::string& w = words[i];
            if (w == "guide") {
                d.guided = true;
                continue;
            }
            if (w == "hard") {
                d.hard = true;
                continue;
            }
            auto eq = w.find('=');
            if (eq == std::string::npos) return fault(line, "'" + w + "' is not key=value");
            std::string key = w.substr(0, eq), value = w.substr(eq + 1);
            auto nums = split(value, ',');
            // Demands exactly n numbers, so stars=1,2 fails for n = 3. Numbers ahead of a bad one
            // are already written to out by then, but the level is dropped in that case.
            auto ints = [&](size_t n, int* out) {
                if (nums.size() != n) return false;
                for (size_t k = 0; k < n; ++k)
                    if (!toInt(nums[k], out[k])) return false;
                return true;
            };
            bool good = true;
            if (key == "moves") {
                good = ints(1, &l.move);
            } else if (key == "stars") {
                int s[3] = {0, 0, 0};
                good = ints(3, s);
                l.onestar = s[0];
                l.twostar = s[1];
                l.threestar = s[2];
            } else if (key == "aim") {
                // Zero is refused here; it is the value aim keeps when the key is absent.
                good = ints(1, &d.aim) && d.aim > 0 && d.aim <= 100;
            } else if (key == "player") {
                d.player = value;
                good = value == "average" || value == "newcomer" || value == "expert";
            } else if (key == "colours") {
                good = ints(1, &l.candynum);
            } else if (key == "fruit") {
                good = ints(2, l.fruit);
            } else if (key == "bomb") {
                good = ints(1, &d.bombTime) &&
                       (d.bombTime == 10 || d.bombTime == 15 || d.bombTime == 20);
            } else if (key == "targets") {
                // Starts over, so a second targets key replaces the first. In 7x10,3x20 the first
                // item gives code 7 and amount 10.
                l.targetCount = 0;
                for (const std::string& t : nums) {
                    auto x = t.find('x');
                    int code = 0, amount = 0;
                    // The count is part of the test, so a fifth target is refused before it is
                    // stored.
                    good &= x != std::string::npos && toInt(t.substr(0, x), code) &&
                            toInt(t.substr(x + 1), amount) && l.targetCount < 4;
                    if (!good) break;
                    l.targetCode[l.targetCount] = code;
                    l.targetAmount[l.targetCount] = amount;
                    ++l.targetCount;
                }
            } else if (key == "shape") {
                auto it = shapes.find(value);
                if (it == shapes.end()) return fault(line, "unknown shape '" + value + "'");
                d.shape = it->second;
                shaped = true;
            } else if (key == "ice") {
                if (!overlay(d.ice, value, line, true)) return;
            } else if (key == "block") {
                if (!overlay(d.block, value, line, false)) return;
            } else if (key == "candy") {
                if (!overlay(d.candy, value, line, false)) return;
            } else if (key == "bridge") {
                // Segments are the default and have no name of their own here.
                if (value == "fall")
                    d.bridge = Bridge::kFall;
                else if (value == "portal")
                    d.bridge = Bridge::kPortal;
                else
                    good = false;
            } else if (key == "plant") {
                Plant p;
                // The size test comes first because the rest indexes nums[0] to nums[2]. Both
                // coordinates must lie in 0..8 and the letter in A..Z.
                good = nums.size() >= 3 && toInt(nums[0], p.x) && toInt(nums[1], p.y) &&
                       nums[2].size() == 1 && nums[2][0] >= 'A' && nums[2][0] <= 'Z' && p.x >= 0 &&
                       p.x < 9 && p.y >= 0 && p.y < 9;
                // good guards the access again: after a failed test nums[2] may not exist or may
                // be empty.
                p.letter = good ? nums[2][0] : 'A';
                if (good && nums.size() == 4) {
                    if (nums[3] == "bomb15")
                        p.kind = kCountdown15;
                    else if (nums[3] == "bomb20")
                        p.kind = kCountdown20;
                    else if (nums[3] == "cs")
                        p.kind = kColourBomb;
                    else if (nums[3] == "fruit")
                        p.kind = kFruitXr;
                    else
                        good = false;
                }
                // Three items mean a plain piece, a fourth names its kind, and five or more become
                // a fault here.
                good &= nums.size() <= 4;
                d.plants.push_back(p);
            } else {
                return fault(line, "unknown key '" + key + "'");
            }
            // Branches that only clear good are reported here, with the whole key=value word.
            if (!good) return fault(line, "bad value in '" + w + "'");
        }
        // The loop below reads nine characters from each row of the shape, and those exist only
        // once a shape key has been read.
        if (!shaped) return fault(line, "level " + words[1] + " names no shape");
        // Runs after the last key, so the shape may stand before or after the layers on the line.
        for (size_t r = 0; r < 9; ++r)
            for (size_t x = 0; x < 9; ++x) {
                if (d.shape[r][x] == '#') continue;
                d.ice[r][x] = d.block[r][x] = d.candy[r][x] = '.';  // patterns stop at the holes
            }
        designs.push_back(d);
    }

    void run(const std::string& text) {
        std::vector<std::string> lines = split(text, '\n');
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string raw = lines[i];
            // Only the header line loses its comment. Grid rows are taken from lines again,
            // because there '#' is a board cell.
            if (auto hash = raw.find('#'); hash != std::string::npos)
                raw.erase(hash);  // rows are read below
            std::string t = trim(raw);
            if (t.empty() || t[0] == '#') continue;
            std::istringstream in(t);
            std::vector<std::string> words;
            for (std::string w; in >> w;) words.push_back(w);
            int line = int(i) + 1;
            if (words[0] == "shape" || words[0] == "pattern") {
                if (words.size() != 2) {
                    fault(line, "usage: " + words[0] + " NAME, then 9 rows");
                    continue;
                }
                Grid g;
                bool good = true;
                for (size_t r = 0; r < 9; ++r) {
                    // Text that ends too early gives empty rows, which fail the length test
                    // instead of reading past the last line.
                    std::string row = i + 1 + r < lines.size() ? trim(lines[i + 1 + r]) : "";
                    if (row.size() != 9) good = false;
                    g[r] = row;
                }
                if (!good)
                    fault(line, words[0] + " '" + words[1] + "' needs 9 rows of 9 characters");
                (words[0] == "shape" ? shapes : patterns)[words[1]] = g;
                // Skips the nine rows, and the loop adds one more: a header at index 4 has its
                // rows at 5 to 13, and the next line read is 14.
                i += 9;
                continue;
            }
            if (words[0] == "level") {
                parseLevel(words, line);
                continue;
            }
            fault(line, "expected shape, pattern or level");
        }
    }
};

}  // namespace

std::optional<std::vector<Design>> readDesignFile(const std::string& text, const std::string& file,
                                                  Report& report) {
    // Fills the members in the order of their declaration; ok keeps its default of true.
    Parser p{file, report, {}, {}, {}};
    p.run(text);
    if (!p.ok) return std::nullopt;
    return p.designs;
}

}  // namespace levels
