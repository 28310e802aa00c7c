// brisk-levels: checks a level tree, shows a level's board, or writes the levels from their design.
//   brisk-levels validate <runtime-or-assets-dir>   (every map, then the rules over all levels)
//   brisk-levels show <runtime-or-assets-dir> <level>
//   brisk-levels make <design-file> <out-dir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "content_rules.h"
#include "design.h"
#include "design_file.h"
#include "validator.h"

namespace {

// Status 2 means the command could not start: wrong arguments here, or a design file that main
// cannot open.
int usage() {
    std::fprintf(stderr,
                 "usage: brisk-levels validate <runtime-or-assets-dir>\n"
                 "       brisk-levels show <runtime-or-assets-dir> <level>\n"
                 "       brisk-levels make <design-file> <out-dir>\n");
    return 2;
}

// Both lists go to stderr, which leaves stdout to the board text or the success line. The exit
// status comes from report.ok() alone.
int printReport(const levels::Report& report) {
    for (const auto& w : report.warnings()) std::fprintf(stderr, "warning: %s\n", w.c_str());
    for (const auto& e : report.errors()) std::fprintf(stderr, "error: %s\n", e.c_str());
    return report.ok() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    levels::Report report;
    if (argc == 4 && std::strcmp(argv[1], "show") == 0) {
        // atoi gives 0 for text that is not a number, and describeLevel reports level 0 as not in
        // the catalogue.
        std::fputs(levels::describeLevel(argv[2], std::atoi(argv[3]), report).c_str(), stdout);
        return printReport(report);
    }
    if (argc == 4 && std::strcmp(argv[1], "make") == 0) {
        std::ifstream in(argv[2], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "brisk-levels: cannot read %s\n", argv[2]);
            return 2;
        }
        std::ostringstream text;
        text << in.rdbuf();
        auto designs = levels::readDesignFile(text.str(), argv[2], report);
        if (designs) {
            levels::FileSet files = levels::makeLevels(*designs, report);
            // Nothing is written unless the designs left the report ok. It is asked again
            // afterwards, so an error added while writing suppresses the success line.
            if (report.ok()) levels::writeFiles(files, argv[3], report);
            if (report.ok()) std::printf("wrote %zu files under %s\n", files.size(), argv[3]);
        }
        return printReport(report);
    }
    if (argc != 3) return usage();
    if (std::strcmp(argv[1], "validate") == 0) {
        bool ok = levels::validateTree(argv[2], report);
        // Runs even when validateTree failed, so one run lists the problems of both checks.
        levels::checkContent(levels::readLayouts(argv[2]), report);
        // The result of validateTree dates from before checkContent added to the report, so the
        // report must be asked once more.
        ok = ok && report.ok();
        int rc = printReport(report);
        if (ok) std::printf("%s: levels valid (%zu warnings)\n", argv[2], report.warnings().size());
        return rc;
    }
    return usage();
}
