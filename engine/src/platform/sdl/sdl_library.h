#pragma once
// SDL2 for the GL context, opened when the first context is made rather than at process start:
// the library and the ~48 shared objects under it (X11, Wayland, PulseAudio, ALSA, systemd...)
// were a third of the headless runner's start-up, which draws nothing unless a screenshot is
// asked for. A process that links SDL (the desktop window) gets the copy it has. Functions are
// looked up in the process's global scope, as a linked call would be, so a preloaded library
// that wraps one of them (the first-frame probe) still sees it called.

#include <SDL.h>

#include <string>

namespace engine {

// clang-format off
#define BRISK_SDL_FUNCTIONS(X)                                                          \
    X(SetHint) X(GetError) X(WasInit) X(InitSubSystem) X(QuitSubSystem)                 \
    X(GetCurrentVideoDriver) X(CreateWindow) X(DestroyWindow) X(GetWindowSize)          \
    X(GL_ResetAttributes) X(GL_SetAttribute) X(GL_CreateContext) X(GL_DeleteContext)    \
    X(GL_MakeCurrent) X(GL_SetSwapInterval) X(GL_GetDrawableSize) X(GL_SwapWindow)
// clang-format on

// The SDL_ functions the GL context calls, by their names without the prefix.
struct SdlLibrary {
#define BRISK_SDL_FIELD(name) decltype(&::SDL_##name) name = nullptr;
    BRISK_SDL_FUNCTIONS(BRISK_SDL_FIELD)
#undef BRISK_SDL_FIELD
};

// The library, opened on the first call and kept for the process's life; null, with the reason
// in *error, when it or one of its functions is missing.
const SdlLibrary* sdlLibrary(std::string* error);

}  // namespace engine
