// Message boxes. Texts are UTF-8 (the engine converts data strings from CP932 first).
#pragma once

#include <string_view>

namespace platform {

inline constexpr std::string_view kCaption = "Tovek-Engine v2.3.5";

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // A box with the warning icon and an OK button; returns when it is closed.
  virtual void warning(std::string_view text, std::string_view caption = kCaption) = 0;
  // A question with Yes and No; true for Yes.
  virtual bool askYesNo(std::string_view text, std::string_view caption = kCaption) = 0;
};

}  // namespace platform
