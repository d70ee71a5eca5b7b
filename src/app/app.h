// Program-wide identity of the runtime.
#pragma once

#include <string_view>

namespace App {

// The default window title and the caption of every message box.
inline constexpr std::string_view kTitle = "Tovek-Engine v2.3.5";

}  // namespace App
