// Code page 932 (Shift-JIS with the usual vendor extensions) and UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Bytes that cannot be converted are replaced by '?', so a name still resolves to something visible.
std::string cp932ToUtf8(std::string_view cp932);
std::string utf8ToCp932(std::string_view utf8);

// The first byte of a two-byte Shift-JIS character: 0x81..0x9F and 0xE0..0xFC.
constexpr bool isSjisLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace platform
