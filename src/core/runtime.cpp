#include "core/runtime.h"

#include <string>

namespace Engine {

namespace {
std::string& programDir() {
  static std::string dir = "./";
  return dir;
}
}  // namespace

void ResetRuntime() { runtime = Runtime{}; }

const std::string& GetProgramDir() { return programDir(); }

void SetProgramDir(std::string dir) {
  // Media names are appended to this as they stand, so it always ends in exactly one separator.
  if (dir.empty()) {
    programDir() = "./";
    return;
  }
  if (dir.back() != '/') dir += '/';
  programDir() = std::move(dir);
}

}  // namespace Engine
