// The MIDI music commands: play "music<N>.mid" from the program folder, looping or once, and stop it.
#pragma once

#include <cstdint>

namespace Cmd {

// The file name of tune N: "music" + N in decimal + ".mid" (N = -1 gives "music-1.mid").
void MusicFileName(int32_t number, char (&name)[40]);

void PlayMusic(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);  // 124
void StopMusic(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);  // 95

}  // namespace Cmd
