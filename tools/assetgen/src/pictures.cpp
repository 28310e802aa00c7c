// Sheets and picture files, as the manifest lists them.
#include <map>
#include <mutex>

#include "art.h"
#include "generate.h"
#include "parallel.h"
#include "plist_writer.h"
#include "sheet.h"

namespace assetgen {

// Collects the paint jobs, paints them in parallel, adds the frames to their sheets on one thread,
// then writes the sheets in parallel.
void generatePictures(BuildContext& ctx) {
    const Registry& reg = registry();
    // Sheets are gathered in a pass of their own, so a frame may stand above its sheet in the
    // manifest.
    std::map<std::string, SheetBuilder> sheets;
    for (const auto& e : ctx.entries)
        if (e.kind == "sheet") sheets.emplace(e.name, SheetBuilder(e.name));
    struct Job {
        const ManifestEntry* entry;
        const Painter* painter;
        Image result;
    };
    // Jobs point into ctx.entries, which must not grow while they are in use.
    std::vector<Job> jobs;
    for (const auto& e : ctx.entries) {
        if (e.kind == "frame") {
            if (!sheets.count(e.sheet)) {
                // A bad entry is recorded and skipped, so the remaining ones are still built.
                ctx.fail("manifest line " + std::to_string(e.line) + ": frame " + e.name +
                         " names an undeclared sheet " + e.sheet);
                continue;
            }
            const Painter* p = reg.find(e.name, e.sheet);
            if (!p) {
                ctx.fail("no painter for frame " + e.name + " of " + e.sheet);
                continue;
            }
            jobs.push_back({&e, p, {}});
        } else if (e.kind == "file" && e.name.size() > 4 &&
                   e.name.substr(e.name.size() - 4) == ".png" &&
                   e.name.find("/map/") == std::string::npos) {
            const Painter* p = reg.find(e.name);
            if (!p) {
                // Picture files that share a frame's picture are registered under the base name.
                auto slash = e.name.find_last_of('/');
                // For a name such as a/b/star.png the full path was tried first; this looks for
                // star.png.
                p = reg.find(slash == std::string::npos ? e.name : e.name.substr(slash + 1));
            }
            if (!p) {
                ctx.fail("no painter for file " + e.name);
                continue;
            }
            jobs.push_back({&e, p, {}});
        }
    }
    // Workers share ctx.errors, so fail is called under this lock; results need none, as each
    // worker writes to its own job.
    std::mutex failures;
    parallelFor(jobs.size(), [&](size_t i) {
        Job& j = jobs[i];
        // Painters run on several threads at once and must not change shared state.
        j.result = (*j.painter)();
        if (j.entry->kind == "file") {
            std::string path = ctx.out + "/" + j.entry->name;
            makeParentDirs(path);
            bool opaque = j.entry->name.find("/bg_") != std::string::npos;
            if (!writePng(path, j.result, opaque)) {
                std::lock_guard<std::mutex> lock(failures);
                ctx.fail("cannot write " + path);
            }
            // Frees the pixels once they are written, instead of holding them until the last job
            // ends.
            j.result = Image();
        }
    });
    // Adding in manifest order on one thread keeps the sheets independent of which painter
    // finished first.
    for (auto& j : jobs)
        if (j.entry->kind == "frame")
            sheets.at(j.entry->sheet).add(j.entry->name, std::move(j.result));
    std::vector<const SheetBuilder*> list;
    for (const auto& [name, sheet] : sheets) list.push_back(&sheet);
    // char rather than bool: vector<bool> packs flags into shared words, and parallel writes to
    // neighbours would race.
    std::vector<char> ok(list.size(), 1);
    parallelFor(list.size(), [&](size_t i) { ok[i] = list[i]->write(ctx.out); });
    for (size_t i = 0; i < list.size(); ++i)
        if (!ok[i]) ctx.fail("cannot write sheet " + list[i]->plistPath());
}

}  // namespace assetgen
