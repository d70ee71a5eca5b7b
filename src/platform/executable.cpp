/*
 * Reads the kernel's link to the running program on each call; the folder and the re-exec both
 * build on that path.
 */
#include "platform/executable.h"

#include <unistd.h>

#include <vector>

namespace platform {

std::string executablePath() {
  std::vector<char> buffer(4096);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink cuts a long path without an error, so a result filling all 4096 bytes counts as
  // failure.
  if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return {};
  return std::string(buffer.data(), static_cast<size_t>(n));
}

std::string executableDirectory() {
  const std::string path = executablePath();
  const size_t slash = path.rfind('/');
  if (path.empty() || path[0] != '/' || slash == std::string::npos) return {};
  // "/opt/game/run" gives "/opt/game/".
  return path.substr(0, slash + 1);
}

}  // namespace platform

namespace platform {

void execExecutable(const std::vector<std::string>& args) {
  const std::string path = executablePath();
  if (path.empty() || args.empty()) return;
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  // execv finds the list's end by this null; the other pointers borrow args' strings.
  argv.push_back(nullptr);
  execv(path.c_str(), argv.data());
}

}  // namespace platform
