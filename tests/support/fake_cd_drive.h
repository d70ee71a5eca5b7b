// A CD drive for tests: a disc given as its tracks' start times and the end of its last track, every
// command recorded in order ("open", "close", "stop", "play 03:10:00 to 04:22:15", "play 45:00:00 to
// end"), and the end of a play made to happen when the test says so.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/cd_drive.h"

namespace platform {

class FakeCdDrive final : public CdDrive {
 public:
  // Puts a disc in: track 1 starts at starts[0] .. the last track ends at end. The drive is ready.
  void insert(std::vector<CdTime> starts, CdTime end);
  // A disc of `tracks` tracks of `seconds` seconds each, the first starting at 00:02:00.
  void insertEven(int32_t tracks, int32_t seconds);
  void eject();

  // The play under way reaches its end: the drive stops and, when onEnd is set, calls it (a test posts
  // the window's notice there). false when nothing was playing.
  bool finish();

  bool open() override;
  void close() override;
  bool mediaPresent() override { return present; }
  bool ready() override { return present && isReady; }
  CdMode mode() override;
  int32_t trackCount() override;
  CdTime length() override;
  CdTime trackPosition(int32_t track) override;
  CdTime trackLength(int32_t track) override;
  bool play(const CdTime& from, const CdTime& to) override;
  bool playToEnd(const CdTime& from) override;
  bool stop() override;

  bool present = false;
  bool isReady = false;
  bool isOpen = false;
  bool playing = false;
  std::optional<int32_t> reportedTracks;  // the count the drive reports instead of the disc's
  std::vector<std::string> calls;         // the commands, in order
  std::function<void()> onEnd;

 private:
  std::vector<CdTime> starts_;
  CdTime end_;
};

// "mm:ss:ff".
std::string cdText(const CdTime& t);

}  // namespace platform
