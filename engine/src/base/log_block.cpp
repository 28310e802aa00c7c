#include "log_block.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace engine::log_block {
namespace {

constexpr size_t kBlockSize = 64 * 1024;
// A line logged this long after the oldest one held writes the block: a long command, or a
// run stuck in a loop that logs, still shows its lines while it runs.
constexpr auto kMaxAge = std::chrono::milliseconds(100);

// Plain static storage that is never destroyed: signal handlers and exit handlers run after
// other objects may be gone.
char g_block[kBlockSize];
std::atomic<size_t> g_used{0};
std::atomic<bool> g_enabled{false};
std::chrono::steady_clock::time_point g_oldest;

void writeAll(const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(STDERR_FILENO, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<size_t>(w);
    }
}

// Only write(2) and atomics: safe in a signal handler.
void writeHeld() {
    int saved = errno;
    size_t n = g_used.exchange(0);
    if (n > 0) writeAll(g_block, n);
    errno = saved;
}

#ifndef __EMSCRIPTEN__
// Fatal faults, abort() and the signals that end a process by default.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
                            SIGTERM, SIGINT, SIGHUP, SIGQUIT};
struct sigaction g_previous[NSIG];

bool isFault(int sig) {
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL;
}

// Writes the held lines, then lets whatever handled the signal before act as it would have: a
// sanitizer's handler, the program's own, or the default action.
void onSignal(int sig, siginfo_t* info, void* context) {
    writeHeld();
    const struct sigaction& prev = g_previous[sig];
    if (prev.sa_handler == SIG_IGN) return;
    if (prev.sa_handler != SIG_DFL) {
        if (prev.sa_flags & SA_SIGINFO) {
            prev.sa_sigaction(sig, info, context);
        } else {
            prev.sa_handler(sig);
        }
        return;
    }
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    // A fault the kernel raised comes back from the same instruction on return; anything else
    // is raised again, delivered as this handler returns.
    if (!isFault(sig) || info == nullptr || info->si_code <= 0) ::raise(sig);
}

void installSignalHandlers() {
    for (int sig : kSignals) {
        struct sigaction act = {};
        act.sa_sigaction = onSignal;
        act.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
        sigemptyset(&act.sa_mask);
        ::sigaction(sig, &act, &g_previous[sig]);
    }
}
#else
void installSignalHandlers() {}
#endif

void flushAtExit() {
    // Lines logged by destructors after this one go straight out.
    g_enabled = false;
    writeHeld();
}

}  // namespace

void setEnabled(bool on) {
    static bool installed = false;
    if (on && !installed) {
        installed = true;
        std::atexit(flushAtExit);
        installSignalHandlers();
    }
    if (!on) writeHeld();
    g_enabled = on;
}

bool enabled() {
    return g_enabled;
}

void append(const char* text, size_t size) {
    auto now = std::chrono::steady_clock::now();
    size_t used = g_used.load();
    if (used > 0 && (used + size > kBlockSize || now - g_oldest >= kMaxAge)) {
        writeHeld();
        used = 0;
    }
    if (size > kBlockSize) {
        writeAll(text, size);
        return;
    }
    if (used == 0) g_oldest = now;
    std::memcpy(g_block + used, text, size);
    g_used.store(used + size);
}

void flush() {
    writeHeld();
}

}  // namespace engine::log_block

// The sanitizers call these as they find an error, before they print their report and end the
// process, so the log lines that led there come first. Nothing calls them in other builds.
extern "C" __attribute__((visibility("default"), used)) void __asan_on_error() {
    engine::log_block::flush();
}
extern "C" __attribute__((visibility("default"), used)) void __ubsan_on_report() {
    engine::log_block::flush();
}
