#pragma once
// Runs a program as a child process for the tests: its standard output comes back through a
// pipe, its standard error goes to a file (a full pipe would stall a chatty child).

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace service::testing {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] (a path) in `workDir` (the current folder when empty).
    bool start(const std::vector<std::string>& argv, const std::string& stderrPath,
               const std::string& workDir = "");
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
    std::string buffer_;
    bool eof_ = false;
};

// Runs a program to its end; its exit status, or -1 when it could not start.
int runProgram(const std::vector<std::string>& argv, const std::string& outputPath,
               const std::string& workDir = "");

std::string readFile(const std::string& path);

}  // namespace service::testing
