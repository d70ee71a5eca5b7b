/*
 * Builds a tune's file name from a literal or a script variable and hands it to the MIDI player,
 * looping when a3 is non-zero; stopping needs no record or operand.
 */
#include "commands/music.h"

#include <cstdio>

#include "commands/kernel.h"
#include "media/music/music.h"

namespace Cmd {

void MusicFileName(int32_t number, char (&name)[40]) { std::snprintf(name, sizeof name, "music%d.mid", number); }

void PlayMusic(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  char name[40];
  MusicFileName(Script::PlainOperand(*self, a1, a2), name);
  elMusic::PlayMidi(name, a3 != 0 ? 1 : 0);
}

void StopMusic(int32_t, int32_t, int32_t, int32_t, int32_t) { elMusic::Stop(); }

}  // namespace Cmd
