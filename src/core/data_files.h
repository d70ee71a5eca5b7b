// Whole-file reads of the data files that the scene loader opens by their bare names.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Scene {

// The bytes of the file that a game-data name (CP932, backslashes) means, or nullopt when there is no
// such file or no file service.
std::optional<std::vector<uint8_t>> ReadDataFile(std::string_view name);

// A name stored in a fixed field: up to its first 0 byte, or the whole field.
std::string_view FieldName(const char* field, size_t size);

}  // namespace Scene
