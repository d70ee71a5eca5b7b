#include "platform/cd_drive.h"

namespace platform {

namespace {

constexpr int64_t kFramesPerMinute = int64_t{60} * kCdFramesPerSecond;

class AbsentCdDrive final : public CdDrive {
 public:
  bool open() override { return false; }
  void close() override {}
  bool mediaPresent() override { return false; }
  bool ready() override { return false; }
  CdMode mode() override { return CdMode::NotReady; }
  int32_t trackCount() override { return 0; }
  CdTime length() override { return {}; }
  CdTime trackPosition(int32_t) override { return {}; }
  CdTime trackLength(int32_t) override { return {}; }
  bool play(const CdTime&, const CdTime&) override { return false; }
  bool playToEnd(const CdTime&) override { return false; }
  bool stop() override { return false; }
};

}  // namespace

// Widening each field before multiplying keeps large minutes from overflowing 32 bits. Fields are
// not range-checked: 02:03:10 gives 9000 + 225 + 10 = 9235.
int64_t cdFrames(const CdTime& t) {
  return int64_t{t.minutes} * kFramesPerMinute + int64_t{t.seconds} * kCdFramesPerSecond + t.frames;
}

CdTime cdTimeOfFrames(int64_t frames) {
  if (frames <= 0) return {};
  // A disc holds far fewer than 2^31 minutes; the cap only keeps the result in range.
  const int64_t minutes = frames / kFramesPerMinute;
  // 9235 frames split into 2 minutes, 123 % 60 = 3 seconds and 10 frames.
  return CdTime{minutes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(minutes),
                static_cast<int32_t>(frames / kCdFramesPerSecond % 60),
                static_cast<int32_t>(frames % kCdFramesPerSecond)};
}

// Constructed on the first call; later calls return the same object, which callers must not
// delete.
CdDrive& absentCdDrive() {
  static AbsentCdDrive drive;
  return drive;
}

}  // namespace platform
