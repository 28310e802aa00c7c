// The painters: every picture of the game, by the name the game asks for.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "image.h"
#include "sdf.h"

namespace assetgen {

using Painter = std::function<Image()>;

class Registry {
public:
    void put(const std::string& name, Painter p) { painters_[name] = std::move(p); }
    // A painter registered as "<sheet>|<frame>" wins over the plain frame name.
    const Painter* find(const std::string& name, const std::string& sheet = {}) const;
    Image paint(const std::string& name, const std::string& sheet = {}) const;

private:
    std::map<std::string, Painter> painters_;
};

const Registry& registry();

void addPieceArt(Registry& r);
void addBoardArt(Registry& r);
void addUiArt(Registry& r);
void addScreenArt(Registry& r);
void addMapArt(Registry& r);

// Shared by the painters.
Color pieceColor(int colour);  // 1..6
// The silhouette of a colour in a frame of 70 * k pixels.
Sdf pieceShape(int colour, float k);
// Scales a shape authored in 70-pixel frame units to k times that size.
Sdf sc(Sdf s, float k);
// A piece picture (type 1..6 with a power code, or a board element) at 70 * k pixels.
Image pieceImage(int type, int power, float k = 1.0f);
// The round badge of a goal kind (1..7), size x size pixels, and the colour of the kind.
Image kindBadge(int kind, int size);
Color kindColour(int kind);
// A star, gold when lit, size x size pixels.
Image starPicture(int size, bool lit);
// The locked level item (116 x 116 pixels).
Image levelLocked();
// Bold text with an outline, drawn centred at c.
void drawLabel(Image& img, const std::string& text, V2 c, float px, Color fillTop, Color fillBottom,
               Color outlineColor, float outlineWidth, float maxWidth = 0);

}  // namespace assetgen
