// The mixer: every buffer of an AudioOutput and the one function that mixes them, render(). Whatever
// runs the output calls render() for the next frames, a device from its own thread, a test with as many
// frames as it wants to look at; the engine's calls reach the same state under one lock, which render()
// holds for one block of kBlockFrames at a time and the engine's calls for a few field writes or one
// copy into a buffer. Buffers are made and freed outside that lock; the mixing neither allocates nor
// decodes. The calls themselves (AudioOutput's interface) are taken one at a time under a second lock
// that render() never takes, so callers on several threads are safe and the mixing never waits for an
// allocation.
//
// Positions run in 1/65536 of a source frame and advance each output frame by frequency / 44100 in the
// same unit; between two source frames the sample is interpolated linearly (a buffer played once holds
// its last frame, a looping one leads into its first). A buffer at 44100 Hz is copied sample for sample.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/audio.h"

namespace platform {

class Clock;

// The gain of a volume in hundredths of a decibel (kept within -10000..0): 10^(V / 2000), 0 at -10000.
float volumeGain(int32_t hundredthsOfDecibel);

class Mixer : public AudioOutput {
 public:
  static constexpr int32_t kMaxBuffers = 1024;             // 70 sounds x 10 copies and the music's
  static constexpr int32_t kNoticeRoom = 1024;             // later notices are dropped while it is full
  static constexpr int32_t kBlockFrames = 512;

  Mixer();
  ~Mixer() override;
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  bool open() override;
  void close() override;
  bool audible() const override { return false; }

  SoundBuffer createBuffer(const PcmFormat& format, std::span<const uint8_t> pcm) override;
  SoundBuffer createStream(const PcmFormat& format, uint32_t bytes) override;
  SoundBuffer duplicate(SoundBuffer original) override;
  void release(SoundBuffer buffer) override;
  bool write(SoundBuffer buffer, uint32_t offset, std::span<const uint8_t> bytes) override;
  bool play(SoundBuffer buffer, bool loop) override;
  bool stop(SoundBuffer buffer) override;
  bool setPosition(SoundBuffer buffer, uint32_t offset) override;
  bool setFrequency(SoundBuffer buffer, int32_t hz) override;
  bool setVolume(SoundBuffer buffer, int32_t hundredthsOfDecibel) override;
  bool setPan(SoundBuffer buffer, int32_t pan) override;
  bool status(SoundBuffer buffer, BufferStatus& out) override;
  bool pollNotice(AudioNotice& out) override;
  void setMuted(bool muted) override;

  // Mixes the next `frames` output frames into out (interleaved left, right) and moves every playing
  // buffer on by them.
  void render(int16_t* out, int32_t frames);
  // Moves every playing buffer on as render() would, without mixing: positions, ends and notices come
  // out the same.
  void advance(int64_t frames);
  // Output frames the device takes ahead of what it plays (one of its periods): how far a playing
  // buffer's write position leads its play position.
  void setDeviceLead(int32_t frames);
  // Runs of frames use the machine's 256-bit vector instructions where it has them (the default); off
  // keeps to the instructions every x86-64 has. Both give the same samples.
  void setWideMixing(bool on);

 protected:
  // With a clock, every call first moves the buffers on by the output frames of the time the clock says
  // has passed since the last call (counted from open()), so positions run on without a device. Null
  // leaves the time to render().
  void keepTimeWith(Clock* clock);

 private:
  // What render() reads, behind lock_.
  struct Voice {
    const uint8_t* data = nullptr;
    uint32_t frames = 0;
    uint8_t channels = 0;
    uint8_t bits = 0;
    bool playing = false;
    bool looping = false;
    uint64_t position = 0;  // in 1/65536 frames
    uint32_t step = 0;      // per output frame, same unit
    float gainLeft = 1.0f;
    float gainRight = 1.0f;
    SoundBuffer handle = 0;
  };
  // What only the engine's calls read.
  struct Slot {
    uint32_t generation = 0;
    bool used = false;
    PcmFormat format;
    uint32_t bytes = 0;
    int32_t frequency = 0;
    int32_t volume = 0;
    int32_t pan = 0;
    std::shared_ptr<int16_t[]> storage;
  };

  std::unique_lock<std::mutex> enter();
  Slot* find(SoundBuffer buffer);
  SoundBuffer install(const PcmFormat& format, uint32_t frames, std::shared_ptr<int16_t[]> storage,
                      const Slot* settingsFrom);
  bool applyGains(SoundBuffer buffer, int32_t volume, int32_t pan);
  void advanceLocked(int64_t frames);
  void mixBlockLocked(int32_t frames);
  void endVoice(Voice& v);
  void skipVoice(Voice& v, uint64_t frames);
  template <class Sample, int Channels>
  void mixVoice(Voice& v, int32_t frames);

  std::recursive_mutex calls_;  // one AudioOutput call at a time; the slots below are its
  std::mutex lock_;
  std::array<Voice, kMaxBuffers> voices_{};
  std::array<SoundBuffer, kNoticeRoom> notices_{};
  int32_t noticeHead_ = 0;
  int32_t noticeCount_ = 0;
  bool muted_ = false;
  bool wide_ = false;
  int32_t lead_ = 0;

  std::array<Slot, kMaxBuffers> slots_{};
  int32_t nextSlot_ = 0;

  Clock* clock_ = nullptr;
  uint32_t clockLast_ = 0;
  uint64_t clockMilliseconds_ = 0;
  uint64_t clockFrames_ = 0;

  // render()'s own: the block being mixed, per side and for mono buffers heard equally on both.
  alignas(64) float left_[kBlockFrames] = {};
  alignas(64) float right_[kBlockFrames] = {};
  alignas(64) float centre_[kBlockFrames] = {};
};

}  // namespace platform
