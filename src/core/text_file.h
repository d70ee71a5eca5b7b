// Text files: dialogue strings, each ended by "%%", stored plain or bit-inverted behind a 0xFF byte.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Scene {

// Cuts a file's bytes into its strings. A first byte 0xFF marks the inverted form: every following
// byte is stored as its complement. Each string runs up to the next "%%" (pairs found from the left,
// never overlapping); what follows the last pair is not a string. A 0 byte inside the text is an
// ordinary byte for the cutting, so the strings keep the numbers the file gives them; it ends the
// string where the string is read as zero-terminated text.
std::vector<std::string> CutTextStrings(std::span<const uint8_t> file);

// Reads the scene's text file into TextTable (see scene_tables.h), replacing the strings of an earlier
// one. A file that cannot be opened shows "テキストファイルが開けませんでした。..." and sets
// Engine::quitRequest; the table then stays as it was.
void ReadTextFile(std::string_view name);

}  // namespace Scene
