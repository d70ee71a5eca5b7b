#include "commands/cd.h"

#include "commands/kernel.h"
#include "media/music/cd_audio.h"
#include "platform/cd_drive.h"
#include "platform/services.h"

namespace Cmd {

// The contents are read again on every run of the line, so a disc changed in between is seen.
void PlayCdTrack(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  ObjectRecord* self = Script::Record(n);
  platform::CdDrive* drive = platform::services().cd;
  if (self == nullptr || drive == nullptr) return;
  if (!drive->mediaPresent() || !drive->ready()) return;
  elMusic::ReadCdToc();
  elMusic::PlayCdTrack(Script::PlainOperand(*self, a1, a2));
}

void StopCd(int32_t, int32_t, int32_t, int32_t, int32_t) { elMusic::CloseCd(); }

}  // namespace Cmd
