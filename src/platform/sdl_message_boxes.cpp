#include "platform/sdl_message_boxes.h"

#include <cstring>
#include <string>

#include "platform/sdl_library.h"
#include "platform/stderr_message_boxes.h"

namespace platform {

namespace {

// Starts SDL's video for the length of one box when nothing else has (a box may come before the
// window exists), and tells whether there is a display to show it on.
class VideoForBox {
 public:
  VideoForBox() {
    if (!Sdl().SDL_WasInit(SDL_INIT_VIDEO)) {
      if (Sdl().SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
      startedHere_ = true;
    }
    const char* driver = Sdl().SDL_GetCurrentVideoDriver();
    display_ = driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
  }
  ~VideoForBox() {
    if (startedHere_) Sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  VideoForBox(const VideoForBox&) = delete;
  VideoForBox& operator=(const VideoForBox&) = delete;

  bool display() const { return display_; }

 private:
  bool startedHere_ = false;
  bool display_ = false;
};

}  // namespace

void SdlMessageBoxes::warning(std::string_view text, std::string_view caption) {
  VideoForBox video;
  std::string t(text), c(caption);
  if (video.display() && Sdl().SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, c.c_str(), t.c_str(), nullptr) == 0)
    return;
  StderrMessageBoxes().warning(text, caption);
}

bool SdlMessageBoxes::askYesNo(std::string_view text, std::string_view caption) {
  VideoForBox video;
  std::string t(text), c(caption);
  if (video.display()) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "はい"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "いいえ"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.title = c.c_str();
    box.message = t.c_str();
    box.numbuttons = 2;
    box.buttons = buttons;
    int pressed = -1;
    // Closing the box without a button (pressed stays -1) counts as No.
    if (Sdl().SDL_ShowMessageBox(&box, &pressed) == 0) return pressed == 1;
  }
  return StderrMessageBoxes().askYesNo(text, caption);
}

}  // namespace platform
