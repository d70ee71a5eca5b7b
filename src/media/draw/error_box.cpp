/*
 * Shows the message as a warning if a message-box service exists, and returns 0 either way.
 */
#include "media/draw/error_box.h"

#include "platform/message_boxes.h"
#include "platform/services.h"

namespace elDraw {

int32_t ErrorBox(std::string_view, std::string_view messageUtf8, int32_t) {
  if (platform::MessageBoxes* boxes = platform::services().boxes) boxes->warning(messageUtf8);
  return 0;
}

}  // namespace elDraw
