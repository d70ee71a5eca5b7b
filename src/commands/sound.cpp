#include "commands/sound.h"

#include "commands/kernel.h"
#include "core/globals.h"
#include "core/numeric.h"
#include "core/scene_tables.h"
#include "media/music/media_pool.h"
#include "media/sound/sounds.h"
#include "platform/message_boxes.h"
#include "platform/services.h"

namespace Cmd {

namespace {

void Warn(std::string_view text) {
  if (platform::MessageBoxes* boxes = platform::services().boxes) boxes->warning(text);
}

// The entry named by (A2 ? int V[A2] : A1) when it is an Ogg stream; null otherwise (tune entries have
// no behaviour in these commands yet). *inTable tells whether the id was in the table.
Scene::AudioEntry* StreamEntry(int32_t n, int32_t a1, int32_t a2, bool* inTable = nullptr) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return nullptr;
  Scene::AudioEntry* a = Scene::AudioAt(Script::PlainOperand(*self, a1, a2));
  if (inTable != nullptr) *inTable = a != nullptr;
  return (a != nullptr && a->type == Scene::Audio::OggStream) ? a : nullptr;
}

// The player slot of the entry named by (A2 ? int V[A2] : A1) when it is a media file; -1 otherwise.
// The slot itself is tested by the media layer (kNoSlot when the file did not open).
int32_t MediaSlot(int32_t n, int32_t a1, int32_t a2) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return -1;
  const Scene::AudioEntry* a = Scene::AudioAt(Script::PlainOperand(*self, a1, a2));
  return (a != nullptr && a->type == Scene::Audio::Media) ? a->mediaSlot : -1;
}

elSound::OggStream* StreamOf(const Scene::AudioEntry& a) { return static_cast<elSound::OggStream*>(a.stream); }

// The scene's wave sound named by id in *sound; false after the range message.
bool WaveSound(int32_t id, int32_t* sound) {
  if (id < 0 || id >= Scene::soundCount) {
    Warn(kSoundRangeMessage);
    return false;
  }
  *sound = Scene::Sound(id);
  return true;
}

}  // namespace

void Audio(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  bool inTable = false;
  Scene::AudioEntry* a = StreamEntry(n, a1, a2, &inTable);
  if (!inTable) {
    if (Script::Record(n) != nullptr) Warn(kAudioRangeMessage);
    return;
  }
  if (a != nullptr) elSound::PlayStream(a->streamSound, StreamOf(*a), a3 != 0 ? 1 : 0, elSound::kAllCopies);
  if (const int32_t m = MediaSlot(n, a1, a2); m >= 0) {
    if (a3 != 0) elMedia::PlayLoop(static_cast<int16_t>(m), elMedia::kAllInstances);
    else elMedia::Play(static_cast<int16_t>(m), elMedia::kAllInstances);
  }
}

void StopAudio(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  if (Scene::AudioEntry* a = StreamEntry(n, a1, a2)) elSound::StopStream(a->streamSound, StreamOf(*a));
  if (const int32_t m = MediaSlot(n, a1, a2); m >= 0) elMedia::Stop(static_cast<int16_t>(m), elMedia::kAllInstances);
}

void SetAudioVolume(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  if (const int32_t m = MediaSlot(n, a1, a2); m >= 0) {
    elMedia::SetVolume(static_cast<int16_t>(m), Script::PlainOperand(*Script::Record(n), a3, a4),
                       elMedia::kAllInstances);
  }
  Scene::AudioEntry* a = StreamEntry(n, a1, a2);
  if (a == nullptr) return;
  const int32_t level = Script::PlainOperand(*Script::Record(n), a3, a4);
  elSound::SetVolume(a->streamSound, level, elSound::kAllCopies);
}

void SetAudioPan(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  if (const int32_t m = MediaSlot(n, a1, a2); m >= 0) {
    elMedia::SetBalance(static_cast<int16_t>(m), Script::PlainOperand(*Script::Record(n), a3, a4),
                        elMedia::kAllInstances);
  }
  Scene::AudioEntry* a = StreamEntry(n, a1, a2);
  if (a == nullptr) return;
  elSound::SetPan(a->streamSound, Script::PlainOperand(*Script::Record(n), a3, a4), elSound::kAllCopies);
}

// A stream's buffers stop and rewind; its decoder stays where it is.
void ToggleAudioPause(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  if (Scene::AudioEntry* a = StreamEntry(n, a1, a2)) elSound::Stop(a->streamSound, elSound::kAllCopies);
  if (const int32_t m = MediaSlot(n, a1, a2); m >= 0) elMedia::TogglePause(static_cast<int16_t>(m), elMedia::kAllInstances);
}

void Sound(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* self = Script::Record(n);
  int32_t s = 0;
  if (self == nullptr || !WaveSound(Script::PlainOperand(*self, a1, a2), &s)) return;
  elSound::SetCopyVolume(s, elSound::MasterVolume(Engine::soundVolume), elSound::kCurrentCopy);
  if (a3 != 0) elSound::PlayLoop(s, elSound::kAllCopies);
  else elSound::Play(s, elSound::kAllCopies);
}

void StopSound(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const int32_t id = Script::PlainOperand(*self, a1, a2);
  if (id >= 0 && id < Scene::soundCount) elSound::Stop(Scene::Sound(id), elSound::kAllCopies);
}

void SoundWithParams(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  int32_t s = 0;
  if (self == nullptr || !WaveSound(a1, &s)) return;
  elSound::SetVolume(s, Script::GetInt(*self, a2), elSound::kCurrentCopy);
  elSound::SetFrequency(s, Script::GetInt(*self, a3), elSound::kCurrentCopy);
  elSound::SetPan(s, Script::GetInt(*self, a4), elSound::kCurrentCopy);
  elSound::Play(s, elSound::kCurrentCopy);
}

int32_t SeekPosition(ObjectRecord& self, int32_t type, int32_t a3, int32_t a4) {
  if (a4 == 0) return a3;
  if (type == Scene::Audio::Media) return Num::TruncToInt(Script::Get(self, a4) * 100);
  if (type == Scene::Audio::Tune) return Script::GetInt(self, a4);
  return 0;
}

int32_t AudioRate(ObjectRecord& self, int32_t a3, int32_t a4) {
  return a4 != 0 ? Num::TruncToInt(Script::Get(self, a4) * 100) : a3;
}

// A stream is neither moved nor sped up: the seek is for media files and tunes, the rate for media
// files.
void SeekAudio(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  if (const int32_t m = MediaSlot(n, a1, a2); m >= 0) {
    elMedia::Seek(static_cast<int16_t>(m), SeekPosition(*Script::Record(n), Scene::Audio::Media, a3, a4),
                  elMedia::kAllInstances);
  }
}

void SetAudioRate(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  if (const int32_t m = MediaSlot(n, a1, a2); m >= 0)
    elMedia::SetRate(static_cast<int16_t>(m), AudioRate(*Script::Record(n), a3, a4), elMedia::kAllInstances);
}

}  // namespace Cmd
