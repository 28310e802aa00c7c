// Sheets and picture files, as the manifest lists them.
#include <map>

#include "art.h"
#include "generate.h"
#include "plist_writer.h"
#include "sheet.h"

namespace assetgen {

void generatePictures(BuildContext& ctx) {
  const Registry& reg = registry();
  std::map<std::string, SheetBuilder> sheets;
  for (const auto& e : ctx.entries)
    if (e.kind == "sheet") sheets.emplace(e.name, SheetBuilder(e.name));
  for (const auto& e : ctx.entries) {
    if (e.kind == "frame") {
      auto it = sheets.find(e.sheet);
      if (it == sheets.end()) {
        ctx.fail("manifest line " + std::to_string(e.line) + ": frame " + e.name + " names an undeclared sheet " + e.sheet);
        continue;
      }
      Image img = reg.paint(e.name, e.sheet);
      if (img.empty()) {
        ctx.fail("no painter for frame " + e.name + " of " + e.sheet);
        continue;
      }
      it->second.add(e.name, std::move(img));
    } else if (e.kind == "file" && e.name.size() > 4 && e.name.substr(e.name.size() - 4) == ".png" &&
               e.name.find("/map/") == std::string::npos) {
      const Painter* p = reg.find(e.name);
      if (!p) {
        // Picture files that share a frame's picture are registered under the base name.
        auto slash = e.name.find_last_of('/');
        p = reg.find(slash == std::string::npos ? e.name : e.name.substr(slash + 1));
      }
      if (!p) {
        ctx.fail("no painter for file " + e.name);
        continue;
      }
      std::string path = ctx.out + "/" + e.name;
      makeParentDirs(path);
      Image img = (*p)();
      bool opaque = e.name.find("/bg_") != std::string::npos;
      if (!writePng(path, img, opaque)) ctx.fail("cannot write " + path);
    }
  }
  for (const auto& [name, sheet] : sheets)
    if (!sheet.write(ctx.out)) ctx.fail("cannot write sheet " + name);
}

}  // namespace assetgen
