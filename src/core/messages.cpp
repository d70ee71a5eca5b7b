/*
 * Passes warning text to the platform's message-box service, looked up on each call.
 */
#include "core/messages.h"

#include "platform/message_boxes.h"
#include "platform/services.h"

namespace App {

void ShowWarning(std::string_view text) {
  if (platform::MessageBoxes* boxes = platform::services().boxes) boxes->warning(text);
}

}  // namespace App
