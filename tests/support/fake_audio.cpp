/*
 * Puts a recording layer over the real mixer: an operation that changes something is added to
 * `calls` and passed on to the Mixer base class. Creations go through creation(), which may refuse
 * them and can record a buffer only once it exists; the operations on existing buffers go through
 * logged(), which records first. frames() pulls samples out of the same mixer, so its result
 * reflects the operations made before it, and callsOf() filters the record.
 */
#include "support/fake_audio.h"

#include <type_traits>

namespace platform {

namespace {

// Records the call, then does it; a refused creation records 0 as its buffer.
template <class Result, class Do>
Result logged(std::vector<FakeAudio::Call>& calls, FakeAudio::Call call, Do&& action) {
  // Recorded before the action runs, so a recorded call that the action itself makes lands after
  // this one.
  calls.push_back(call);
  if constexpr (std::is_void_v<Result>) {
    action();
  } else {
    return action();
  }
}

}  // namespace

SoundBuffer FakeAudio::creation(Op op, int64_t value, const std::function<SoundBuffer()>& create) {
  SoundBuffer b = 0;
  // Each refusal uses up one of failCreations and leaves b at 0 without reaching the mixer: with
  // 2, two creations fail and the third reaches it.
  if (failCreations > 0) --failCreations;
  else b = create();
  calls.push_back({op, b, value});
  return b;
}

bool FakeAudio::open() {
  calls.push_back({Op::open});
  Mixer::open();
  // The test's openResult decides the answer; the mixer underneath is opened either way.
  return openResult;
}

void FakeAudio::close() {
  logged<void>(calls, {Op::close}, [&] { Mixer::close(); });
}

SoundBuffer FakeAudio::createBuffer(const PcmFormat& format, std::span<const uint8_t> pcm) {
  return creation(Op::createBuffer, static_cast<int64_t>(pcm.size()), [&] { return Mixer::createBuffer(format, pcm); });
}

SoundBuffer FakeAudio::createStream(const PcmFormat& format, uint32_t bytes) {
  return creation(Op::createStream, bytes, [&] { return Mixer::createStream(format, bytes); });
}

SoundBuffer FakeAudio::duplicate(SoundBuffer original) {
  // Here the value is the original's buffer, while the record's buffer is the copy.
  return creation(Op::duplicate, original, [&] { return Mixer::duplicate(original); });
}

void FakeAudio::release(SoundBuffer buffer) {
  logged<void>(calls, {Op::release, buffer}, [&] { Mixer::release(buffer); });
}

bool FakeAudio::write(SoundBuffer buffer, uint32_t offset, std::span<const uint8_t> bytes) {
  return logged<bool>(calls, {Op::write, buffer, static_cast<int64_t>(bytes.size()), offset},
                      [&] { return Mixer::write(buffer, offset, bytes); });
}

bool FakeAudio::play(SoundBuffer buffer, bool loop) {
  return logged<bool>(calls, {Op::play, buffer, loop}, [&] { return Mixer::play(buffer, loop); });
}

bool FakeAudio::stop(SoundBuffer buffer) {
  return logged<bool>(calls, {Op::stop, buffer}, [&] { return Mixer::stop(buffer); });
}

bool FakeAudio::setPosition(SoundBuffer buffer, uint32_t offset) {
  return logged<bool>(calls, {Op::setPosition, buffer, offset}, [&] { return Mixer::setPosition(buffer, offset); });
}

bool FakeAudio::setFrequency(SoundBuffer buffer, int32_t hz) {
  return logged<bool>(calls, {Op::setFrequency, buffer, hz}, [&] { return Mixer::setFrequency(buffer, hz); });
}

bool FakeAudio::setVolume(SoundBuffer buffer, int32_t hundredthsOfDecibel) {
  return logged<bool>(calls, {Op::setVolume, buffer, hundredthsOfDecibel},
                      [&] { return Mixer::setVolume(buffer, hundredthsOfDecibel); });
}

bool FakeAudio::setPan(SoundBuffer buffer, int32_t pan) {
  return logged<bool>(calls, {Op::setPan, buffer, pan}, [&] { return Mixer::setPan(buffer, pan); });
}

void FakeAudio::setMuted(bool muted) {
  logged<void>(calls, {Op::setMuted, 0, muted}, [&] { Mixer::setMuted(muted); });
}

std::vector<int16_t> FakeAudio::frames(int32_t count) {
  // count must not be negative, as the cast would turn it into a huge size.
  std::vector<int16_t> out(static_cast<size_t>(count) * kOutputChannels);
  render(out.data(), count);
  return out;
}

std::vector<FakeAudio::Call> FakeAudio::callsOf(Op op) const {
  std::vector<Call> out;
  for (const Call& c : calls)
    if (c.op == op) out.push_back(c);
  return out;
}

}  // namespace platform
