/*
 * Keeps a disc as a list of track start times plus one end time, and a few flags for the drive's
 * state. insert() and eject() change the disc, the queries compute their answers from it while
 * ready() holds, and the play and stop commands only switch `playing`, since no time passes here.
 * A play therefore lasts until finish(), a stop, a refused play or a change of disc ends it.
 */
#include "support/fake_cd_drive.h"

#include <cstdio>
#include <utility>

namespace platform {

std::string cdText(const CdTime& t) {
  char text[40];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.minutes, t.seconds, t.frames);
  return text;
}

void FakeCdDrive::insert(std::vector<CdTime> starts, CdTime end) {
  starts_ = std::move(starts);
  end_ = end;
  present = isReady = true;
  playing = false;
}

void FakeCdDrive::insertEven(int32_t tracks, int32_t seconds) {
  std::vector<CdTime> starts;
  // Counted in frames; after the loop `at` is the end of the last track. Three tracks of 60
  // seconds start at 00:02:00, 01:02:00 and 02:02:00 and end at 03:02:00.
  int64_t at = 2 * kCdFramesPerSecond;
  for (int32_t t = 0; t < tracks; ++t, at += int64_t{seconds} * kCdFramesPerSecond)
    starts.push_back(cdTimeOfFrames(at));
  insert(std::move(starts), cdTimeOfFrames(at));
}

void FakeCdDrive::eject() {
  starts_.clear();
  end_ = {};
  present = isReady = playing = false;
}

bool FakeCdDrive::finish() {
  if (!playing) return false;
  // Cleared before the callback, so that a play started inside onEnd stays under way.
  playing = false;
  if (onEnd) onEnd();
  return true;
}

bool FakeCdDrive::open() {
  calls.emplace_back("open");
  if (isOpen) return false;
  isOpen = true;
  return true;
}

void FakeCdDrive::close() {
  calls.emplace_back("close");
  isOpen = false;
}

CdMode FakeCdDrive::mode() {
  if (!ready()) return CdMode::NotReady;
  return playing ? CdMode::Playing : CdMode::Stopped;
}

int32_t FakeCdDrive::trackCount() {
  if (!ready()) return 0;
  return reportedTracks ? *reportedTracks : static_cast<int32_t>(starts_.size());
}

CdTime FakeCdDrive::length() {
  if (!ready() || starts_.empty()) return {};
  return cdTimeOfFrames(cdFrames(end_) - cdFrames(starts_.front()));
}

CdTime FakeCdDrive::trackPosition(int32_t track) {
  if (!ready() || track < 1 || track > static_cast<int32_t>(starts_.size())) return {};
  return starts_[static_cast<size_t>(track - 1)];
}

CdTime FakeCdDrive::trackLength(int32_t track) {
  if (!ready() || track < 1 || track > static_cast<int32_t>(starts_.size())) return {};
  // Track numbers start at 1, so starts_[track] is the following track's start; the last track has
  // none and runs to end_.
  const CdTime next = track == static_cast<int32_t>(starts_.size()) ? end_ : starts_[static_cast<size_t>(track)];
  return cdTimeOfFrames(cdFrames(next) - cdFrames(starts_[static_cast<size_t>(track - 1)]));
}

bool FakeCdDrive::play(const CdTime& from, const CdTime& to) {
  calls.push_back("play " + cdText(from) + " to " + cdText(to));
  playing = ready() && cdFrames(from) < cdFrames(to);
  return playing;
}

bool FakeCdDrive::playToEnd(const CdTime& from) {
  calls.push_back("play " + cdText(from) + " to end");
  playing = ready() && cdFrames(from) < cdFrames(end_);
  return playing;
}

bool FakeCdDrive::stop() {
  calls.emplace_back("stop");
  playing = false;
  return ready();
}

}  // namespace platform
