/*
 * Finds which characters the game's texts use and has the external pyftsubset program cut a font
 * down to them. gameCodepoints() walks the authored files and returns a sorted set without
 * duplicates; subsetFont() turns such a set into one command-line argument, starts the program and
 * waits for it. Failures come back as a reason in why, and nothing is thrown for them here.
 */
#include "font_subset.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "text.h"

extern char** environ;

namespace assetgen {

std::set<uint32_t> gameCodepoints(const std::string& authoredRoot) {
    std::set<uint32_t> set;
    for (uint32_t c = 32; c < 127; ++c) set.insert(c);
    namespace fs = std::filesystem;
    std::error_code ec;
    // A directory error ends the walk quietly: with a missing root the result is just ASCII.
    for (fs::recursive_directory_iterator it(authoredRoot, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const fs::path& p = it->path();
        bool strings = p.parent_path().filename() == "local" &&
                       p.filename().string().rfind("Localized_", 0) == 0;
        if (!strings && p.extension() != ".ui") continue;
        std::ifstream f(p, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // Control characters such as line breaks and the byte order mark need no glyph.
        for (uint32_t cp : utf8Decode(text))
            if (cp >= 32 && cp != 0xfeff) set.insert(cp);
    }
    return set;
}

bool subsetFont(const std::string& src, const std::string& dst,
                const std::set<uint32_t>& codepoints, std::string& why) {
    std::string unicodes = "--unicodes=";
    char buf[16];
    for (uint32_t cp : codepoints) {
        // The bare prefix is 11 characters long, so the first code point gets no comma:
        // "--unicodes=20,21".
        std::snprintf(buf, sizeof buf, "%s%X", unicodes.size() > 11 ? "," : "", cp);
        unicodes += buf;
    }
    std::vector<std::string> args = {"pyftsubset", src, "--font-number=0", unicodes,
                                     "--output-file=" + dst};
    // These pointers lead into args, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Its warnings (tables it drops) are not ours to show.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "pyftsubset", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself and does not set errno.
    if (rc != 0) {
        why = "pyftsubset not found (Debian package fonttools)";
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait; trying again avoids leaving the child unreaped.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        why = "pyftsubset failed on " + src;
        return false;
    }
    return true;
}

}  // namespace assetgen
