/*
 * Arranges named images in rows on one sheet, then saves the picture and a property list of where
 * each one sits. SheetBuilder::write takes the rectangles from packFrames and uses the same ones
 * for drawing and for the list, so the two agree. The PNG goes first, and if it fails the list is
 * not written.
 */
#include "sheet.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "plist_writer.h"

namespace assetgen {

namespace {
constexpr int kPad = 2;  // transparent gutter so filtering never picks up a neighbour
}

std::map<std::string, PackedFrame> packFrames(const std::map<std::string, Image>& frames,
                                              int* sheetW, int* sheetH) {
    std::vector<const std::pair<const std::string, Image>*> order;
    long area = 0;
    int widest = 0;
    for (const auto& f : frames) {
        // Pointers into the caller's map avoid copying images; they hold because the map is not
        // changed here.
        order.push_back(&f);
        area += static_cast<long>(f.second.width() + kPad) * (f.second.height() + kPad);
        widest = std::max(widest, f.second.width() + kPad);
    }
    // Frames of similar height share a shelf, which wastes less space. The name settles ties, so
    // equal input gives an equal layout.
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) {
        if (a->second.height() != b->second.height())
            return a->second.height() > b->second.height();
        return a->first < b->first;
    });
    // Doubles until the widest frame fits and the square has 15 % to spare over the padded area:
    // an area of 10000 needs 11500, so 64 (4096) is too small and 128 (16384) is taken. The height
    // is not rounded up.
    int width = 64;
    while (width < widest || static_cast<long>(width) * width < area * 1.15) width *= 2;
    std::map<std::string, PackedFrame> out;
    int x = kPad, y = kPad, shelf = 0;
    for (auto* f : order) {
        int w = f->second.width(), h = f->second.height();
        // The frame would run into the right gutter, so a new shelf starts below the tallest frame
        // of this one.
        if (x + w + kPad > width) {
            x = kPad;
            y += shelf + kPad;
            shelf = 0;
        }
        out[f->first] = {x, y, w, h};
        x += w + kPad;
        shelf = std::max(shelf, h);
    }
    *sheetW = width;
    *sheetH = y + shelf + kPad;
    return out;
}

bool SheetBuilder::write(const std::string& root) const {
    int w = 0, h = 0;
    auto placed = packFrames(frames_, &w, &h);
    Image sheet(w, h);
    for (const auto& [name, r] : placed) sheet.draw(frames_.at(name), r.x, r.y);
    std::filesystem::path plist(plistPath_);
    // The list names the texture without a folder, as both files are written to the same one.
    std::string png = plist.stem().string() + ".png";
    std::string pngPath = root + "/" + (plist.parent_path() / png).string();
    makeParentDirs(pngPath);
    if (!writePng(pngPath, sheet)) return false;

    PValue frames = PValue::dict();
    for (const auto& [name, r] : placed) {
        PValue f = PValue::dict();
        f.set("x", PValue::integer(r.x));
        f.set("y", PValue::integer(r.y));
        f.set("width", PValue::integer(r.w));
        f.set("height", PValue::integer(r.h));
        frames.set(name, std::move(f));
    }
    PValue meta = PValue::dict();
    meta.set("texture", PValue::str(png));
    meta.set("scale", PValue::real(2));
    char size[48];
    std::snprintf(size, sizeof size, "{%d,%d}", w, h);
    meta.set("size", PValue::str(size));
    PValue doc = PValue::dict();
    doc.set("metadata", std::move(meta));
    doc.set("frames", std::move(frames));
    return writeText(root + "/" + plistPath_, doc.toXml());
}

}  // namespace assetgen
