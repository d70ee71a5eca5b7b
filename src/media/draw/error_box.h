// The media layer's one report of its failures: the message alone in a warning box with the engine's
// caption (the location and the code are for the reader of the source). Always returns 0, the failure
// value its callers hand on.
#pragma once

#include <cstdint>
#include <string_view>

namespace elDraw {

int32_t ErrorBox(std::string_view location, std::string_view messageUtf8, int32_t code);

}  // namespace elDraw
