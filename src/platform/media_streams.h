// Media files playing into the sound output. Each stream decodes its file into a stream buffer of its
// own, a ring that it refills behind the play position; all streams share one worker thread, which runs
// only while a stream exists (a stream exists from start() to stop(): only playing media cost a
// decoder, a buffer and the worker's time). A stream without sound (a file without an audio stream, or
// no output) is a clock that runs for the file's length.
//
// The engine steers a stream from its own thread; every call only leaves word for the worker, which acts
// on it within its next pass (a few milliseconds), so nothing here waits for decoding. What the worker
// has to tell (a stream played to its end, or one whose file no longer opens) waits in a queue that the
// engine reads from its main loop: eventsWaiting() says when to look, takeEnded() hands the streams out.
//
// Not threaded (setThreaded(false), for tests), nothing runs by itself: service() runs one pass of the
// worker on the calling thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/media_decoder.h"

namespace platform {

class Clock;

class MediaStreams {
 public:
  using Stream = uint32_t;  // 0: no stream

  // A stream's ring: 32768 frames, three quarters of a second at the normal rate.
  static constexpr uint32_t kRingFrames = 32768;
  static constexpr int32_t kPassMilliseconds = 5;  // the worker's pace

  struct Settings {
    int64_t position = 0;    // media time it starts from
    bool loop = false;       // goes on from the start at the end, without a gap
    bool running = true;     // false: held where it is
    double rate = 1.0;       // playback speed (the ring's frequency; kept within the output's range)
    int32_t volume = 0;      // hundredths of a decibel, as AudioOutput
    int32_t pan = 0;
  };

  MediaStreams();
  ~MediaStreams();
  MediaStreams(const MediaStreams&) = delete;
  MediaStreams& operator=(const MediaStreams&) = delete;

  // On by default. Changing it stops every stream.
  void setThreaded(bool threaded);

  // A stream of the file at hostPath, opened by files, played through out (null: a silent clock) and
  // timed by clock. The file is opened by the worker: one that does not open ends at once.
  Stream start(MediaFiles& files, AudioOutput* out, Clock& clock, const std::string& hostPath, const Settings& s);
  void setRunning(Stream stream, bool running);
  // Goes on from position (also a stream that has ended: it plays again from there).
  void seek(Stream stream, int64_t position);
  void setRate(Stream stream, double rate);
  void setVolume(Stream stream, int32_t volume);
  void setPan(Stream stream, int32_t pan);
  // The stream is over: its sound stops at the worker's next pass, its decoder and buffer go.
  void stop(Stream stream);
  // Every stream stopped and gone, and the worker with them, before this returns.
  void stopAll();

  // Something waits for takeEnded(). Cheap: a flag.
  bool eventsWaiting() const { return waiting_.load(std::memory_order_acquire); }
  // The next stream that played to its end (looping ones never do) or could not open; false when none.
  // Stopped streams are not reported.
  bool takeEnded(Stream& stream);

  // One pass of the worker's work on the calling thread (not threaded only).
  void service();

  // Streams that exist, and the worker's state, for tests.
  size_t streamCount();
  bool workerRunning();

 private:
  struct Record;

  Record* findLocked(Stream stream);
  // The engine's word on one setting.
  template <class T>
  void change(Stream stream, T Settings::*field, T value);
  void kick();
  void workerLoop();
  void pass();
  // The worker's side of one stream: open, follow the engine's word, refill; true when it is over.
  bool serve(Record& r);
  void begin(Record& r);
  void restartAt(Record& r, int64_t position);
  void refill(Record& r);
  int32_t decodeLooping(Record& r, int16_t* out, int32_t frames);
  void finish(Record& r);
  void reportEnded(Record& r);

  std::mutex lock_;
  std::condition_variable wake_;
  std::vector<std::unique_ptr<Record>> records_;  // behind lock_; removed only by the pass
  std::deque<Stream> ended_;                      // behind lock_
  std::atomic<bool> waiting_{false};
  Stream next_ = 0;
  bool threaded_ = true;
  bool active_ = false;  // the worker thread runs (behind lock_)
  bool quit_ = false;
  bool kicked_ = false;
  std::thread worker_;
  std::mutex passLock_;  // one pass at a time (the worker's, or service()'s)
};

}  // namespace platform
