// The desktop icon: pieces of the board on a rounded tile. Small icons show one piece so that its
// silhouette still reads; from 48 pixels on, four pieces in the board's two-by-two.
#include "app_icon.h"

#include <filesystem>

#include "art.h"

namespace assetgen {

Image appIcon(int size) {
    Image img(size, size);
    float s = static_cast<float>(size);
    V2 c{s / 2, s / 2};
    Sdf tile = roundBox(c, {s * 0.46f, s * 0.46f}, s * 0.18f);
    glow(img, translate(tile, {0, s * 0.015f}), {0, 0, 0, 0.35f}, s * 0.02f + 0.5f);
    fillVertical(img, tile, hex(0x6a5af0), hex(0x2c2a8c), c.y - s * 0.46f, c.y + s * 0.46f);
    stroke(img, offset(tile, -s * 0.03f), s * 0.012f + 0.5f, hex(0xffffff, 0.35f));
    if (size < 48) {
        Image piece = pieceImage(1, 0, s * 0.78f / 70);
        img.draw(piece, (size - piece.width()) / 2, (size - piece.height()) / 2);
        return img;
    }
    // red, yellow / green, blue: four silhouettes, four colours
    const int colours[4] = {1, 2, 3, 4};
    float k = s * 0.40f / 70, step = s * 0.41f;
    for (int i = 0; i < 4; ++i) {
        Image piece = pieceImage(colours[i], 0, k);
        float cx = c.x + (i % 2 == 0 ? -step / 2 : step / 2),
              cy = c.y + (i < 2 ? -step / 2 : step / 2);
        img.draw(piece, static_cast<int>(cx - piece.width() / 2.0f),
                 static_cast<int>(cy - piece.height() / 2.0f));
    }
    return img;
}

bool writeAppIcons(const std::string& themeDir, const std::string& name, std::string* error) {
    for (int size : kAppIconSizes) {
        std::filesystem::path dir = std::filesystem::path(themeDir) /
                                    (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        std::string path = (dir / (name + ".png")).string();
        if (ec || !writePng(path, appIcon(size))) {
            if (error) *error = "cannot write " + path;
            return false;
        }
    }
    return true;
}

}  // namespace assetgen
