#include "platform/sdl_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

#ifndef TOVEK_SDL_SONAME
#error "the build names SDL's soname (TOVEK_SDL_SONAME)"
#endif

namespace platform {

const SdlLibrary& Sdl() {
  static SdlLibrary library;
  static std::once_flag once;
  std::call_once(once, [] {
    // Never closed: SDL's threads and its clean-up at exit run its code until the program ends.
    void* handle = dlopen(TOVEK_SDL_SONAME, RTLD_NOW | RTLD_LOCAL);
    const char* missing = nullptr;
    if (handle != nullptr) {
      SdlLibrary& table = library;
      auto lookup = [&](const char* name) { return dlsym(handle, name); };
      TOVEK_SDL_FUNCTIONS(TOVEK_FUNCTION_BIND)
    }
    if (handle == nullptr || missing != nullptr) {
      std::fprintf(stderr, "tovek: cannot load %s: %s\n", TOVEK_SDL_SONAME,
                   handle == nullptr ? dlerror() : missing);
      _exit(127);
    }
  });
  return library;
}

}  // namespace platform
