/*
 * Plays ranges of CD tracks by the positions in CdTrackTable and starts them again when the drive
 * has stopped. ReadCdToc has to run first, because PlayCdTracks checks its range against
 * cdTrackCount, which is 0 after ResetCd. A successful play stores its range for OnCdNotify to
 * repeat.
 */
#include "media/music/cd_audio.h"

#include "core/dispatch.h"
#include "media/draw/display.h"
#include "platform/services.h"

namespace elMusic {

namespace {

platform::CdDrive* Drive() { return platform::services().cd; }

}  // namespace

void ResetCd() { cdState = CdState{}; }

void ReadCdToc() {
  platform::CdDrive* drive = Drive();
  if (drive == nullptr) return;
  drive->open();
  int32_t count = drive->trackCount();
  // The table holds 99 tracks beside the disc's own record; a drive reporting more gives its first 99.
  if (count < 0) count = 0;
  if (count > kCdMaxTracks) count = kCdMaxTracks;
  cdTrackCount = count;
  CdTrackTable[0].position = platform::CdTime{};
  CdTrackTable[0].length = drive->length();
  for (int32_t t = 1; t <= count; ++t) {
    CdTrackTable[static_cast<size_t>(t)].position = drive->trackPosition(t);
    CdTrackTable[static_cast<size_t>(t)].length = drive->trackLength(t);
  }
  drive->close();
}

int32_t PlayCdTracks(int32_t first, int32_t last) {
  // A number from a script that names no track of this disc would read past the table.
  if (first < 1 || last > cdTrackCount || last < first) return 0;
  platform::CdDrive* drive = Drive();
  if (drive == nullptr) return 0;
  if (cdOpen != 0) {
    drive->stop();
    drive->close();
  }
  drive->open();
  const platform::CdTime& from = CdTrackTable[static_cast<size_t>(first)].position;
  // Tracks 2 to 3 of 5 play from record 2's position up to record 4's. The last track has no
  // record after it, hence playToEnd.
  if (last < cdTrackCount) drive->play(from, CdTrackTable[static_cast<size_t>(last) + 1].position);
  else drive->playToEnd(from);
  cdFirstTrack = first;
  cdLastTrack = last;
  cdOpen = 1;
  cdRepeat = 1;
  return 1;
}

int32_t PlayCdTrack(int32_t track) { return PlayCdTracks(track, track); }

void OnCdNotify() {
  if (cdRepeat != 0) PlayCdTracks(cdFirstTrack, cdLastTrack);
}

void OnCdEndNotice() {
  platform::CdDrive* drive = Drive();
  // Asking for the mode keeps a notice that comes during a running play from restarting it; after
  // CloseCd, cdOpen stops it.
  if (cdOpen != 0 && drive != nullptr && drive->mode() == platform::CdMode::Stopped) OnCdNotify();
}

void CloseCd() {
  if (cdOpen == 0) return;
  if (platform::CdDrive* drive = Drive()) {
    drive->stop();
    drive->close();
  }
  // Cleared even when no drive is present; the stored range stays.
  cdOpen = 0;
}

void ConnectCd() { Dispatch::SetIfEmpty(elDraw::deviceStarts.cd, ResetCd); }

}  // namespace elMusic
