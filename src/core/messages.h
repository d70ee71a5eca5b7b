// The warning boxes of the data-file readers and the loader (engine caption, warning icon).
#pragma once

#include <string_view>

namespace App {

// Shows text (UTF-8) in a warning box; nothing when no message-box service is installed.
void ShowWarning(std::string_view text);

}  // namespace App
