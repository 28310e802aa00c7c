// Reading what a screen shows through the runner's `layout` command: a script run at a frame
// size, and the screen rectangles of the nodes it lists.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace layout {

using json = nlohmann::json;

#ifdef BRISK_HEADLESS_EXE
// Runs the script at a frame of w x h pixels and returns every JSON line it printed (none on
// failure, with the runner's messages in err). `options` go on the runner's command line
// ("--insets 44,34").
inline std::vector<json> allJson(const std::string& script, int w, int h, std::string& err,
                                 const std::string& options = "") {
    const brisk::testing::TempDir dir("brisk-layout-");
    std::ofstream(dir / "script.txt") << script;
    std::string cmd = std::string("'") + BRISK_HEADLESS_EXE + "' --size " + std::to_string(w) +
                      "x" + std::to_string(h) + " " + options + " --script '" +
                      (dir / "script.txt").string() + "' >'" + (dir / "out.txt").string() +
                      "' 2>'" + (dir / "err.txt").string() + "'";
    int raw = std::system(cmd.c_str());
    std::ifstream out(dir / "out.txt"), errs(dir / "err.txt");
    std::stringstream e;
    e << errs.rdbuf();
    err = e.str();
    std::vector<json> lines;
    for (std::string line; std::getline(out, line);)
        if (!line.empty() && line.front() == '{')
            lines.push_back(json::parse(line, nullptr, false));
    if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0) lines.clear();
    return lines;
}

// The same, for the last JSON line only (null on failure).
inline json lastJson(const std::string& script, int w, int h, std::string& err,
                     const std::string& options = "") {
    std::vector<json> lines = allJson(script, w, h, err, options);
    return lines.empty() ? json() : lines.back();
}
#endif

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    double right() const { return x + w; }
    double top() const { return y + h; }
    double centreX() const { return x + w / 2; }
    double centreY() const { return y + h / 2; }
    bool contains(const Box& o, double slack = 0.5) const {
        return o.x >= x - slack && o.y >= y - slack && o.right() <= right() + slack &&
               o.top() <= top() + slack;
    }
    bool apart(const Box& o) const {
        return right() <= o.x || o.right() <= x || top() <= o.y || o.top() <= y;
    }
};

inline Box boxOf(const json& node) {
    const json& r = node["rect"];
    return {r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>()};
}

inline std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "[" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << "]";
}

// The node lies under the named node `root` (or is it).
inline bool under(const json& node, const std::string& root) {
    std::string path = node["path"];
    return path == root || path.rfind(root + "/", 0) == 0;
}

inline std::string describe(const json& node) {
    return node["kind"].get<std::string>() + " '" + node["name"].get<std::string>() + "' at " +
           node["path"].get<std::string>() + " " +
           (node.contains("text") ? "'" + node["text"].get<std::string>() + "'" : std::string());
}

// Texts under `root` that a node drawn after them (in `nodes`' drawing order) covers: a tick
// over a count, a marker over a number. Particles pass over anything and are left out.
inline std::vector<std::string> coveredTexts(const json& nodes, const std::string& root) {
    std::vector<std::string> found;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const json& text = nodes[i];
        if (!under(text, root) || !text.contains("text") || text["text"].get<std::string>().empty())
            continue;
        for (size_t j = i + 1; j < nodes.size(); ++j) {
            const json& over = nodes[j];
            if (!under(over, root) || over["kind"] == "ParticleSystem") continue;
            if (!boxOf(over).apart(boxOf(text)))
                found.push_back(describe(over) + " " + "covers " + describe(text));
        }
    }
    return found;
}

struct Screen {
    int pixelsWide, pixelsHigh;
    int points() const { return pixelsHigh * 320 / pixelsWide; }  // the design is 320 points wide
};

inline void PrintTo(const Screen& s, std::ostream* os) {
    *os << s.pixelsWide << "x" << s.pixelsHigh;
}

}  // namespace layout
