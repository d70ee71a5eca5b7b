// Message boxes where there is no display to show them on: the caption and the text go to standard
// error as one line, and a question is answered No, the choice that changes nothing (the full-screen
// question then starts in a window).
#pragma once

#include "platform/message_boxes.h"

namespace platform {

class StderrMessageBoxes final : public MessageBoxes {
 public:
  void warning(std::string_view text, std::string_view caption = kCaption) override;
  bool askYesNo(std::string_view text, std::string_view caption = kCaption) override;
};

}  // namespace platform
