#pragma once
// The steps of every tutorial guide: guide id g (1..kGuideCount) has up to kGuideSteps steps,
// entry (g - 1) * kGuideSteps + step of `guides`, each a text of eleven comma-separated integers
// (a GuideItem) or null when the guide has no such step.

#include <array>
#include <optional>

namespace play {

constexpr int kGuideCount = 1005;
constexpr int kGuideSteps = 5;

extern const std::array<const char*, kGuideCount * kGuideSteps> guides;

// One step of a guide.
struct GuideItem {
    bool handVisible = false;  // a hand shows the swap; without it any tap ends the step
    int handX = 0, handY = 0;  // the cell the hand starts on
    int handState = 0;         // 1: towards the right neighbour, 2: towards the upper one
    bool clipVisible = false;  // the rectangle of cells below is cut out of the dark overlay
    int clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
    int tipId = 0;        // text "guide_%d", picture "share/yd/%d.png"
    int tipAtBottom = 0;  // 1: tip panel near the bottom, 0: near the top

    // Reads the eleven fields; the two flags are true only for the text "1", the other fields
    // read like atoi. Empty when the text is null.
    static std::optional<GuideItem> parse(const char* text);
};

// The table entry of a guide id (1-based) and step, or null.
const char* guideEntry(int id, int step);
// Whether the guide id has a first step.
inline bool hasGuide(int id) {
    return guideEntry(id, 0) != nullptr;
}

}  // namespace play
