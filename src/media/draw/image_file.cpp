#include "media/draw/image_file.h"

#include <fstream>
#include <iterator>
#include <string>

#include "platform/files.h"
#include "platform/services.h"

namespace elDraw {

std::optional<std::vector<uint8_t>> ReadImageFile(std::string_view name) {
  if (name.empty()) return std::nullopt;
  if (platform::Files* files = platform::services().files) return files->readAll(name);
  // No file service yet (a tool or a test that runs the readers alone): the name is a host path.
  std::ifstream in(std::string(name), std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace elDraw
