#include "media/sound/sounds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/numeric.h"
#include "media/draw/error_box.h"
#include "media/draw/sprites.h"
#include "media/music/cd_audio.h"
#include "media/sound/wav_reader.h"
#include "platform/files.h"
#include "platform/services.h"

namespace elSound {

namespace {

constexpr const char* kLoadLocation = "elSound::LoadObject";
constexpr const char* kOggLocation = "elSound::LoadObjectOgg";

// Every stream that is open, owned here until CloseStream: the scene's audio table only points at
// them. The process can end by exit() from inside a window-system call (a lost display); the streams
// then go with this list's destructor instead of being lost with the table that pointed at them.
std::vector<std::unique_ptr<OggStream>>& OpenStreams() {
  static std::vector<std::unique_ptr<OggStream>> open;
  return open;
}

platform::AudioOutput* Output() { return soundState.ready != 0 ? platform::services().audio : nullptr; }

int32_t Fail(const char* location, const char* message) {
  elDraw::ErrorBox(location, message, 0);
  return kNoSound;
}

// The slot when it is in use and the output is ready.
SoundSlot* UsedSlot(int32_t slot) {
  SoundSlot* s = SlotAt(slot);
  return (s != nullptr && s->used != 0 && Output() != nullptr) ? s : nullptr;
}

// Calls f with each copy the copy argument addresses: one copy, the current one, or all of them.
template <typename F>
void ForCopies(SoundSlot& s, int32_t copy, F f) {
  if (copy >= 0) {
    if (copy < s.mixCount) f(copy);
  } else if (copy == kCurrentCopy) {
    f(s.currentMix);
  } else {
    for (int32_t i = 0; i < s.mixCount; ++i) f(i);
  }
}

int32_t FreeSlot() {
  for (int32_t i = 0; i < kSlots; ++i)
    if (soundState.slots[i].used == 0) return i;
  return kNoSound;
}

std::optional<std::vector<uint8_t>> ReadMedia(const char* name) {
  platform::Files* files = platform::services().files;
  if (files == nullptr) return std::nullopt;
  return files->readAll(elDraw::MediaName(name));
}

void ReleaseCopies(SoundSlot& s, platform::AudioOutput& out) {
  for (platform::SoundBuffer& b : s.buffer) {
    if (b != 0) out.release(b);
    b = 0;
  }
}

// The slot's state for copies made at frequency hz: volume and pan 0, every copy at hz.
void StartSlot(SoundSlot& s, int32_t copies, int32_t hz) {
  s.mixCount = copies;
  s.mixRotation = copies > 1 ? 0 : -1;
  s.currentMix = 0;
  s.baseFrequency = hz;
  s.frequency.fill(hz);
  s.volume.fill(0);
  s.pan.fill(0);
}

// The name check comes after the sound was made, as the loads always did it: a name that is too long
// fails the load and leaves the slot free.
int32_t FinishSlot(SoundSlot& s, int32_t slot, const char* name, const char* location,
                   platform::AudioOutput& out) {
  if (std::strlen(name) > static_cast<size_t>(kMaxNameLength)) {
    ReleaseCopies(s, out);
    s = SoundSlot{};
    return Fail(location, "ファイル名またはリソース名が長すぎます");
  }
  std::snprintf(s.name, sizeof s.name, "%s", name);
  s.used = 1;
  return slot;
}

// |copies| with 0 taken as one copy; 0 for more than kMaxCopies.
int32_t CopyCount(int32_t copies) {
  if (copies < -kMaxCopies || copies > kMaxCopies) return 0;
  return std::max(1, copies < 0 ? -copies : copies);
}

struct Pcm {
  platform::PcmFormat format;
  std::vector<uint8_t> bytes;
};

// The samples of a sound file: a WAV file, else an Ogg Vorbis file decoded whole. nullopt with
// *message set when the file is Ogg Vorbis that cannot be held; nullopt alone when it is neither.
std::optional<Pcm> DecodeSoundFile(std::vector<uint8_t> file, const char** message) {
  if (std::optional<Wave> wave = DecodeWave(file)) {
    if (std::optional<platform::PcmFormat> format = PcmFormatOf(wave->format))
      return Pcm{*format, std::vector<uint8_t>(wave->samples.begin(), wave->samples.end())};
  }
  OggDecoderPtr ogg = OpenOgg(std::move(file));
  if (!ogg) return std::nullopt;
  Pcm pcm{OggFormat(*ogg), {}};
  const int64_t frames = OggTotalFrames(*ogg);
  const int64_t bytes = frames * pcm.format.frameBytes();
  if (frames <= 0 || bytes > static_cast<int64_t>(platform::kMaxBufferBytes)) {
    *message = "メモリが確保できないため、Oggファイルの読み込みに失敗しました。";
    return std::nullopt;
  }
  pcm.bytes.assign(static_cast<size_t>(bytes), 0);
  bool ended = false;
  const int32_t got = ReadOggData(*ogg, pcm.bytes.data(), static_cast<int32_t>(bytes), false, ended);
  pcm.bytes.resize(static_cast<size_t>(std::max(got, 0)));
  return pcm;
}

// Fills the whole of a stream copy's buffer from where the decoder stands, without looping.
bool FillStreamCopy(platform::AudioOutput& out, platform::SoundBuffer b, OggStream& stream) {
  bool ended = false;
  ReadOggData(*stream.decoder, stream.scratch.data(), static_cast<int32_t>(stream.scratch.size()), false, ended);
  return out.write(b, 0, stream.scratch);
}

void Restart(platform::AudioOutput& out, platform::SoundBuffer b, bool loop) {
  out.stop(b);
  out.setPosition(b, 0);
  out.play(b, loop);
}

// What a play with kCurrentCopy does first to a sound of several copies: every copy back to the
// sound's own frequency, the centre and the master volume.
void ResetForRotation(SoundSlot& s, int32_t slot, int32_t copy) {
  if (s.mixCount < 2 || copy != kCurrentCopy) return;
  platform::AudioOutput& out = *Output();
  for (int32_t i = 0; i < s.mixCount; ++i) {
    s.frequency[i] = s.baseFrequency;
    out.setFrequency(s.buffer[i], s.baseFrequency);
    s.pan[i] = 0;
    out.setPan(s.buffer[i], 0);
  }
  ResetVolume(slot, kAllCopies);
  s.mixRotation = 1;
}

void AdvanceCurrent(SoundSlot& s) { s.currentMix = (s.currentMix + 1) % s.mixCount; }

void PlayCopies(int32_t slot, int32_t copy, bool loop) {
  SoundSlot* s = UsedSlot(slot);
  if (s == nullptr) return;
  platform::AudioOutput& out = *Output();
  if (copy >= 0) {
    if (copy < s->mixCount) Restart(out, s->buffer[copy], loop);
    return;
  }
  ResetForRotation(*s, slot, copy);
  Restart(out, s->buffer[s->currentMix], loop);
  AdvanceCurrent(*s);
}

bool Playing(platform::AudioOutput& out, platform::SoundBuffer b, platform::BufferStatus& st) {
  return out.status(b, st) && st.playing;
}

}  // namespace

SoundSlot* SlotAt(int32_t slot) {
  return (slot >= 0 && slot < kSlots) ? &soundState.slots[static_cast<size_t>(slot)] : nullptr;
}

int32_t VolumeOf(int32_t level, float master) {
  // Clamped before the conversion: a script's level or a master beyond 1 cannot leave the range.
  double product = static_cast<double>(level) * static_cast<double>(master);
  if (!(product > 0.0)) product = 0.0;
  if (product > static_cast<double>(kFullLevel)) product = kFullLevel;
  return Num::TruncToInt(product) - kFullLevel;
}

int32_t MasterVolume(float master) {
  float product = master * 10000.0f;
  if (!(product > 0.0f)) product = 0.0f;
  if (product > 10000.0f) product = 10000.0f;
  return Num::TruncToInt(product) - kFullLevel;
}

int32_t Init() {
  ResetSounds();
  platform::AudioOutput* out = platform::services().audio;
  soundState.ready = (out != nullptr && out->open()) ? 1 : 0;
  return soundState.ready;
}

void Release() {
  if (platform::AudioOutput* out = Output()) {
    for (SoundSlot& s : soundState.slots)
      if (s.used != 0) ReleaseCopies(s, *out);
    out->close();
  }
  // CD audio plays outside the sound output and is closed with it, whether or not the output ran.
  elMusic::CloseCd();
  ResetSounds();
}

void Activate(int32_t active, bool keepPlaying) {
  if (platform::AudioOutput* out = Output()) out->setMuted(active == 0 && !keepPlaying);
}

void ReadNotices() {
  platform::AudioOutput* out = Output();
  if (out == nullptr) return;
  platform::AudioNotice notice;
  while (out->pollNotice(notice)) {
  }
}

void ResetSounds() { soundState = SoundState{}; }

int32_t LoadObject(const char* name, int32_t copies) {
  platform::AudioOutput* out = Output();
  if (out == nullptr || name == nullptr) return kNoSound;
  const int32_t count = CopyCount(copies);
  if (count == 0) return Fail(kLoadLocation, "ミックス数が多過ぎます");
  const int32_t slot = FreeSlot();
  if (slot == kNoSound) return Fail(kLoadLocation, "オブジェクト数が多過ぎます");

  const char* message = "WAVEリソースが見つかりません";
  std::optional<Pcm> pcm;
  if (std::optional<std::vector<uint8_t>> file = ReadMedia(name)) pcm = DecodeSoundFile(std::move(*file), &message);
  if (!pcm) return Fail(kLoadLocation, message);

  SoundSlot& s = soundState.slots[static_cast<size_t>(slot)];
  s.buffer[0] = out->createBuffer(pcm->format, pcm->bytes);
  // The copies share the first one's samples.
  for (int32_t i = 1; i < count && s.buffer[i - 1] != 0; ++i) s.buffer[i] = out->duplicate(s.buffer[0]);
  if (s.buffer[count - 1] == 0) {
    ReleaseCopies(s, *out);
    return Fail(kLoadLocation, "サウンドバッファが生成できません");
  }
  StartSlot(s, count, pcm->format.rate);
  return FinishSlot(s, slot, name, kLoadLocation, *out);
}

int32_t LoadObjectOgg(const char* name, OggStream** stream, int32_t copies) {
  if (stream != nullptr) *stream = nullptr;
  platform::AudioOutput* out = Output();
  if (out == nullptr || name == nullptr || stream == nullptr) return kNoSound;
  const int32_t count = CopyCount(copies);
  if (count == 0) return Fail(kOggLocation, "ミックス数が多過ぎます");
  const int32_t slot = FreeSlot();
  if (slot == kNoSound) return Fail(kOggLocation, "オブジェクト数が多過ぎます");

  std::optional<std::vector<uint8_t>> file = ReadMedia(name);
  if (!file) return kNoSound;
  auto ctx = std::make_unique<OggStream>();
  ctx->decoder = OpenOgg(std::move(*file));
  if (!ctx->decoder) return kNoSound;
  const platform::PcmFormat format = OggFormat(*ctx->decoder);
  // One second in two halves of whole frames each.
  const int32_t frame = format.frameBytes();
  ctx->halfSize = (format.rate * frame / 2) / frame * frame;
  ctx->scratch.assign(static_cast<size_t>(ctx->halfSize) * 2, 0);

  SoundSlot& s = soundState.slots[static_cast<size_t>(slot)];
  for (int32_t i = 0; i < count; ++i) {
    s.buffer[i] = out->createStream(format, static_cast<uint32_t>(ctx->scratch.size()));
    if (s.buffer[i] == 0) {
      ReleaseCopies(s, *out);
      return Fail(kOggLocation, "サウンドバッファが生成できません");
    }
    // Each copy holds the next second of the stream.
    if (!FillStreamCopy(*out, s.buffer[i], *ctx)) {
      ReleaseCopies(s, *out);
      return Fail(kOggLocation, "サウンドバッファがロックできないため初期化に失敗しました");
    }
  }
  StartSlot(s, count, format.rate);
  const int32_t result = FinishSlot(s, slot, name, kOggLocation, *out);
  if (result != kNoSound) {
    *stream = ctx.get();
    OpenStreams().push_back(std::move(ctx));
  }
  return result;
}

int32_t AttachBuffer(int32_t slot, platform::SoundBuffer buffer, const char* name) {
  SoundSlot* s = SlotAt(slot);
  platform::AudioOutput* out = Output();
  platform::BufferStatus st;
  if (s == nullptr || s->used != 0 || out == nullptr || name == nullptr || !out->status(buffer, st)) return kNoSound;
  if (std::strlen(name) > static_cast<size_t>(kMaxNameLength)) return kNoSound;
  s->buffer[0] = buffer;
  StartSlot(*s, 1, st.frequency);
  return FinishSlot(*s, slot, name, kLoadLocation, *out);
}

void CloseStream(OggStream* stream) {
  std::vector<std::unique_ptr<OggStream>>& open = OpenStreams();
  const auto it = std::find_if(open.begin(), open.end(), [&](const auto& p) { return p.get() == stream; });
  if (it != open.end()) open.erase(it);
}

void ReleaseObject(int32_t slot) {
  SoundSlot* s = SlotAt(slot);
  if (s == nullptr || s->used == 0) return;
  if (platform::AudioOutput* out = platform::services().audio) ReleaseCopies(*s, *out);
  *s = SoundSlot{};
}

void Play(int32_t slot, int32_t copy) { PlayCopies(slot, copy, false); }
void PlayLoop(int32_t slot, int32_t copy) { PlayCopies(slot, copy, true); }

void PlayStream(int32_t slot, OggStream* stream, int32_t loop, int32_t copy) {
  SoundSlot* s = UsedSlot(slot);
  if (s == nullptr || stream == nullptr || !stream->decoder) return;
  platform::AudioOutput& out = *Output();
  platform::BufferStatus st;
  if (copy >= 0) {
    if (copy < s->mixCount && !Playing(out, s->buffer[copy], st)) Restart(out, s->buffer[copy], true);
    return;
  }
  if (!Playing(out, s->buffer[s->currentMix], st)) {
    ResetForRotation(*s, slot, copy);
    Restart(out, s->buffer[s->currentMix], true);
    AdvanceCurrent(*s);
  }

  // The half that has played since the last refill gets the next part of the stream.
  const platform::SoundBuffer b = s->buffer[s->currentMix];
  if (!out.status(b, st)) return;
  const uint32_t half = static_cast<uint32_t>(stream->halfSize);
  uint32_t offset = 0;
  if (stream->lastHalf == 0 && st.playPosition >= half) {
    offset = 0;
  } else if (stream->lastHalf == 1 && st.playPosition < half) {
    offset = half;
  } else {
    return;
  }
  bool ended = false;
  ReadOggData(*stream->decoder, stream->scratch.data(), stream->halfSize, loop == 1, ended);
  stream->ended = ended ? 1 : 0;
  if (!out.write(b, offset, std::span<const uint8_t>(stream->scratch.data(), half))) return;
  stream->lastHalf = offset == 0 ? 1 : 0;
}

void StopStream(int32_t slot, OggStream* stream) {
  SoundSlot* s = UsedSlot(slot);
  if (s == nullptr || stream == nullptr || !stream->decoder) return;
  platform::AudioOutput& out = *Output();
  RewindOgg(*stream->decoder);
  Stop(slot, kAllCopies);
  for (int32_t i = 0; i < s->mixCount; ++i) FillStreamCopy(out, s->buffer[i], *stream);
  stream->lastHalf = 0;
  stream->ended = 0;
}

void Stop(int32_t slot, int32_t copy) {
  SoundSlot* s = UsedSlot(slot);
  if (s == nullptr) return;
  platform::AudioOutput& out = *Output();
  if (copy >= 0) {
    if (copy >= s->mixCount) return;
    out.stop(s->buffer[copy]);
    out.setPosition(s->buffer[copy], 0);
    return;
  }
  for (int32_t i = 0; i < s->mixCount; ++i) {
    out.stop(s->buffer[i]);
    out.setPosition(s->buffer[i], 0);
  }
  if (s->mixRotation == 1) s->mixRotation = 0;
}

void SetFrequency(int32_t slot, int32_t steps, int32_t copy) {
  SoundSlot* s = UsedSlot(slot);
  if (s == nullptr) return;
  const int64_t hz = std::clamp<int64_t>(int64_t{s->baseFrequency} + int64_t{steps} * 100,
                                         platform::kFrequencyMin, platform::kFrequencyMax);
  ForCopies(*s, copy, [&](int32_t i) {
    s->frequency[i] = static_cast<int32_t>(hz);
    Output()->setFrequency(s->buffer[i], s->frequency[i]);
  });
}

void SetPan(int32_t slot, int32_t pan, int32_t copy) {
  SoundSlot* s = UsedSlot(slot);
  if (s == nullptr) return;
  ForCopies(*s, copy, [&](int32_t i) {
    s->pan[i] = std::clamp(pan, platform::kPanLeft, platform::kPanRight);
    Output()->setPan(s->buffer[i], s->pan[i]);
  });
}

void SetVolume(int32_t slot, int32_t level, int32_t copy) {
  SetCopyVolume(slot, VolumeOf(level, Engine::soundVolume), copy);
}

void SetCopyVolume(int32_t slot, int32_t hundredthsOfDecibel, int32_t copy) {
  SoundSlot* s = UsedSlot(slot);
  if (s == nullptr) return;
  const int32_t volume = std::clamp(hundredthsOfDecibel, platform::kVolumeSilent, platform::kVolumeFull);
  ForCopies(*s, copy, [&](int32_t i) {
    s->volume[i] = volume;
    Output()->setVolume(s->buffer[i], volume);
  });
}

void ResetVolume(int32_t slot, int32_t copy) { SetVolume(slot, kFullLevel, copy); }

}  // namespace elSound
