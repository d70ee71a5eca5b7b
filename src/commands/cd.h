// The CD audio commands: play one track of the disc in the drive (it repeats until replaced or
// stopped) and stop the CD.
#pragma once

#include <cstdint>

namespace Cmd {

void PlayCdTrack(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);  // 96
void StopCd(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);       // 97

}  // namespace Cmd
