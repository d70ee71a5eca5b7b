// Program-wide identity of the runtime.
#pragma once

#include <string>
#include <string_view>

namespace App {

// The default window title and the caption of every message box.
inline constexpr std::string_view kTitle = "Tovek-Engine v2.3.5";

// The game folder (see main.cpp): media files are found here, with a trailing '/'.
const std::string& GetProgramDir();
void SetProgramDir(std::string dir);

}  // namespace App
