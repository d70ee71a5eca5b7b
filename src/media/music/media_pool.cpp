/*
 * Plays media files through a fixed pool of slots, each holding one file and several instances
 * that run as separate streams. The free functions check the slot number, bring values into range
 * and pass the call to MediaPlayerSlot, which stores each setting per instance and forwards it to
 * Streams() while that instance plays. PumpEvents has to be called regularly, because it is what
 * rewinds looping instances and stops the others once their streams end. Slots own their streams
 * through the handles in `stream`, where 0 means none.
 */
#include "media/music/media_pool.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "core/dispatch.h"
#include "core/globals.h"
#include "core/scene_loader.h"
#include "media/draw/sprites.h"
#include "media/sound/sounds.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/services.h"

namespace elMedia {

namespace {

// The output the instances play into: the sound layer's, once it has opened.
platform::AudioOutput* Output() {
  return elSound::soundState.ready != 0 ? platform::services().audio : nullptr;
}

// duration x position / 10000 without overflowing 64 bits (position is 0..10000).
int64_t PartOf(int64_t duration, int32_t position) {
  // Whole and remaining parts are scaled apart. For 123456 at 5000: 12 * 5000 = 60000, plus 3456 *
  // 5000 / 10000 = 1728, gives 61728.
  return duration / kSeekScale * position + duration % kSeekScale * position / kSeekScale;
}

// A name with a ".." component.
bool LeavesFolder(std::string_view n) {
  size_t from = 0;
  while (from <= n.size()) {
    // When no separator is left, min turns npos into the name's end, so the last component is
    // tested too. "a\..\b" matches, "a..b" does not.
    const size_t to = std::min(n.find_first_of("\\/", from), n.size());
    if (n.substr(from, to - from) == "..") return true;
    from = to + 1;
  }
  return false;
}

// The file a game-data name means: in the program folder. A name that starts with a drive letter
// ("C:\...") would name a file anywhere on the machine; it is looked up in the program folder instead,
// drive and leading separators dropped, and refused when it climbs out of it.
std::optional<std::string> HostPath(const char* name) {
  platform::Files* files = platform::services().files;
  if (files == nullptr || name == nullptr) return std::nullopt;
  std::string_view n(name);
  if (n.size() >= 2 && n[1] == ':') {
    // "C:\music\a.mid" becomes "music\a.mid"; "C:\" alone leaves nothing and is refused.
    n.remove_prefix(2);
    while (!n.empty() && (n.front() == '\\' || n.front() == '/')) n.remove_prefix(1);
    if (n.empty() || LeavesFolder(n)) return std::nullopt;
  }
  return files->resolve(elDraw::MediaName(n));
}

}  // namespace

platform::MediaStreams& Streams() {
  static platform::MediaStreams streams;
  return streams;
}

// ---- One slot.

void MediaPlayerSlot::StartInstance(int32_t i, bool loop) {
  platform::MediaFiles* files = platform::services().media;
  platform::Clock* clock = platform::services().clock;
  playing[i] = 1;
  looping[i] = loop ? 1 : 0;
  paused[i] = 0;
  // An instance started while the pool is held begins held, and the next TogglePauseAudio lets it
  // go with the rest.
  held[i] = pool.background != 0 ? 1 : 0;
  stream[i] = 0;
  // Without these services the instance still counts as playing, with stream 0, and Stop clears it
  // as usual.
  if (files == nullptr || clock == nullptr) return;
  platform::MediaStreams::Settings s;
  s.position = position[i];
  s.loop = loop;
  // Asked after the flags above are set, in the same order as in TogglePause and Hold.
  s.running = Sounding(i);
  s.rate = rate[i];
  s.volume = volume[i];
  s.pan = balance[i];
  stream[i] = Streams().start(*files, Output(), *clock, path, s);
}

void MediaPlayerSlot::StopStream(int32_t i) {
  if (stream[i] != 0) Streams().stop(stream[i]);
  stream[i] = 0;
}

int32_t MediaPlayerSlot::Open(const std::string& hostPath, int32_t instances) {
  // Refused before Close, so a bad count leaves the slot's present file alone. Any later failure
  // leaves the slot closed.
  if (instances < 1) return 0;
  const int32_t count = std::min(instances, kMaxInstances);
  Close();
  platform::MediaFiles* files = platform::services().media;
  if (files == nullptr) return 0;
  // Opened to prove that the file can be decoded and to get its duration; it is freed on return.
  // StartInstance passes the path for the actual playing.
  const std::unique_ptr<platform::MediaDecoder> probe = files->open(hostPath);
  if (!probe) return 0;
  duration = std::max<int64_t>(probe->duration(), 0);
  start = 0;
  end = duration;
  path = hostPath;
  instanceCount = count;
  // Full volume, centre, the normal rate, at the start.
  position.fill(start);
  rate.fill(1.0);
  open = 1;
  return 1;
}

void MediaPlayerSlot::Close() {
  // The streams must stop before the reset below, which would lose their handles while they still
  // ran.
  for (int32_t i = 0; i < static_cast<int32_t>(stream.size()); ++i) StopStream(i);
  *this = MediaPlayerSlot{};
}

void MediaPlayerSlot::Rewind(int32_t instance) {
  ForNamed(instance, [&](int32_t i) {
    position[i] = start;
    // A stopped instance just keeps the position, and StartInstance begins from it.
    if (playing[i] != 0) Streams().seek(stream[i], start);
  });
}

void MediaPlayerSlot::Seek(int32_t p, int32_t instance) {
  // A p of 2500 in a duration of 80000 lands 20000 after start.
  const int64_t at = start + PartOf(duration, std::clamp(p, 0, kSeekScale));
  ForNamed(instance, [&](int32_t i) {
    position[i] = at;
    if (playing[i] != 0) Streams().seek(stream[i], at);
  });
}

void MediaPlayerSlot::Play(int32_t instance) {
  if (open == 0) return;
  ForNamed(instance, [&](int32_t i) {
    // A paused instance still counts as playing, so Play neither resumes it nor turns a loop into
    // a single run.
    if (playing[i] == 0) StartInstance(i, false);
  });
}

void MediaPlayerSlot::PlayLoop(int32_t instance) {
  if (open == 0) return;
  ForNamed(instance, [&](int32_t i) {
    if (playing[i] == 0) StartInstance(i, true);
  });
}

void MediaPlayerSlot::Stop(int32_t instance) {
  ForNamed(instance, [&](int32_t i) {
    if (playing[i] == 0) return;
    StopStream(i);
    playing[i] = looping[i] = paused[i] = held[i] = 0;
    // The next Play begins at the start again, while rate, volume and balance keep their values.
    position[i] = start;
  });
}

void MediaPlayerSlot::TogglePause(int32_t instance) {
  ForNamed(instance, [&](int32_t i) {
    if (playing[i] == 0) return;
    // The pause and the hold have separate flags, so lifting a hold does not erase a pause set
    // here.
    paused[i] = paused[i] != 0 ? 0 : 1;
    Streams().setRunning(stream[i], Sounding(i));
  });
}

void MediaPlayerSlot::Hold(bool hold) {
  ForNamed(-1, [&](int32_t i) {
    if (playing[i] == 0) return;
    held[i] = hold ? 1 : 0;
    Streams().setRunning(stream[i], Sounding(i));
  });
}

// The playing instances take a setting at once, the others when they start.
void MediaPlayerSlot::SetRate(double r, int32_t instance) {
  // Settings for a closed slot are dropped; Open would reset them in any case.
  if (open == 0) return;
  ForNamed(instance, [&](int32_t i) {
    rate[i] = r;
    if (playing[i] != 0) Streams().setRate(stream[i], r);
  });
}

void MediaPlayerSlot::SetVolume(int32_t v, int32_t instance) {
  if (open == 0) return;
  ForNamed(instance, [&](int32_t i) {
    volume[i] = v;
    if (playing[i] != 0) Streams().setVolume(stream[i], v);
  });
}

void MediaPlayerSlot::SetBalance(int32_t b, int32_t instance) {
  if (open == 0) return;
  ForNamed(instance, [&](int32_t i) {
    balance[i] = b;
    if (playing[i] != 0) Streams().setPan(stream[i], b);
  });
}

// ---- The pool.

MediaPlayerSlot* SlotAt(int32_t slot) {
  // Callers treat null as nothing to do, so kNoSlot or a stray number from a failed Open can be
  // passed on without a check.
  return (slot >= 0 && slot < kSlots) ? &pool.slots[static_cast<size_t>(slot)] : nullptr;
}

int16_t Open(const char* name, int32_t instances) {
  for (int32_t i = 0; i < kSlots; ++i) {
    MediaPlayerSlot& s = pool.slots[static_cast<size_t>(i)];
    if (s.open != 0) continue;
    const std::optional<std::string> path = HostPath(name);
    // Just the first free slot is tried. After a failure its open flag is still 0, so the next
    // call can use it.
    if (!path || s.Open(*path, instances) == 0) return kNoSlot;
    return static_cast<int16_t>(i);
  }
  return kNoSlot;
}

void Close(int16_t slot) {
  if (MediaPlayerSlot* s = SlotAt(slot)) s->Close();
}

void Play(int16_t slot, int32_t instance) {
  if (MediaPlayerSlot* s = SlotAt(slot)) s->Play(instance);
}

void PlayLoop(int16_t slot, int32_t instance) {
  if (MediaPlayerSlot* s = SlotAt(slot)) s->PlayLoop(instance);
}

void Stop(int16_t slot, int32_t instance) {
  if (MediaPlayerSlot* s = SlotAt(slot)) s->Stop(instance);
}

void TogglePause(int16_t slot, int32_t instance) {
  if (MediaPlayerSlot* s = SlotAt(slot)) s->TogglePause(instance);
}

void SetRate(int16_t slot, int32_t rate, int32_t instance) {
  // A rate of 10000 becomes 1.0, the normal speed, and 5000 becomes 0.5. Zero and negative rates
  // become 1, which gives 0.0001.
  if (rate <= 0) rate = 1;
  if (MediaPlayerSlot* s = SlotAt(slot)) s->SetRate(rate * 0.0001, instance);
}

void SetBalance(int16_t slot, int32_t balance, int32_t instance) {
  if (MediaPlayerSlot* s = SlotAt(slot)) s->SetBalance(std::clamp(balance, -10000, 10000), instance);
}

void SetVolume(int16_t slot, int32_t level, int32_t instance) {
  // The level is combined with Engine::musicVolume as it stands at this call; the slot stores just
  // the result.
  if (MediaPlayerSlot* s = SlotAt(slot))
    s->SetVolume(elSound::VolumeOf(std::clamp(level, 0, kFullLevel), Engine::musicVolume), instance);
}

void ResetVolume(int16_t slot, int32_t instance) { SetVolume(slot, kFullLevel, instance); }

void Seek(int16_t slot, int32_t position, int32_t instance) {
  if (MediaPlayerSlot* s = SlotAt(slot)) s->Seek(std::clamp(position, 0, kSeekScale), instance);
}

void TogglePauseAudio() {
  // Flipped before the loop, so the open slots and any instance started later see the same state.
  pool.background = pool.background != 0 ? 0 : 1;
  for (MediaPlayerSlot& s : pool.slots)
    if (s.open != 0) s.Hold(pool.background != 0);
}

void Activate(int32_t active) {
  const int32_t now = active != 0 ? 1 : 0;
  // TogglePauseAudio flips, so a repeated notice of the same state would undo the first one. Any
  // nonzero value counts as 1, so 1 followed by 2 is no change.
  if (now == pool.lastActive) return;
  pool.lastActive = now;
  TogglePauseAudio();
}

void PumpEvents() {
  platform::MediaStreams::Stream ended = 0;
  while (Streams().takeEnded(ended)) {
    for (MediaPlayerSlot& s : pool.slots) {
      if (s.open == 0) continue;
      // The search covers the instances in use. A handle that no open slot holds any more, such as
      // one already stopped, matches nothing and is dropped.
      const auto it = std::find(s.stream.begin(), s.stream.begin() + s.instanceCount, ended);
      if (it == s.stream.begin() + s.instanceCount) continue;
      const int32_t i = static_cast<int32_t>(it - s.stream.begin());
      // Rewind seeks the same stream back to start and the instance stays playing; Stop gives the
      // stream up and clears the flags.
      if (s.looping[i] != 0) s.Rewind(i);
      else s.Stop(i);
      break;
    }
  }
}

bool EventsWaiting() { return Streams().eventsWaiting(); }

void Release() {
  // Each slot gives up its own handles first; stopAll then ends whatever streams are left.
  for (MediaPlayerSlot& s : pool.slots) s.Close();
  Streams().stopAll();
}

void ResetMedia() {
  // Has to come before the assignment, which overwrites the handles needed to stop running
  // streams.
  Release();
  pool = MediaPoolState{};
}

void Connect() {
  using Dispatch::SetIfEmpty;
  Scene::Loaders& l = Scene::loaders;
  // Entries that are already filled stay as they are.
  SetIfEmpty(l.openMedia, Open);
  SetIfEmpty(l.resetMediaVolume, ResetVolume);
  SetIfEmpty(l.closeMedia, Close);
}

}  // namespace elMedia
