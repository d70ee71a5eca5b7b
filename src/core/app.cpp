/*
 * Keeps one program folder string, created on first use, and makes sure it ends in '/'; empty
 * becomes "./".
 */
#include "core/app.h"

#include <string>

namespace App {

namespace {
std::string& programDir() {
  static std::string dir = "./";
  return dir;
}
}  // namespace

const std::string& GetProgramDir() { return programDir(); }

void SetProgramDir(std::string dir) {
  if (dir.empty()) dir = ".";
  if (dir.back() != '/') dir.push_back('/');
  programDir() = std::move(dir);
}

}  // namespace App
