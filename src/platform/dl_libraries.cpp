#include "platform/dl_libraries.h"

#include <dlfcn.h>

namespace platform {

void* DlLibraries::open(const std::string& absolutePath) {
  // A bare or relative name would be searched for, and could be found in a folder that game data
  // controls; only a path that names one file is loaded.
  if (absolutePath.empty() || absolutePath[0] != '/') return nullptr;
  return dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* DlLibraries::symbol(void* library, const char* name) {
  if (!library || !name) return nullptr;
  return dlsym(library, name);
}

void DlLibraries::close(void* library) {
  if (library) dlclose(library);
}

}  // namespace platform
