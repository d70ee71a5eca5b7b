#include "platform/dl_libraries.h"
#include "platform/freetype_text.h"
#include "platform/input.h"
#include "platform/posix_files.h"
#include "platform/sdl_message_boxes.h"
#include "platform/services.h"
#include "platform/steady_clock.h"
#include "platform/window.h"

namespace platform {

Services realServices() {
  static PosixFiles files;
  static SteadyClock clock;
  static SdlMessageBoxes boxes;
  static DlLibraries libraries;
  return Services{&files, &clock, &boxes, &libraries, &sdlWindow(), &sdlInput(), &freetypeText()};
}

}  // namespace platform
