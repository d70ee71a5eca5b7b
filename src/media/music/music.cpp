#include "media/music/music.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>

#include "core/dispatch.h"
#include "media/draw/display.h"
#include "media/draw/sprites.h"
#include "media/sound/sounds.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/midi.h"
#include "platform/services.h"

namespace elMusic {

namespace {

constexpr uint32_t kFrameBytes = 4;  // platform::kMidiFormat
constexpr uint32_t kChunkFrames = 1024;
// A fill that comes this late cannot tell a whole lap of the output from a part of one: what was
// filled ahead has been heard by then.
constexpr uint32_t kLateMs = (kOutputFrames - kAheadFrames) * 1000 / platform::kOutputRate;

// The synthesizer's samples on their way into the output; one chunk at a time, never allocated.
int16_t chunk[kChunkFrames * 2];

platform::MidiSynth* Synth() { return musicState.synthOpen != 0 ? platform::services().midi : nullptr; }
platform::AudioOutput* Output() { return elSound::soundState.ready != 0 ? platform::services().audio : nullptr; }

uint32_t Now() {
  platform::Clock* clock = platform::services().clock;
  return clock != nullptr ? clock->milliseconds() : 0;
}

bool Reached(uint32_t now, uint32_t stamp) { return static_cast<int32_t>(now - stamp) >= 0; }

uint32_t Ahead(platform::MidiSynth& synth) { return synth.ready() ? kAheadFrames : kWaitingAheadFrames; }

// Renders `frames` more frames into the output buffer from its write frame on.
void RenderAhead(platform::AudioOutput& out, platform::MidiSynth& synth, uint32_t frames) {
  SynthOutput& o = musicState.output;
  while (frames > 0) {
    const uint32_t n = std::min({frames, kChunkFrames, kOutputFrames - o.writeFrame});
    synth.render(chunk, static_cast<int32_t>(n));
    out.write(o.buffer, o.writeFrame * kFrameBytes,
              std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(chunk), n * kFrameBytes));
    o.writeFrame = (o.writeFrame + n) % kOutputFrames;
    o.aheadFrames += n;
    frames -= n;
  }
}

// Stops the output buffer at its start with nothing in it.
void SilenceOutput() {
  SynthOutput& o = musicState.output;
  o.running = 0;
  platform::AudioOutput* out = Output();
  if (out == nullptr || o.buffer == 0) return;
  out->stop(o.buffer);
  out->setPosition(o.buffer, 0);
  std::fill(std::begin(chunk), std::end(chunk), int16_t{0});
  for (uint32_t frame = 0; frame < kOutputFrames; frame += kChunkFrames) {
    const uint32_t n = std::min(kChunkFrames, kOutputFrames - frame);
    out->write(o.buffer, frame * kFrameBytes,
               std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(chunk), n * kFrameBytes));
  }
}

// The output from a tune's start: silent, filled ahead from its first frame, then playing round.
void StartOutput(uint32_t now) {
  SynthOutput& o = musicState.output;
  platform::AudioOutput* out = Output();
  platform::MidiSynth* synth = Synth();
  if (out == nullptr || synth == nullptr) return;
  if (o.buffer == 0) {
    // The sequencer path has no port: its output is a buffer of its own.
    o.buffer = out->createStream(platform::kMidiFormat, kOutputFrames * kFrameBytes);
    o.inSoundSlot = 0;
    if (o.buffer == 0) return;
  }
  SilenceOutput();
  o.writeFrame = 0;
  o.aheadFrames = 0;
  RenderAhead(*out, *synth, Ahead(*synth));
  out->play(o.buffer, true);
  platform::BufferStatus st;
  out->status(o.buffer, st);
  o.lastSafeFrame = st.writePosition / kFrameBytes;
  o.lastFill = now;
  o.running = 1;
}

// Keeps the output filled kAheadFrames ahead of what it has taken.
void Fill(uint32_t now) {
  SynthOutput& o = musicState.output;
  platform::AudioOutput* out = Output();
  platform::MidiSynth* synth = Synth();
  if (o.running == 0 || out == nullptr || synth == nullptr) return;
  platform::BufferStatus st;
  if (!out->status(o.buffer, st) || !st.playing) return;
  const uint32_t safe = st.writePosition / kFrameBytes;
  const uint32_t taken = (safe + kOutputFrames - o.lastSafeFrame) % kOutputFrames;
  if (taken >= o.aheadFrames || now - o.lastFill >= kLateMs) {
    // The output has run past what was filled: go on from where it is now.
    o.writeFrame = safe;
    o.aheadFrames = 0;
  } else {
    o.aheadFrames -= taken;
  }
  o.lastSafeFrame = safe;
  o.lastFill = now;
  const uint32_t ahead = Ahead(*synth);
  if (o.aheadFrames < ahead) RenderAhead(*out, *synth, ahead - o.aheadFrames);
}

void ReleaseOutput() {
  SynthOutput& o = musicState.output;
  if (o.buffer != 0) {
    if (o.inSoundSlot != 0) {
      elSound::ReleaseObject(kSynthSlot);
    } else if (platform::AudioOutput* out = platform::services().audio) {
      out->release(o.buffer);
    }
  }
  o = SynthOutput{};
}

std::optional<std::vector<uint8_t>> ReadTune(const char* file) {
  platform::Files* files = platform::services().files;
  if (files == nullptr) return std::nullopt;
  return files->readAll(elDraw::MediaName(file));
}

// Plays the tune held in musicState.tune from its start; false when the synthesizer refused it.
bool StartTune(bool loop) {
  platform::MidiSynth* synth = Synth();
  return synth != nullptr && !musicState.tune.empty() && synth->play(musicState.tune, loop);
}

}  // namespace

int32_t Init() {
  Release();
  const uint32_t pollTime = musicPollTime;  // the main loop's clock, not the music's
  musicState = MusicState{};
  musicPollTime = pollTime;

  platform::MidiSynth* synth = platform::services().midi;
  if (synth == nullptr || !synth->open()) return 0;
  musicState.synthOpen = 1;
  if (Output() == nullptr) return 0;

  // The one output port: the software synthesizer, which is also the default.
  MidiPort& p = MidiPortTable.ports[0];
  std::snprintf(p.name, sizeof p.name, "%s", "FluidSynth");
  p.maxChannelGroups = 1;
  MidiPortTable.count = 1;
  MidiPortTable.defaultIndex = 0;

  directMusicMode = 1;
  SetPort(kDefaultPort, 2, 22, 8, 0);
  return 1;
}

void Release() {
  if (platform::MidiSynth* synth = Synth()) synth->stop();
  ReleaseOutput();
  if (platform::MidiSynth* synth = Synth()) synth->close();
  const uint32_t pollTime = musicPollTime;
  musicState = MusicState{};
  musicPollTime = pollTime;
}

int32_t SetPort(int32_t port, int32_t channels, int32_t rateCode, int32_t bits, int32_t reverb) {
  (void)channels;
  (void)rateCode;
  (void)bits;
  if (directMusicMode == 0) return 0;
  ReleaseOutput();
  musicState.port = -1;
  platform::AudioOutput* out = Output();
  platform::MidiSynth* synth = Synth();
  const int32_t index = port == kDefaultPort ? MidiPortTable.defaultIndex : port;
  if (index < 0 || index >= MidiPortTable.count || out == nullptr || synth == nullptr) return 0;

  synth->setReverb(reverb != 0);
  elSound::ReleaseObject(kSynthSlot);
  const platform::SoundBuffer b = out->createStream(platform::kMidiFormat, kOutputFrames * kFrameBytes);
  if (b == 0) return 0;
  if (elSound::AttachBuffer(kSynthSlot, b, kSynthSlotName) == elSound::kNoSound) {
    out->release(b);
    return 0;
  }
  musicState.output.buffer = b;
  musicState.output.inSoundSlot = 1;
  musicState.port = index;
  musicState.channelGroups = MidiPortTable.ports[static_cast<size_t>(index)].maxChannelGroups;
  return 1;
}

void PlayMidi(const char* file, int32_t loop) {
  if (file == nullptr) return;
  const uint32_t now = Now();
  if (directMusicMode == 0) {
    if (musicPlaying != 0) Stop();
  } else if (platform::MidiSynth* synth = Synth()) {
    synth->stop();  // the tune before ends here, also when this one cannot start
  }

  bool started = false;
  if (Synth() != nullptr) {
    if (std::optional<std::vector<uint8_t>> bytes = ReadTune(file)) {
      musicState.tune = std::move(*bytes);
      // The sequencer plays a tune once; its loop is the window procedure's start from the beginning.
      started = StartTune(directMusicMode != 0 && loop != 0);
    }
  }
  if (started) {
    StartOutput(now);
    if (directMusicMode != 0) musicPollTime = now + kFirstCheckMs;
  } else {
    musicState.tune.clear();
    SilenceOutput();
  }
  // A sequencer that did not start has nothing to report.
  musicState.endPosted = started ? 0 : 1;
  musicLoop = loop;
  musicPlaying = 1;
}

void Stop() {
  if (musicPlaying == 0) return;
  if (platform::MidiSynth* synth = Synth()) synth->stop();
  SilenceOutput();
  musicPlaying = 0;
}

void OnMidiNotify() {
  if (directMusicMode != 0) return;
  if (musicLoop != 0) {
    const bool started = StartTune(false);
    // From the output's next frame, not after what was filled ahead of the end.
    if (started) StartOutput(Now());
    musicState.endPosted = started ? 0 : 1;
  } else {
    Stop();
  }
}

bool SegmentPlaying() {
  platform::MidiSynth* synth = Synth();
  return synth != nullptr && synth->playing();
}

bool SequencerStopped() { return !SegmentPlaying(); }

void Update(uint32_t now) {
  Fill(now);
  if (musicPlaying == 0) return;
  if (directMusicMode == 0) {
    if (musicState.endPosted == 0 && SequencerStopped()) {
      musicState.endPosted = 1;
      if (musicHooks.sequencerEnded) musicHooks.sequencerEnded();
    }
    return;
  }
  if (musicLoop == 0 && Reached(now, musicPollTime)) {
    if (!SegmentPlaying()) Stop();
    musicPollTime = now + kCheckMs;
  }
}

void ResetMusic() { musicState = MusicState{}; }

void Connect() {
  Dispatch::SetIfEmpty(elDraw::deviceStarts.music, +[] { Init(); });
}

}  // namespace elMusic
