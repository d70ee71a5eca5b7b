#include "commands/system.h"

#include "commands/drawing.h"
#include "commands/kernel.h"
#include "core/globals.h"
#include "core/numeric.h"
#include "core/variables.h"
#include "media/draw/display.h"
#include "render/screen_fx.h"

namespace Cmd {

namespace {

// Shows the watch at once, so that it can be seen in a frame that is about to stop.
void PresentIf(int32_t a4) {
  if (a4 == 0) return;
  ChargePresent();
  elDraw::Present(Engine::sRfMode != 0);
}

// A watch formats its line and draws it glyph by glyph: charged as the pixels of 64 glyphs of the
// 8 x 8 debug font, about the longest line it prints.
void ChargeWatch() { Script::ChargePixels(64 * 8 * 8); }

// V[slot] of event e, read as if e were running, so that variables relative to the running event
// report e; the running event is put back afterwards.
double ReadAs(int32_t e, ObjectRecord& r, int32_t slot) {
  const int32_t saved = Engine::cEvtID;
  Engine::cEvtID = e;
  const double v = Script::Get(r, slot);
  Engine::cEvtID = saved;
  return v;
}

}  // namespace

void PrintVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  ChargeWatch();
  Fx::DebugPrint(a2, a3, "%.2f", Script::Get(*self, a1));
  PresentIf(a4);
}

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

void WatchVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  ChargeWatch();
  Fx::DebugPrint(a2, a3, "%d)%s=%.2f", n, Var::NameOf(a1), Script::Get(*self, a1));
  PresentIf(a4);
}

void WatchEventVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  const int32_t e = a4 != 0 ? a4 : n;
  ObjectRecord* r = Script::Record(e);
  if (r == nullptr) return;  // no such event: nothing to watch
  ChargeWatch();
  Fx::DebugPrint(a2, a3, "%d)%s=%.2f", e, Var::NameOf(a1), ReadAs(e, *r, a1));
}

void WatchVarBits(int32_t, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* r = Script::Record(a4);
  if (r == nullptr) return;
  const uint32_t bits = static_cast<uint32_t>(Num::TruncToInt(ReadAs(a4, *r, a1)));
  // Three groups of eight, most significant first.
  char text[27];
  int k = 0;
  for (int b = 23; b >= 0; --b) {
    text[k++] = (bits >> b & 1u) ? '1' : '0';
    if (b == 16 || b == 8) text[k++] = ' ';
  }
  text[k] = 0;
  ChargeWatch();
  Fx::DebugPrint(a2, a3, "%d)%s=%s", a4, Var::NameOf(a1), text);
}

}  // namespace Cmd
