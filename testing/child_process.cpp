/*
 * Starts a program with fork and execve and talks to it over pipes. start sets pid_, out_ and, if
 * asked for, in_; readLine and readAll then drain out_ through buffer_, and wait reaps the child
 * and resets pid_. Output should be read to its end before wait, as runProgram does, because a
 * child blocked on a full pipe never exits. The destructor kills and reaps a child that was not
 * waited for.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

extern char** environ;

namespace brisk::testing {

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        wait();
    }
    if (out_ >= 0) ::close(out_);
    if (in_ >= 0) ::close(in_);
}

bool ChildProcess::start(const std::vector<std::string>& argv, const std::string& stderrPath,
                         const std::string& workDir) {
    int pipeFds[2];
    // Close-on-exec drops the original descriptors at execve, while the dup2 copies on 0, 1 and 2
    // stay open. Otherwise the child would hold the write end of its own input and never see it
    // end.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    int inFds[2] = {-1, -1};
    if (wantInput_) {
        if (::pipe2(inFds, O_CLOEXEC) != 0) return false;
        // A child that died must not kill the test writing to it.
        ::signal(SIGPIPE, SIG_IGN);
    }
    int errFd = ::open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (errFd < 0) return false;
    // Everything the child needs is built before fork: after it only exec-safe calls are made.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envCopy;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // The equals sign is part of the comparison, so an inherited PATH is replaced by PATH=x
        // but not by PATHS=x.
        for (const auto& extra : env_)
            replaced |= extra.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced) envCopy.push_back(entry);
    }
    for (const auto& extra : env_) envCopy.push_back(extra);
    std::vector<char*> envp;
    for (auto& e : envCopy) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::dup2(errFd, STDERR_FILENO);
        int inFd = wantInput_ ? inFds[0] : ::open("/dev/null", O_RDONLY);
        if (inFd >= 0) ::dup2(inFd, STDIN_FILENO);
        // By now start can't report a failure: a bad folder shows up only as exit status 126 from
        // wait, and a failed execve as 127. _exit keeps the child from flushing stdio buffers
        // copied from the parent.
        if (!workDir.empty() && ::chdir(workDir.c_str()) != 0) ::_exit(126);
        // The test process may block or ignore signals; the child starts clean.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    ::close(errFd);
    // If the parent kept this read end, writing to a dead child would fill the pipe and block
    // instead of failing.
    if (wantInput_) ::close(inFds[0]);
    if (pid_ < 0) {
        ::close(pipeFds[0]);
        if (wantInput_) ::close(inFds[1]);
        return false;
    }
    out_ = pipeFds[0];
    if (wantInput_) in_ = inFds[1];
    return true;
}

bool ChildProcess::writeInput(const std::string& text) {
    size_t done = 0;
    // write may take only part of the text, so the loop goes on from done.
    while (in_ >= 0 && done < text.size()) {
        ssize_t n = ::write(in_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return in_ >= 0;
}

void ChildProcess::closeInput() {
    if (in_ >= 0) ::close(in_);
    in_ = -1;
}

std::optional<std::string> ChildProcess::readLine() {
    while (true) {
        auto nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return line;
        }
        if (eof_) {
            if (buffer_.empty()) return std::nullopt;
            // Output that ends without a newline still counts: "ab\ncd" gives ab, then cd, then
            // none.
            std::string line;
            line.swap(buffer_);
            return line;
        }
        char chunk[4096];
        ssize_t n = ::read(out_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            eof_ = true;
        } else {
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }
}

std::string ChildProcess::readAll() {
    std::string all;
    while (auto line = readLine()) all += *line + "\n";
    return all;
}

void ChildProcess::signal(int sig) {
    if (pid_ > 0) ::kill(pid_, sig);
}

int ChildProcess::wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

int runProgram(const std::vector<std::string>& argv, const std::string& outputPath,
               const std::string& workDir) {
    ChildProcess child;
    if (!child.start(argv, outputPath, workDir)) return -1;
    std::string out = child.readAll();
    int status = child.wait();
    // The child's standard error already fills this file, so its standard output is appended
    // behind it.
    if (!out.empty()) std::ofstream(outputPath, std::ios::app) << out;
    return status;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace brisk::testing
