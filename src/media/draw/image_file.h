// Whole-file reads for the picture loaders: game-data names go through the file service, which decodes
// their Shift-JIS, maps their separators and matches them case-insensitively.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace elDraw {

// The bytes of the named file, or nullopt when it cannot be found or read.
std::optional<std::vector<uint8_t>> ReadImageFile(std::string_view name);

}  // namespace elDraw
