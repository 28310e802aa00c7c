// LD_PRELOAD probe for the desktop window: prints, on standard error, the time from
// $BRISK_PROBE_T0 (CLOCK_MONOTONIC nanoseconds, taken by the launcher just before exec) to the
// first SDL_GL_SwapWindow, and after $BRISK_PROBE_FRAMES swaps (default 1) the peak resident and
// anonymous memory, then ends the process. With $BRISK_PROBE_MARKS set it also prints, at the
// first frame, when the steps towards it began and ended ("probe: mark NAME WALL_MS CPU_MS":
// wall time since launch and the drawing thread's CPU time), from the first call of each of
// the functions below. With $BRISK_PROBE_SMAPS set to a file name it copies /proc/self/smaps
// there at the end, for a breakdown of the memory by mapping. A measuring aid only; the game
// never loads it.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

static long long nowNs(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static double threadCpuMs(void) {
    struct timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

enum { kMaxMarks = 24 };
static struct {
    const char* name;
    double wall, cpu;
} marks[kMaxMarks];
static int markCount = 0;

// Records NAME once, the first time it happens.
static void mark(const char* name) {
    const char* t0 = getenv("BRISK_PROBE_T0");
    if (!t0 || !getenv("BRISK_PROBE_MARKS") || markCount == kMaxMarks) return;
    for (int i = 0; i < markCount; ++i)
        if (!strcmp(marks[i].name, name)) return;
    marks[markCount].name = name;
    marks[markCount].wall = (nowNs() - atoll(t0)) / 1e6;
    marks[markCount].cpu = threadCpuMs();
    ++markCount;
}

// The process's own code starts: the dynamic loader has mapped and relocated its libraries.
__attribute__((constructor)) static void started(void) {
    mark("main");
}

#define REAL(name)                               \
    static __typeof__(&name) real_##name = NULL; \
    if (!real_##name) *(void**)&real_##name = dlsym(RTLD_NEXT, #name)

int SDL_InitSubSystem(unsigned flags) {
    REAL(SDL_InitSubSystem);
    if (!(flags & 0x20u)) return real_SDL_InitSubSystem(flags);  // only SDL_INIT_VIDEO
    mark("video-begin");
    int r = real_SDL_InitSubSystem(flags);
    mark("video-end");
    return r;
}

void* SDL_CreateWindow(const char* title, int x, int y, int w, int h, unsigned flags) {
    REAL(SDL_CreateWindow);
    mark("window-begin");
    void* r = real_SDL_CreateWindow(title, x, y, w, h, flags);
    mark("window-end");
    return r;
}

void* SDL_GL_CreateContext(void* window) {
    REAL(SDL_GL_CreateContext);
    mark("context-begin");
    void* r = real_SDL_GL_CreateContext(window);
    mark("context-end");
    return r;
}

void glCompileShader(unsigned shader) {
    REAL(glCompileShader);
    mark("shaders-begin");
    real_glCompileShader(shader);
}

void glClear(unsigned bits) {
    REAL(glClear);
    mark("frame-begin");
    real_glClear(bits);
}

void glTexImage2D(unsigned target, int level, int internal, int w, int h, int border,
                  unsigned format, unsigned type, const void* pixels) {
    REAL(glTexImage2D);
    // The renderer's 1 x 1 white texture ends its set-up; the first picture follows its decoding.
    if (w > 1 || h > 1) mark("uploads-begin");
    real_glTexImage2D(target, level, internal, w, h, border, format, type, pixels);
    if (w == 1 && h == 1) mark("renderer-ready");
}

void glDrawElements(unsigned mode, int count, unsigned type, const void* indices) {
    REAL(glDrawElements);
    mark("draw-begin");
    real_glDrawElements(mode, count, type, indices);
    mark("draw-end");
}

static void copySmaps(void) {
    const char* to = getenv("BRISK_PROBE_SMAPS");
    if (!to || !*to) return;
    FILE* in = fopen("/proc/self/smaps", "r");
    FILE* out = fopen(to, "w");
    char buf[65536];
    size_t n;
    while (in && out && (n = fread(buf, 1, sizeof buf, in)) > 0) fwrite(buf, 1, n, out);
    if (in) fclose(in);
    if (out) fclose(out);
}

static void printStatus(void) {
    FILE* f = fopen("/proc/self/status", "r");
    if (!f) return;
    char line[256];
    while (fgets(line, sizeof line, f))
        if (!strncmp(line, "VmHWM:", 6) || !strncmp(line, "RssAnon:", 8) ||
            !strncmp(line, "VmRSS:", 6))
            fprintf(stderr, "probe: %s", line);
    fclose(f);
}

void SDL_GL_SwapWindow(void* window) {
    REAL(SDL_GL_SwapWindow);
    static long frames = 0;
    if (frames == 0) mark("swap-begin");
    real_SDL_GL_SwapWindow(window);
    ++frames;
    const char* t0 = getenv("BRISK_PROBE_T0");
    if (frames == 1 && t0) {
        mark("swap-end");
        struct rusage ru;
        getrusage(RUSAGE_SELF, &ru);
        fprintf(stderr, "probe: first frame %.3f ms\n", (nowNs() - atoll(t0)) / 1e6);
        fprintf(stderr, "probe: cpu %.3f ms\n",
                (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
                    (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3);
        for (int i = 0; i < markCount; ++i)
            fprintf(stderr, "probe: mark %s %.3f %.3f\n", marks[i].name, marks[i].wall,
                    marks[i].cpu);
    }
    const char* limit = getenv("BRISK_PROBE_FRAMES");
    if (frames >= (limit ? atol(limit) : 1)) {
        printStatus();
        copySmaps();
        fflush(stderr);
        _exit(0);
    }
}
