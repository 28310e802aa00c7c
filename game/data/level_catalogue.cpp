/*
 * Turns the catalogue text into level records whose position in the result is their level number.
 * parseLevelCatalogue walks the root's child elements and gives each a short-lived LevelReader,
 * which collects nine texts, converts them and then checks the ranges play depends on. A fault
 * ends the reading of that level alone: fail logs it, and its false result travels up to the loop,
 * which stores a blank record in that place.
 */
#include "data/level_catalogue.h"

#include <tinyxml2.h>

#include <cstdarg>
#include <cstdio>

#include "base/string_utils.h"
#include "engine/base/log.h"

namespace data {
namespace {

constexpr const char* kTag = "Catalogue";
// The target arrays of LevelItem have four places, so this bound keeps the writes in read inside
// them; the message for a refused count spells the 4 out.
constexpr int kMaxTargets = 4;
// One or two colours refill into matches with no end.
constexpr int kMinColours = 3;
constexpr int kMaxColours = 6;
// Counters the screens show and the game adds to (continues add moves, fruit is summed): a bound
// far above any level keeps that arithmetic inside int.
constexpr int kMaxCount = 9999;

// Null counts as blank because GetText returns it for an element without text. The span from '\t'
// to '\r' covers the codes 9 to 13, the control characters that count as white space.
bool isBlank(const char* text) {
    if (text == nullptr) return true;
    for (; *text; ++text) {
        if (!(*text == ' ' || (*text >= '\t' && *text <= '\r'))) return false;
    }
    return true;
}

// Reads one level element; logs the first fault found and returns false for it.
class LevelReader {
public:
    LevelReader(const tinyxml2::XMLElement& level, const std::string& fileName, size_t index)
        : level_(level), fileName_(fileName), index_(index) {}

    bool read(LevelItem& item) {
        const char* texts[9];
        static constexpr const char* kNames[9] = {"stageid", "move",      "onestar",
                                                  "twostar", "threestar", "passtype",
                                                  "fruit",   "candy",     "candynum"};
        // All nine texts must be present before anything is written to item. The order of kNames
        // fixes the indexes used below, such as texts[8] for candynum.
        for (int i = 0; i < 9; ++i) {
            const tinyxml2::XMLElement* child = level_.FirstChildElement(kNames[i]);
            if (child == nullptr) return fail(kNames[i], "is missing");
            texts[i] = child->GetText();
            if (isBlank(texts[i])) return fail(kNames[i], "is empty");
        }
        item.stageid = base::parseIntLikeAtoi(texts[0]);
        item.move = base::parseIntLikeAtoi(texts[1]);
        item.onestar = base::parseIntLikeAtoi(texts[2]);
        item.twostar = base::parseIntLikeAtoi(texts[3]);
        item.threestar = base::parseIntLikeAtoi(texts[4]);
        item.stageType = base::parseIntLikeAtoi(texts[5]);
        item.candynum = base::parseIntLikeAtoi(texts[8]);

        auto fruit = base::splitString(texts[6], ',');
        if (fruit.size() < 2) return fail("fruit", "needs two items, has %zu", fruit.size());
        item.fruit[0] = base::parseIntLikeAtoi(fruit[0]);
        item.fruit[1] = base::parseIntLikeAtoi(fruit[1]);

        auto candy = base::splitString(texts[7], ',');
        int count = candy.empty() ? 0 : base::parseIntLikeAtoi(candy[0]);
        // The range is tested first because a huge count would overflow 1 + 2 * count; past this
        // test the sum is at most 9.
        if (count < 0 || count > kMaxTargets)
            return fail("candy", "target count %d is not 0..4", count);
        if (candy.size() < size_t(1 + 2 * count)) {
            return fail("candy", "announces %d targets but has %zu items, needs %d", count,
                        candy.size(), 1 + 2 * count);
        }
        item.targetCount = count;
        // For "2,1,30,7,5", target 0 takes code 1 and amount 30 from items 1 and 2, and target 1
        // takes code 7 and amount 5 from items 3 and 4. Items after those are ignored.
        for (int k = 0; k < count; ++k) {
            item.targetCode[k] = base::parseIntLikeAtoi(candy[size_t(2 * k + 1)]);
            item.targetAmount[k] = base::parseIntLikeAtoi(candy[size_t(2 * k + 2)]);
        }
        // Entry 0 only fills the place of level 0, which nobody plays.
        if (index_ > 0 && !playable(item)) return false;
        item.valid = true;
        return true;
    }

private:
    bool playable(const LevelItem& item) {
        if (item.candynum < kMinColours || item.candynum > kMaxColours)
            return fail("candynum", "%d is not %d..%d", item.candynum, kMinColours, kMaxColours);
        // A timed level runs on its clock and ignores its moves.
        if (item.stageType != LevelItem::kTimed && (item.move < 1 || item.move > kMaxCount))
            return fail("move", "%d is not 1..%d", item.move, kMaxCount);
        for (int f : item.fruit)
            if (f < 0 || f > kMaxCount) return fail("fruit", "count %d is not 0..%d", f, kMaxCount);
        return true;
    }

    // Returns false in every case, so a caller can log and leave in one statement. The format
    // attribute counts the hidden this as argument 1, which makes what the third. A detail longer
    // than 159 characters is cut.
    bool fail(const char* field, const char* what, ...) __attribute__((format(printf, 3, 4))) {
        char detail[160];
        va_list args;
        va_start(args, what);
        std::vsnprintf(detail, sizeof detail, what, args);
        va_end(args);
        ELOGE(kTag, "%s: line %d: level entry %zu: '%s' %s; level refused", fileName_.c_str(),
              level_.GetLineNum(), index_, field, detail);
        return false;
    }

    const tinyxml2::XMLElement& level_;
    const std::string& fileName_;
    size_t index_;
};

}  // namespace

std::vector<std::unique_ptr<LevelItem>> parseLevelCatalogue(std::string_view xmlText,
                                                            const std::string& fileName) {
    std::vector<std::unique_ptr<LevelItem>> levels;
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(xmlText.data(), xmlText.size()) != tinyxml2::XML_SUCCESS) {
        ELOGE(kTag, "%s: line %d: %s", fileName.c_str(), doc.ErrorLineNum(), doc.ErrorStr());
        return levels;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (root == nullptr) {
        ELOGE(kTag, "%s: no root element", fileName.c_str());
        return levels;
    }
    // Comments between levels are skipped rather than counted, so they cannot shift numbering.
    for (const tinyxml2::XMLElement* el = root->FirstChildElement(); el;
         el = el->NextSiblingElement()) {
        auto item = std::make_unique<LevelItem>();
        // Before the push, levels.size() is this element's level number. A failed read may already
        // have filled some fields, so the whole record is reset, which leaves valid false. It is
        // still pushed, or each later level would move down by one.
        if (!LevelReader(*el, fileName, levels.size()).read(*item)) *item = LevelItem{};
        levels.push_back(std::move(item));
    }
    return levels;
}

}  // namespace data
