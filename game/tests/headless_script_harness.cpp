/*
 * Runs a script through the headless executable by way of the shell, passing files in a scratch
 * folder, and returns its exit status, parsed JSON lines and error text.
 */
#include "headless_script_harness.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace scripttest {

ScriptRun runHeadless(const std::string& script, const std::string& options) {
    ScriptRun run;
#ifdef BRISK_HEADLESS_EXE
    namespace fs = std::filesystem;
    static int serial = 0;
    // Process id and serial together keep parallel test processes and repeated calls out of each
    // other's files.
    fs::path dir = fs::temp_directory_path() /
                   ("brisk-script-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::create_directories(dir);
    // The temporary stream closes here, so the script is on disk before the command starts.
    std::ofstream(dir / "script.txt") << script;
    std::string cmd = std::string("'") + BRISK_HEADLESS_EXE + "' " + options + " --script '" +
                      (dir / "script.txt").string() + "' >'" + (dir / "out.txt").string() +
                      "' 2>'" + (dir / "err.txt").string() + "'";
    int raw = std::system(cmd.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream out(dir / "out.txt");
    // Parsing does not throw: a malformed line still takes its place in dumps, as a discarded
    // value.
    for (std::string line; std::getline(out, line);)
        if (!line.empty() && line.front() == '{')
            run.dumps.push_back(nlohmann::json::parse(line, nullptr, false));
    std::ifstream err(dir / "err.txt");
    std::stringstream e;
    e << err.rdbuf();
    run.err = e.str();
    fs::remove_all(dir);
#else
    (void)script;
    (void)options;
    ADD_FAILURE() << "built without brisk-headless";
#endif
    return run;
}

}  // namespace scripttest
