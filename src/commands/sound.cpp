#include "commands/sound.h"

#include "commands/kernel.h"
#include "core/globals.h"
#include "core/numeric.h"
#include "core/scene_tables.h"
#include "media/music/media_pool.h"
#include "media/music/tune_library.h"
#include "media/sound/sounds.h"
#include "platform/message_boxes.h"
#include "platform/services.h"

namespace Cmd {

namespace {

void Warn(std::string_view text) {
  if (platform::MessageBoxes* boxes = platform::services().boxes) boxes->warning(text);
}

// The entry named by (A2 ? int V[A2] : A1); null for an id outside the table.
Scene::AudioEntry* EntryOf(int32_t n, int32_t a1, int32_t a2) {
  ObjectRecord* self = Script::Record(n);
  return self != nullptr ? Scene::AudioAt(Script::PlainOperand(*self, a1, a2)) : nullptr;
}

// Whether the entry is a tune that can be played: without the tune library a tune entry does nothing.
bool PlayableTune(const Scene::AudioEntry* a) {
  return a != nullptr && a->type == Scene::Audio::Tune && Tune::Available();
}

// The entry's player slot when it is a media file; -1 otherwise. The slot itself is tested by the media
// layer (kNoSlot when the file did not open).
int32_t MediaSlotOf(const Scene::AudioEntry* a) {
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
  if (Script::Record(n) == nullptr) return;
  Scene::AudioEntry* a = EntryOf(n, a1, a2);
  if (a == nullptr) {
    Warn(kAudioRangeMessage);
    return;
  }
  if (const int32_t m = MediaSlotOf(a); m >= 0) {
    if (a3 != 0) elMedia::PlayLoop(static_cast<int16_t>(m), elMedia::kAllInstances);
    else elMedia::Play(static_cast<int16_t>(m), elMedia::kAllInstances);
  } else if (PlayableTune(a)) {
    Tune::Play(a->fileName, a3 != 0);
  } else if (a->type == Scene::Audio::OggStream) {
    elSound::PlayStream(a->streamSound, StreamOf(*a), a3 != 0 ? 1 : 0, elSound::kAllCopies);
  }
}

void StopAudio(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  Scene::AudioEntry* a = EntryOf(n, a1, a2);
  if (const int32_t m = MediaSlotOf(a); m >= 0) elMedia::Stop(static_cast<int16_t>(m), elMedia::kAllInstances);
  else if (PlayableTune(a)) Tune::Stop();
  else if (a != nullptr && a->type == Scene::Audio::OggStream) elSound::StopStream(a->streamSound, StreamOf(*a));
}

void SetAudioVolume(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  Scene::AudioEntry* a = EntryOf(n, a1, a2);
  if (a == nullptr) return;
  const int32_t level = Script::PlainOperand(*Script::Record(n), a3, a4);
  if (const int32_t m = MediaSlotOf(a); m >= 0) elMedia::SetVolume(static_cast<int16_t>(m), level, elMedia::kAllInstances);
  else if (PlayableTune(a)) Tune::SetVolume(level > 10000 ? 1.0 : level * 0.0001);
  else if (a->type == Scene::Audio::OggStream) elSound::SetVolume(a->streamSound, level, elSound::kAllCopies);
}

// A tune has no balance.
void SetAudioPan(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  Scene::AudioEntry* a = EntryOf(n, a1, a2);
  if (a == nullptr) return;
  const int32_t pan = Script::PlainOperand(*Script::Record(n), a3, a4);
  if (const int32_t m = MediaSlotOf(a); m >= 0) elMedia::SetBalance(static_cast<int16_t>(m), pan, elMedia::kAllInstances);
  else if (a->type == Scene::Audio::OggStream) elSound::SetPan(a->streamSound, pan, elSound::kAllCopies);
}

// A stream's buffers stop and rewind; its decoder stays where it is. A tune has no pause: it stops, and
// the library's answer is the command's result.
void ToggleAudioPause(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  Scene::AudioEntry* a = EntryOf(n, a1, a2);
  if (const int32_t m = MediaSlotOf(a); m >= 0) elMedia::TogglePause(static_cast<int16_t>(m), elMedia::kAllInstances);
  else if (PlayableTune(a)) Script::Record(n)->cRetVal = Tune::Stop();
  else if (a != nullptr && a->type == Scene::Audio::OggStream) elSound::Stop(a->streamSound, elSound::kAllCopies);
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
// files. A tune's seek starts it again at the position.
void SeekAudio(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  Scene::AudioEntry* a = EntryOf(n, a1, a2);
  if (const int32_t m = MediaSlotOf(a); m >= 0) {
    elMedia::Seek(static_cast<int16_t>(m), SeekPosition(*Script::Record(n), a->type, a3, a4), elMedia::kAllInstances);
  } else if (PlayableTune(a)) {
    Tune::Seek(SeekPosition(*Script::Record(n), a->type, a3, a4));
  }
}

void SetAudioRate(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  if (const int32_t m = MediaSlotOf(EntryOf(n, a1, a2)); m >= 0)
    elMedia::SetRate(static_cast<int16_t>(m), AudioRate(*Script::Record(n), a3, a4), elMedia::kAllInstances);
}

}  // namespace Cmd
