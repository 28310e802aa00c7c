#pragma once
// Runs a program as a child process for the tests: its standard output comes back through a
// pipe, its standard error goes to a file (a full pipe would stall a chatty child). Standard
// input is /dev/null unless the test asks for a pipe to write the child's input to.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace brisk::testing {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Before start: NAME=VALUE entries added to (or replacing those of) the test's environment.
    void setEnvironment(std::vector<std::string> entries) { env_ = std::move(entries); }
    // Before start: standard input becomes a pipe fed by writeInput.
    void setInputPipe(bool on) { wantInput_ = on; }

    // Starts argv[0] (a path) in `workDir` (the current folder when empty).
    bool start(const std::vector<std::string>& argv, const std::string& stderrPath,
               const std::string& workDir = "");
    // Writes to the child's standard input; false once the child is gone.
    bool writeInput(const std::string& text);
    void closeInput();
    // The next line of standard output without its newline; none at end of output.
    std::optional<std::string> readLine();
    // Everything left on standard output.
    std::string readAll();
    void signal(int sig);
    // Waits for the exit: the exit status, or 128 + signal number when killed.
    int wait();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int in_ = -1;
    std::vector<std::string> env_;
    bool wantInput_ = false;
    std::string buffer_;
    bool eof_ = false;
};

// Runs a program to its end; its exit status, or -1 when it could not start.
int runProgram(const std::vector<std::string>& argv, const std::string& outputPath,
               const std::string& workDir = "");

std::string readFile(const std::string& path);

}  // namespace brisk::testing
