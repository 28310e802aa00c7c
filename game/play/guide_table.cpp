/*
 * Holds the tutorial steps as short texts and turns one into a GuideItem on request. The sparse
 * rows are spread into a flat table with a fixed number of slots per guide, so guideEntry() finds
 * a step by arithmetic alone and a slot without a row stays null. A caller passes the text it gets
 * to GuideItem::parse().
 */
#include "play/guide_table.h"

#include <string>
#include <vector>

#include "base/string_utils.h"

namespace play {

namespace {

struct Row {
    int id, step;
    const char* item;
};

// Ids count from 1 and steps from 0. Number a guide's steps without a gap, because the guide layer
// ends at the first null entry. Nothing checks the ranges: an id must lie in 1..kGuideCount and a
// step below kGuideSteps.
constexpr Row kRows[] = {
    {1, 0, "1,6,6,1,1,6,4,2,3,1,0"},       {1, 1, "1,5,4,1,1,5,3,2,3,2,0"},
    {1, 2, "1,4,2,2,1,3,2,3,2,3,0"},       {1, 3, "0,0,0,0,0,0,0,0,0,4,0"},
    {2, 0, "1,6,6,1,1,6,4,2,4,5,1"},       {2, 1, "0,0,0,0,1,6,4,1,1,6,1"},
    {2, 2, "1,6,3,2,1,5,3,3,2,7,1"},       {2, 3, "0,0,0,0,0,0,0,0,0,8,1"},
    {3, 0, "0,0,0,0,0,0,0,0,0,9,0"},       {3, 1, "1,3,4,1,1,1,3,4,3,10,0"},
    {3, 2, "1,3,2,2,1,2,2,3,2,11,0"},      {4, 0, "1,5,3,2,1,5,3,1,2,12,0"},
    {4, 1, "0,0,0,0,0,0,0,0,0,23,0"},      {5, 0, "1,3,2,2,1,1,2,5,2,13,0"},
    {5, 1, "1,3,2,2,1,3,2,1,2,14,0"},      {5, 2, "0,0,0,0,0,0,0,0,0,15,0"},
    {6, 0, "0,0,0,0,1,2,3,5,6,16,1"},      {6, 1, "1,5,6,1,1,5,5,2,3,17,1"},
    {6, 2, "0,0,0,0,1,3,4,3,4,18,1"},      {7, 0, "0,0,0,0,0,0,0,0,0,38,0"},
    {9, 0, "0,0,0,0,1,4,1,1,3,19,0"},      {9, 1, "1,3,2,2,1,2,2,3,2,20,0"},
    {9, 2, "0,0,0,0,1,5,2,1,7,21,1"},      {16, 0, "0,0,0,0,0,0,0,0,0,22,0"},
    {31, 0, "0,0,0,0,0,0,0,0,0,24,0"},     {46, 0, "0,0,0,0,0,0,0,0,0,25,0"},
    {61, 0, "0,0,0,0,0,0,0,0,0,200,0"},    {76, 0, "0,0,0,0,0,0,0,0,0,29,0"},
    {99, 0, "0,0,0,0,0,0,0,0,0,26,0"},     {111, 0, "0,0,0,0,0,0,0,0,0,27,0"},
    {131, 0, "0,0,0,0,0,0,0,0,0,28,0"},    {151, 0, "0,0,0,0,0,0,0,0,0,34,0"},
    {171, 0, "0,0,0,0,0,0,0,0,0,30,0"},    {171, 1, "1,6,5,2,1,5,5,3,2,31,0"},
    {171, 2, "0,0,0,0,0,0,0,0,0,32,0"},    {186, 0, "0,0,0,0,0,0,0,0,0,33,0"},
    {201, 0, "0,0,0,0,0,0,0,0,0,43,0"},    {216, 0, "0,0,0,0,0,0,0,0,0,35,0"},
    {231, 0, "0,0,0,0,0,0,0,0,0,36,0"},    {246, 0, "0,0,0,0,0,0,0,0,0,37,0"},
    {1001, 0, "0,0,0,0,0,0,0,0,0,1001,0"},  // shuffle introduction
    {1002, 0, "0,0,0,0,0,0,0,0,0,1002,0"},  // fruit booster introduction
    {1003, 0, "0,0,0,0,0,0,0,0,0,1003,0"},  // hammer introduction
};

constexpr std::array<const char*, kGuideCount * kGuideSteps> buildTable() {
    std::array<const char*, kGuideCount * kGuideSteps> table{};
    // Guide 2, step 1 lands in slot (2 - 1) * 5 + 1 = 6. If two rows share an id and step, the
    // later one wins.
    for (const Row& row : kRows) table[(row.id - 1) * kGuideSteps + row.step] = row.item;
    return table;
}

}  // namespace

const std::array<const char*, kGuideCount* kGuideSteps> guides = buildTable();

const char* guideEntry(int id, int step) {
    // The step needs its own check: step 5 of guide 1 would otherwise read slot 5, the first step
    // of guide 2.
    if (id < 1 || id > kGuideCount || step < 0 || step >= kGuideSteps) return nullptr;
    return guides[(id - 1) * kGuideSteps + step];
}

// "1,6,6,1,1,6,4,2,3,1,0" gives a hand on (6, 6) moving right, a cut-out two cells wide and three
// high from (6, 4), and tip 1 with tipAtBottom 0.
std::optional<GuideItem> GuideItem::parse(const char* text) {
    if (!text) return std::nullopt;
    std::vector<std::string> f = base::splitString(text, ',');
    // Makes the indexes 0 to 10 below valid whatever the text's length; fields past the eleventh
    // are dropped.
    f.resize(11);  // missing fields read as empty: 0 and false
    auto num = [&](int i) { return base::parseIntLikeAtoi(f[i]); };
    GuideItem item;
    item.handVisible = f[0] == "1";
    item.handX = num(1);
    item.handY = num(2);
    item.handState = num(3);
    item.clipVisible = f[4] == "1";
    item.clipX = num(5);
    item.clipY = num(6);
    item.clipWidth = num(7);
    item.clipHeight = num(8);
    item.tipId = num(9);
    item.tipAtBottom = num(10);
    return item;
}

}  // namespace play
