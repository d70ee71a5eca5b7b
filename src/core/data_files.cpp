/*
 * Reads data files through the platform service, giving nullopt without one, and trims fixed-size
 * name fields.
 */
#include "core/data_files.h"

#include <cstring>

#include "platform/files.h"
#include "platform/services.h"

namespace Scene {

std::optional<std::vector<uint8_t>> ReadDataFile(std::string_view name) {
  platform::Files* files = platform::services().files;
  if (files == nullptr) return std::nullopt;
  return files->readAll(name);
}

// The view borrows the field's memory; without a zero byte it spans all size characters.
std::string_view FieldName(const char* field, size_t size) {
  const void* end = std::memchr(field, 0, size);
  return std::string_view(field, end ? static_cast<const char*>(end) - field : size);
}

}  // namespace Scene
