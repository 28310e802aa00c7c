// Preloaded into brisk-headless by the store fault tests (LD_PRELOAD): wraps the calls through
// which SQLite writes and syncs its files (write, pwrite, pwrite64, fsync, fdatasync) and, for
// files under $BRISK_FAULT_DIR only, injects what the test asks for:
//   BRISK_FAULT_KILL_AT_WRITE=N  SIGKILL the process just before its N-th write there, so the
//                                kill lands at an exact point of the session, mid-commit or
//                                between two commits;
//   BRISK_FAULT_FULL=FILE        while FILE exists every write there fails with ENOSPC, as on a
//                                full disk (nothing is written);
//   BRISK_FAULT_TRACE=FILE       appends "w" for each write and "s" for each sync there, so the
//                                test can see where commits begin and end.
// Everything else passes straight through.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

template <typename Fn>
Fn next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

using WriteFn = ssize_t (*)(int, const void*, size_t);
using PwriteFn = ssize_t (*)(int, const void*, size_t, off_t);
using SyncFn = int (*)(int);

WriteFn realWrite() {
    static const WriteFn fn = next<WriteFn>("write");
    return fn;
}

// Plain pointers into the environment: nothing here is destroyed at exit, so the faults hold
// for writes made by other objects' destructors too.
struct Config {
    const char* dir = nullptr;  // without a trailing '/'
    size_t dirLength = 0;
    long killAt = 0;
    const char* fullFlag = nullptr;
    const char* trace = nullptr;
};

const Config& config() {
    static const Config c = [] {
        Config out;
        auto env = [](const char* name) {
            const char* v = std::getenv(name);
            return v && *v ? v : nullptr;
        };
        out.dir = env("BRISK_FAULT_DIR");
        out.dirLength = out.dir ? std::strlen(out.dir) : 0;
        if (const char* k = env("BRISK_FAULT_KILL_AT_WRITE")) out.killAt = std::atol(k);
        out.fullFlag = env("BRISK_FAULT_FULL");
        out.trace = env("BRISK_FAULT_TRACE");
        return out;
    }();
    return c;
}

std::atomic<long> writes{0};

bool underDir(int fd) {
    const Config& c = config();
    if (!c.dir) return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0 || static_cast<size_t>(n) <= c.dirLength) return false;
    return std::memcmp(target, c.dir, c.dirLength) == 0 && target[c.dirLength] == '/';
}

void trace(char event) {
    const Config& c = config();
    if (!c.trace) return;
    int fd = open(c.trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    realWrite()(fd, &event, 1);
    close(fd);
}

// Before a write under the folder: false (errno set) when it must fail.
bool allowWrite(int fd) {
    if (!underDir(fd)) return true;
    const Config& c = config();
    long n = ++writes;
    if (c.killAt > 0 && n == c.killAt) kill(getpid(), SIGKILL);
    if (c.fullFlag && access(c.fullFlag, F_OK) == 0) {
        errno = ENOSPC;
        return false;
    }
    trace('w');
    return true;
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buf, size_t count) {
    if (!allowWrite(fd)) return -1;
    return realWrite()(fd, buf, count);
}

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
    static const PwriteFn fn = next<PwriteFn>("pwrite");
    if (!allowWrite(fd)) return -1;
    return fn(fd, buf, count, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t count, off_t offset) {
    static const PwriteFn fn = next<PwriteFn>("pwrite64");
    if (!allowWrite(fd)) return -1;
    return fn(fd, buf, count, offset);
}

int fsync(int fd) {
    static const SyncFn fn = next<SyncFn>("fsync");
    if (underDir(fd)) trace('s');
    return fn(fd);
}

int fdatasync(int fd) {
    static const SyncFn fn = next<SyncFn>("fdatasync");
    if (underDir(fd)) trace('s');
    return fn(fd);
}

}  // extern "C"
