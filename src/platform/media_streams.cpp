/*
 * Carries the engine's wishes to decoders and ring buffers in passes. Public calls change a
 * record's wanted settings and flags under lock_; pass() copies them into the seen fields and then
 * works without lock_, where serve() compares seen with applied and hands the differences to the
 * output. The first serve() opens the file through begin(), a seek goes through restartAt(), and
 * refill() tops up the ring. passLock_ is taken before lock_, so code that holds lock_ must not
 * run a pass.
 */
#include "platform/media_streams.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/clock.h"

namespace platform {

namespace {

constexpr PcmFormat kRingFormat{kOutputChannels, kOutputRate, 16};
constexpr uint32_t kFrameBytes = 4;
constexpr int32_t kChunkFrames = 4096;  // decoded at a time

int32_t frequencyOf(double rate) {
  // The range is tested on the double, because casting a value that int32_t cannot hold is
  // undefined.
  const double hz = std::round(static_cast<double>(kOutputRate) * rate);
  if (!(hz >= kFrequencyMin)) return kFrequencyMin;  // NaN too
  if (hz > kFrequencyMax) return kFrequencyMax;
  return static_cast<int32_t>(hz);
}

}  // namespace

// Divided by who may touch what: the wanted group needs lock_, the groups after it belong to the
// running pass, and the first five fields stay as start() set them.
struct MediaStreams::Record {
  Stream id = 0;
  MediaFiles* files = nullptr;
  AudioOutput* out = nullptr;
  Clock* clock = nullptr;
  std::string path;

  // The engine's word, behind lock_.
  Settings wanted;
  int64_t seekTo = 0;
  bool seekWanted = false;
  bool stopWanted = false;

  // Copied from the word at the start of a pass.
  Settings seen;
  bool seekNow = false;
  int64_t seekNowTo = 0;
  bool stopNow = false;

  // The worker's own.
  bool begun = false;
  bool over = false;    // ended and reported: idle until a seek
  bool failed = false;  // the file did not open: idle for good
  std::unique_ptr<MediaDecoder> decoder;
  SoundBuffer buffer = 0;
  Settings applied;
  int64_t duration = 0;
  bool silent = false;
  // The ring: frames written and played since the last restart; the real sound ends at endFrame.
  uint64_t written = 0;
  uint64_t played = 0;
  // The largest value stands for an end not yet known; no count of played frames reaches it.
  uint64_t endFrame = std::numeric_limits<uint64_t>::max();
  uint32_t lastPlay = 0;
  bool decodeEnded = false;
  bool decodedSinceSeek = false;
  // The silent clock.
  int64_t clockPosition = 0;
  uint32_t clockLast = 0;
  std::vector<int16_t> scratch;
};

MediaStreams::MediaStreams() = default;

MediaStreams::~MediaStreams() {
  // The outputs may be gone by now: only the worker and the decoders are ended here.
  {
    std::lock_guard l(lock_);
    // Set under lock_, so the worker cannot miss it between testing its wait condition and falling
    // asleep.
    quit_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  records_.clear();
}

void MediaStreams::setThreaded(bool threaded) {
  // Has to come first: it joins the worker, so the mode changes while no thread or stream depends
  // on it.
  stopAll();
  std::lock_guard l(lock_);
  threaded_ = threaded;
}

// Call with lock_ held. A stream marked for stopping counts as gone at once, though its record
// lives on until the next pass.
MediaStreams::Record* MediaStreams::findLocked(Stream stream) {
  if (stream == 0) return nullptr;
  for (auto& r : records_)
    if (r->id == stream && !r->stopWanted) return r.get();
  return nullptr;
}

void MediaStreams::kick() {
  if (!threaded_) return;
  kicked_ = true;
  wake_.notify_one();
}

MediaStreams::Stream MediaStreams::start(MediaFiles& files, AudioOutput* out, Clock& clock,
                                         const std::string& hostPath, const Settings& s) {
  auto r = std::make_unique<Record>();
  r->files = &files;
  r->out = out;
  r->clock = &clock;
  r->path = hostPath;
  r->wanted = s;
  std::lock_guard l(lock_);
  // Skips 0 when the counter wraps, since 0 means no stream.
  if (++next_ == 0) ++next_;
  r->id = next_;
  records_.push_back(std::move(r));
  if (threaded_ && !active_) {
    // A worker that has just decided to end has nothing left to do with the lock: joining is safe.
    if (worker_.joinable()) worker_.join();
    active_ = true;
    quit_ = false;
    worker_ = std::thread([this] { workerLoop(); });
  }
  kick();
  return next_;
}

template <class T>
void MediaStreams::change(Stream stream, T Settings::*field, T value) {
  std::lock_guard l(lock_);
  Record* r = findLocked(stream);
  // An unchanged value returns early and does not wake the worker.
  if (r == nullptr || r->wanted.*field == value) return;
  r->wanted.*field = value;
  kick();
}

void MediaStreams::setRunning(Stream stream, bool running) { change(stream, &Settings::running, running); }
void MediaStreams::setRate(Stream stream, double rate) { change(stream, &Settings::rate, rate); }
void MediaStreams::setVolume(Stream stream, int32_t volume) { change(stream, &Settings::volume, volume); }
void MediaStreams::setPan(Stream stream, int32_t pan) { change(stream, &Settings::pan, pan); }

void MediaStreams::seek(Stream stream, int64_t position) {
  std::lock_guard l(lock_);
  Record* r = findLocked(stream);
  if (r == nullptr) return;
  r->seekTo = std::max<int64_t>(position, 0);
  r->seekWanted = true;
  kick();
}

void MediaStreams::stop(Stream stream) {
  std::lock_guard l(lock_);
  Record* r = findLocked(stream);
  if (r == nullptr) return;
  r->stopWanted = true;
  kick();
}

void MediaStreams::stopAll() {
  {
    std::lock_guard l(lock_);
    quit_ = true;
    // Marks the records rather than erasing them, because a pass in progress may still hold
    // pointers to them.
    for (auto& r : records_) r->stopWanted = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  pass();  // what the worker left
  std::lock_guard l(lock_);
  quit_ = false;
  active_ = false;
  ended_.clear();
  waiting_.store(false, std::memory_order_release);
}

bool MediaStreams::takeEnded(Stream& stream) {
  std::lock_guard l(lock_);
  while (!ended_.empty()) {
    const Stream s = ended_.front();
    ended_.pop_front();
    // A stream stopped after its end was queued is dropped here, so the engine does not hear of a
    // stream it has given up.
    if (findLocked(s) != nullptr) {
      stream = s;
      if (ended_.empty()) waiting_.store(false, std::memory_order_release);
      return true;
    }
  }
  waiting_.store(false, std::memory_order_release);
  return false;
}

void MediaStreams::service() { pass(); }

size_t MediaStreams::streamCount() {
  std::lock_guard l(lock_);
  return records_.size();
}

bool MediaStreams::workerRunning() {
  std::lock_guard l(lock_);
  return active_;
}

void MediaStreams::workerLoop() {
  for (;;) {
    pass();
    std::unique_lock l(lock_);
    // Emptiness is tested and active_ cleared under one lock: start() either adds its record in
    // time for this test or finds active_ false and starts a new thread.
    if (quit_ || records_.empty()) {
      active_ = false;
      return;
    }
    // The timeout keeps the rings filled when no call comes; a kick only shortens the wait.
    wake_.wait_for(l, std::chrono::milliseconds(kPassMilliseconds), [this] { return kicked_ || quit_; });
    kicked_ = false;
  }
}

void MediaStreams::pass() {
  std::lock_guard p(passLock_);
  // These pointers stay good without lock_: start() may grow records_ meanwhile, but that moves
  // the unique_ptrs and not the records, and erasing happens only below, under passLock_.
  std::vector<Record*> list;
  {
    std::lock_guard l(lock_);
    list.reserve(records_.size());
    for (auto& r : records_) {
      r->seen = r->wanted;
      r->seekNow = r->seekWanted;
      r->seekNowTo = r->seekTo;
      // Cleared with the copy, so one seek acts once and a seek that arrives during the pass is
      // kept for the next.
      r->seekWanted = false;
      r->stopNow = r->stopWanted;
      list.push_back(r.get());
    }
  }
  bool removed = false;
  for (Record* r : list) {
    if (r->stopNow) {
      finish(*r);
      removed = true;
    } else if (serve(*r)) {
      reportEnded(*r);
    }
  }
  if (!removed) return;
  std::lock_guard l(lock_);
  // Tests stopNow, not stopWanted: a stop that came after the copy has not been through finish()
  // yet and must wait for the next pass.
  std::erase_if(records_, [](const std::unique_ptr<Record>& r) { return r->stopNow; });
}

bool MediaStreams::serve(Record& r) {
  if (!r.begun) {
    begin(r);
    // true this once, so that the failure is queued; later passes get false from the next test.
    if (r.failed) return true;
  }
  if (r.failed) return false;
  // Comes before the test of over, because a seek revives a stream that has ended.
  if (r.seekNow) restartAt(r, r.seekNowTo);
  if (r.over) return false;

  if (r.buffer != 0) {
    if (r.seen.volume != r.applied.volume) r.out->setVolume(r.buffer, r.seen.volume);
    if (r.seen.pan != r.applied.pan) r.out->setPan(r.buffer, r.seen.pan);
    if (r.seen.rate != r.applied.rate) r.out->setFrequency(r.buffer, frequencyOf(r.seen.rate));
    if (r.seen.running != r.applied.running) {
      // The ring loops whatever the loop setting says; the end is found by counting frames against
      // endFrame.
      if (r.seen.running) r.out->play(r.buffer, true);
      else r.out->stop(r.buffer);
    }
  }
  // The time since the last pass went by under the old settings, so the silent clock is charged
  // with those.
  const bool wasRunning = r.applied.running;
  const double rate = r.applied.rate;
  r.applied = r.seen;

  if (r.silent) {
    const uint32_t now = r.clock->milliseconds();
    if (wasRunning) {
      // One millisecond is 10000 media units: 5 ms at rate 2 add 100000. The unsigned difference
      // survives the counter's wrap, and the cap keeps the cast in range.
      const double step = static_cast<double>(now - r.clockLast) * (kMediaUnitsPerSecond / 1000) * rate;
      r.clockPosition += static_cast<int64_t>(std::min(step, 1e15));
    }
    r.clockLast = now;
    if (r.duration <= 0) return !r.seen.loop;  // nothing to run through; looping at 0 goes on for ever
    if (r.clockPosition < r.duration) return false;
    if (r.seen.loop) {
      // The remainder keeps the overshoot: position 130 in a length of 100 goes on at 30.
      r.clockPosition %= r.duration;
      return false;
    }
    r.clockPosition = r.duration;
    return true;
  }

  refill(r);
  // The decoder finishes ahead of the ear, so the stream is over only when the play position has
  // passed the last real frame.
  if (r.decodeEnded && r.played >= r.endFrame) {
    r.out->stop(r.buffer);
    return true;
  }
  return false;
}

void MediaStreams::begin(Record& r) {
  r.begun = true;
  r.applied = r.seen;
  r.decoder = r.files->open(r.path);
  if (!r.decoder) {
    r.over = r.failed = true;
    return;
  }
  r.duration = r.decoder->duration();
  r.silent = r.out == nullptr || !r.decoder->hasAudio();
  if (!r.silent) {
    r.buffer = r.out->createStream(kRingFormat, kRingFrames * kFrameBytes);
    r.silent = r.buffer == 0;
  }
  if (r.silent) {
    // Only the length is needed from here on, and that has been read.
    r.decoder.reset();
  } else {
    r.scratch.assign(size_t{kChunkFrames} * 2, 0);
    r.out->setVolume(r.buffer, r.applied.volume);
    r.out->setPan(r.buffer, r.applied.pan);
    r.out->setFrequency(r.buffer, frequencyOf(r.applied.rate));
  }
  restartAt(r, r.seen.position);
}

void MediaStreams::restartAt(Record& r, int64_t position) {
  r.over = false;
  position = std::max<int64_t>(position, 0);
  if (r.silent) {
    r.clockPosition = r.duration > 0 ? std::min(position, r.duration) : 0;
    r.clockLast = r.clock->milliseconds();
    return;
  }
  r.out->stop(r.buffer);
  r.out->setPosition(r.buffer, 0);
  r.lastPlay = 0;
  r.played = r.written = 0;
  r.endFrame = std::numeric_limits<uint64_t>::max();
  // A new decoder already stands at its start, so position 0 with nothing decoded asks for no
  // seek.
  r.decodeEnded = false;
  // A position the file cannot go to (its very end) is the end; a looping stream goes on from the start.
  if ((position > 0 || r.decodedSinceSeek) && !r.decoder->seek(position) && !(r.seen.loop && r.decoder->seek(0))) {
    // With endFrame at 0, serve() finds the stream over in this same pass.
    r.decodeEnded = true;
    r.endFrame = 0;
  }
  r.decodedSinceSeek = false;
  // Filled before playing, so that what the ring held before the restart is not heard.
  refill(r);
  if (r.applied.running) r.out->play(r.buffer, true);
}

// Fills one request across the loop point, which is what closes the gap: of 4096 frames wanted
// with 1000 left in the file, the other 3096 come from its start.
int32_t MediaStreams::decodeLooping(Record& r, int16_t* out, int32_t frames) {
  int32_t got = 0;
  bool fromStart = false;
  while (got < frames) {
    const int32_t n = r.decoder->decode(out + size_t(got) * 2, frames - got);
    if (n > 0) r.decodedSinceSeek = true;
    got += n;
    if (got == frames || !r.seen.loop) break;
    // A stream that gives nothing from its start has nothing to loop.
    if (fromStart && n == 0) break;
    if (!r.decoder->seek(0)) break;
    fromStart = true;
  }
  return got;
}

void MediaStreams::refill(Record& r) {
  BufferStatus st;
  if (!r.out->status(r.buffer, st)) return;
  const uint32_t at = st.playPosition / kFrameBytes;
  // Adding the ring length handles the wrap: from 32000 to 200 is 968 frames. A whole lap would
  // count as nothing, so passes must come less than one ring apart.
  r.played += (at + kRingFrames - r.lastPlay) % kRingFrames;
  r.lastPlay = at;
  // Fallen behind: what played meanwhile was old sound; go on from where it plays.
  if (r.played > r.written) r.written = r.played;
  const uint64_t target = r.played + kRingFrames - 1;  // the frame behind the play position stays
  while (r.written < target) {
    const uint32_t offset = static_cast<uint32_t>(r.written % kRingFrames);
    // Stops at the ring's end so that the write need not wrap: at offset 32000 at most 768 frames
    // go in.
    const int32_t n = static_cast<int32_t>(
        std::min<uint64_t>({target - r.written, kRingFrames - offset, uint64_t{kChunkFrames}}));
    int32_t got = r.decodeEnded ? 0 : decodeLooping(r, r.scratch.data(), n);
    // A short answer marks the end: with 40000 frames written and 1000 got, endFrame is 41000.
    if (got < n && !r.decodeEnded) {
      r.decodeEnded = true;
      r.endFrame = r.written + static_cast<uint64_t>(got);
    }
    // Behind the end the ring plays silence until the stream stops.
    std::fill(r.scratch.begin() + static_cast<ptrdiff_t>(got) * 2, r.scratch.begin() + static_cast<ptrdiff_t>(n) * 2,
              int16_t{0});
    r.out->write(r.buffer, offset * kFrameBytes,
                 std::span(reinterpret_cast<const uint8_t*>(r.scratch.data()), size_t(n) * kFrameBytes));
    r.written += static_cast<uint64_t>(n);
  }
}

void MediaStreams::finish(Record& r) {
  if (r.buffer != 0) {
    r.out->stop(r.buffer);
    r.out->release(r.buffer);
    r.buffer = 0;
  }
  r.decoder.reset();
}

void MediaStreams::reportEnded(Record& r) {
  r.over = true;
  std::lock_guard l(lock_);
  ended_.push_back(r.id);
  // Raised under lock_ together with the push, so takeEnded() cannot clear the flag over a stream
  // just queued.
  waiting_.store(true, std::memory_order_release);
}

}  // namespace platform
