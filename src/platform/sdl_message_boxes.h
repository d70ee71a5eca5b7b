// Message boxes through SDL: the real form of platform::MessageBoxes.
//
// With no display (SDL's video cannot start, or runs the "dummy" or "offscreen" driver, as in tests)
// or when SDL cannot show the box, the box goes to standard error as StderrMessageBoxes writes it, and
// askYesNo answers No.
#pragma once

#include "platform/message_boxes.h"

namespace platform {

class SdlMessageBoxes final : public MessageBoxes {
 public:
  void warning(std::string_view text, std::string_view caption = kCaption) override;
  bool askYesNo(std::string_view text, std::string_view caption = kCaption) override;
};

}  // namespace platform
