#include "core/event_file.h"

#include "core/event_table.h"
#include "core/globals.h"

namespace Scene {

std::optional<std::vector<uint8_t>> DecodeEventData(std::span<const uint8_t>) { return std::nullopt; }
std::optional<int32_t> CheckedEntryCount(std::span<const uint8_t>) { return std::nullopt; }
void ReadEventFile(std::string_view) {}
void ExpandIncludes() {}

}  // namespace Scene
