// LD_PRELOAD probe for the desktop window: prints, on standard error, the time from
// $BRISK_PROBE_T0 (CLOCK_MONOTONIC nanoseconds, taken by the launcher just before exec) to the
// first SDL_GL_SwapWindow, and after $BRISK_PROBE_FRAMES swaps (default 1) the peak resident and
// anonymous memory, then ends the process. A measuring aid only; the game never loads it.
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

static void printStatus(void) {
    FILE* f = fopen("/proc/self/status", "r");
    if (!f) return;
    char line[256];
    while (fgets(line, sizeof line, f))
        if (!strncmp(line, "VmHWM:", 6) || !strncmp(line, "RssAnon:", 8) || !strncmp(line, "VmRSS:", 6))
            fprintf(stderr, "probe: %s", line);
    fclose(f);
}

void SDL_GL_SwapWindow(void* window) {
    static void (*real)(void*) = NULL;
    static long frames = 0;
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    real(window);
    ++frames;
    const char* t0 = getenv("BRISK_PROBE_T0");
    if (frames == 1 && t0) {
        struct rusage ru;
        getrusage(RUSAGE_SELF, &ru);
        fprintf(stderr, "probe: first frame %.3f ms\n", (nowNs() - atoll(t0)) / 1e6);
        fprintf(stderr, "probe: cpu %.3f ms\n", (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
                                                   (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3);
    }
    const char* limit = getenv("BRISK_PROBE_FRAMES");
    if (frames >= (limit ? atol(limit) : 1)) {
        printStatus();
        fflush(stderr);
        _exit(0);
    }
}
