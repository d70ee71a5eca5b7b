// CD audio: the disc's table of contents and the play of one track or a range of tracks, which starts
// again from its first track each time the drive reports that it ended, until another play replaces it
// or the device is closed. Everything goes through platform::services().cd; without a drive nothing
// happens.
#pragma once

#include <array>
#include <cstdint>

#include "platform/cd_drive.h"

namespace elMusic {

inline constexpr int32_t kCdRecords = 100;
inline constexpr int32_t kCdMaxTracks = kCdRecords - 1;  // record 0 is the disc's own

// One track's place on the disc and its length; record 0 holds the disc's length (its position 0).
struct CdTrackRecord {
  platform::CdTime position;
  platform::CdTime length;
};
static_assert(sizeof(CdTrackRecord) == 24);

struct CdState {
  std::array<CdTrackRecord, kCdRecords> CdTrackTable{};
  int32_t cdTrackCount = 0;  // tracks read into records 1.., at most kCdMaxTracks
  int32_t cdFirstTrack = 0;  // the range last started
  int32_t cdLastTrack = 0;
  int32_t cdOpen = 0;        // a play was started and the device not closed since
  int32_t cdRepeat = 1;      // a range starts again at its end (every play sets it)
};

// The values go by their own names, as the engine globals do (core/globals.h).
inline CdState cdState;
inline std::array<CdTrackRecord, kCdRecords>& CdTrackTable = cdState.CdTrackTable;
inline int32_t& cdTrackCount = cdState.cdTrackCount;
inline int32_t& cdFirstTrack = cdState.cdFirstTrack;
inline int32_t& cdLastTrack = cdState.cdLastTrack;
inline int32_t& cdOpen = cdState.cdOpen;
inline int32_t& cdRepeat = cdState.cdRepeat;

// The table and the state back to their start values (the display set-up does this).
void ResetCd();

// Reads the disc's track count (at most kCdMaxTracks), its length and every track's position and
// length into CdTrackTable, opening the device for it and closing it after.
void ReadCdToc();

// Plays track `track` from its start to the next track's start, or to the end of the disc for the
// last track, after stopping and closing a play under way; 1. A track outside 1..cdTrackCount is
// ignored: 0, and nothing changes.
int32_t PlayCdTrack(int32_t track);
// The same for tracks first..last: from first's start to the start of the track after last, or to the
// end of the disc when last is the last track. A range outside 1..cdTrackCount, or last before first,
// is ignored: 0.
int32_t PlayCdTracks(int32_t first, int32_t last);

// The play ended: the remembered range plays again.
void OnCdNotify();
// The drive's end notice, as the window procedure receives it: when the device is open and the drive
// reports that it stopped, OnCdNotify.
void OnCdEndNotice();

// When the device is open: stops the play, closes the device, cdOpen 0.
void CloseCd();

// Fills the CD entries of the display set-up's device starts that are still empty.
void ConnectCd();

}  // namespace elMusic
