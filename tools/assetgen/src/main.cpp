// assetgen --out DIR --manifest FILE [--strings DIR] [--review DIR]
// Draws, bakes and synthesises every binary asset named in the manifest into DIR.
// assetgen --icons DIR --icon-name NAME
// Draws the desktop icon into DIR/<N>x<N>/apps/NAME.png in the hicolor sizes.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app_icon.h"
#include "generate.h"

// Exit status is 0 for success, 1 for a failed build and 2 for wrong usage.
int main(int argc, char** argv) {
    assetgen::BuildContext ctx;
    std::string manifest, iconDir, iconName;
    // Options are read as pairs of name and value; a repeated option overwrites its earlier value.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string k = argv[i];
        if (k == "--out")
            ctx.out = argv[i + 1];
        else if (k == "--manifest")
            manifest = argv[i + 1];
        else if (k == "--strings")
            ctx.stringsDir = argv[i + 1];
        else if (k == "--review")
            ctx.reviewDir = argv[i + 1];
        else if (k == "--icons")
            iconDir = argv[i + 1];
        else if (k == "--icon-name")
            iconName = argv[i + 1];
        else {
            std::fprintf(stderr, "assetgen: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    // Icon mode needs both of its options, takes precedence over a build and returns before any
    // manifest is read.
    if (!iconDir.empty() && !iconName.empty()) {
        std::string error;
        if (assetgen::writeAppIcons(iconDir, iconName, &error)) return 0;
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    if (ctx.out.empty() || manifest.empty()) {
        std::fprintf(stderr,
                     "usage: assetgen --out DIR --manifest FILE [--strings DIR] [--review DIR]\n"
                     "       assetgen --icons DIR --icon-name NAME\n");
        return 2;
    }
    std::string error;
    // A malformed manifest ends the run here, before the output folder is created.
    if (!assetgen::readManifest(manifest, &ctx.entries, &error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    std::filesystem::create_directories(ctx.out);
    using Clock = std::chrono::steady_clock;
    // Stages run one after another on the same ctx. A stage returns nothing: what went wrong
    // collects in ctx.errors, so later stages still run and one build can report several problems.
    auto stage = [&](const char* name, void (*fn)(assetgen::BuildContext&)) {
        auto t0 = Clock::now();
        fn(ctx);
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        std::printf("assetgen: %-9s %5.2f s\n", name, s);
    };
    stage("pictures", assetgen::generatePictures);
    stage("tiles", assetgen::generateTiles);
    stage("fonts", assetgen::generateFonts);
    stage("audio", assetgen::generateAudio);
    stage("copies", assetgen::copyTrueType);
    if (!ctx.reviewDir.empty()) stage("review", assetgen::generateReview);
    // Printed after the last stage, so the messages stand together below the timings; a single one
    // is enough to make the exit status 1.
    for (const auto& e : ctx.errors) std::fprintf(stderr, "assetgen: %s\n", e.c_str());
    return ctx.errors.empty() ? 0 : 1;
}
