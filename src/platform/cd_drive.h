// The audio-CD drive: what the engine asks of it is a disc's table of contents and the play of a stretch
// of it, timed in minutes, seconds and frames (75 frames a second) from the start of the disc.
//
// A play that runs to its end by itself (not one stopped or replaced) leaves the notice NoticeCdEnd in
// the window's message stream (window_messages.h); the engine then asks mode() whether the drive has
// stopped. The drive's side posts it, so the engine sees it on its own thread, in order with the rest.
//
// Machines here have no drive: absentCdDrive() is the one the real services hand out.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr int32_t kCdFramesPerSecond = 75;

// A time on the disc (or a length): minutes, seconds 0..59, frames 0..74.
struct CdTime {
  int32_t minutes = 0;
  int32_t seconds = 0;
  int32_t frames = 0;
  bool operator==(const CdTime&) const = default;
};

// The whole count of frames of a time, and back; a negative count gives 00:00:00.
int64_t cdFrames(const CdTime& t);
CdTime cdTimeOfFrames(int64_t frames);

enum class CdMode : uint8_t {
  NotReady,  // no disc, a disc being read, or no drive
  Open,      // the tray is open
  Stopped,   // a disc is in and nothing plays
  Playing,
  Seeking,
  Paused,
};

class CdDrive {
 public:
  virtual ~CdDrive() = default;

  // The engine's hold on the drive, taken for reading the contents and for each play. Opening an open
  // drive fails and changes nothing; closing leaves a play under way running.
  virtual bool open() = 0;
  virtual void close() = 0;

  virtual bool mediaPresent() = 0;  // a disc is in the drive
  virtual bool ready() = 0;         // the drive can read it now
  virtual CdMode mode() = 0;

  // The table of contents. What the drive cannot tell reads 0 (00:00:00).
  virtual int32_t trackCount() = 0;
  virtual CdTime length() = 0;                        // the whole disc
  virtual CdTime trackPosition(int32_t track) = 0;    // where track 1.. starts
  virtual CdTime trackLength(int32_t track) = 0;

  // Plays from `from` up to `to`, or to the end of the disc; the end leaves the notice above. Replaces
  // a play under way (that one leaves no notice). false when the drive refuses.
  virtual bool play(const CdTime& from, const CdTime& to) = 0;
  virtual bool playToEnd(const CdTime& from) = 0;
  virtual bool stop() = 0;
};

// A drive that is not there: no disc, never ready, every table entry 0, every play refused.
CdDrive& absentCdDrive();

}  // namespace platform
