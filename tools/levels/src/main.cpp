// brisk-levels: checks a level tree, shows a level's board, or writes the first chapter.
//   brisk-levels validate <runtime-or-assets-dir>
//   brisk-levels show <runtime-or-assets-dir> <level>
//   brisk-levels make-chapter1 <out-dir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chapter1.h"
#include "validator.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: brisk-levels validate <runtime-or-assets-dir>\n"
                 "       brisk-levels show <runtime-or-assets-dir> <level>\n"
                 "       brisk-levels make-chapter1 <out-dir>\n");
    return 2;
}

int printReport(const levels::Report& report) {
    for (const auto& w : report.warnings()) std::fprintf(stderr, "warning: %s\n", w.c_str());
    for (const auto& e : report.errors()) std::fprintf(stderr, "error: %s\n", e.c_str());
    return report.ok() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    levels::Report report;
    if (argc == 4 && std::strcmp(argv[1], "show") == 0) {
        std::fputs(levels::describeLevel(argv[2], std::atoi(argv[3]), report).c_str(), stdout);
        return printReport(report);
    }
    if (argc != 3) return usage();
    if (std::strcmp(argv[1], "validate") == 0) {
        bool ok = levels::validateTree(argv[2], report);
        int rc = printReport(report);
        if (ok) std::printf("%s: levels valid (%zu warnings)\n", argv[2], report.warnings().size());
        return rc;
    }
    if (std::strcmp(argv[1], "make-chapter1") == 0) {
        levels::FileSet files = levels::makeChapter1(report);
        if (report.ok()) levels::writeFiles(files, argv[2], report);
        if (report.ok()) std::printf("wrote %zu files under %s\n", files.size(), argv[2]);
        return printReport(report);
    }
    return usage();
}
