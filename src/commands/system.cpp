#include "commands/system.h"

#include "commands/kernel.h"
#include "core/globals.h"

namespace Cmd {

void ChangeScene(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  int32_t scene = a1;
  if (a2 != 0) {
    ObjectRecord* self = Script::Record(n);
    scene = self ? Script::GetInt(*self, a2) : 0;
  }
  if (scene <= 0) return;
  // The loader takes it from the next frame on; the current scene's number reloads it.
  Engine::sScene = scene;
  Engine::sceneLoadPending = 1;
}

void Quit(int32_t, int32_t, int32_t, int32_t, int32_t) { Engine::quitRequest = 1; }

}  // namespace Cmd
