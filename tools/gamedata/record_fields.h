// The kind-1 object record as it lies in an entry body: field name -> byte offset and type.
// Written out here on its own, not taken from the engine's structs, so that a wrong offset on
// either side makes a test fail.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace gamedata {

enum class FieldType { Int, Float };

struct FieldInfo {
  int32_t offset;  // byte offset in the 1024-byte body
  FieldType type;
};

// Accepts the plain fields ("cXpos", "motionMode", ...) and the variable arrays "b0".."b63",
// "i0".."i63", "l0".."l31", "f0".."f11". The 12-byte "drawText" is not a word and is not found here.
std::optional<FieldInfo> findField(std::string_view name);

constexpr int32_t kDrawTextOffset = 0x3CC;
constexpr int32_t kDrawTextSize = 12;

}  // namespace gamedata
