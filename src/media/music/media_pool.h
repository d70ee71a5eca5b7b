// The media-player pool: 128 player slots, each holding one media file (any file the media service
// opens: the audio entries of type 1) as up to 63 instances that play independently, so that the same
// file can sound several times at once. The scene loader opens one instance per entry and sets its
// volume from the music volume; the audio commands play, loop, stop, pause, seek and shape them through
// the elMedia wrappers, which test the slot; the main loop's event pump (PumpEvents) loops or stops the
// instances that reached their end.
//
// An instance that is not playing is only its flags, its position and its settings: the decoder, the
// sound buffer and the worker's time belong to the instances that play (platform/media_streams.h).
//
// Instance arguments: 0..instanceCount-1 one instance, any negative value (the commands use
// kAllInstances) every instance; an instance at or beyond the count is ignored. Positions are media
// time (100 ns units).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/media_streams.h"

namespace elMedia {

inline constexpr int32_t kSlots = 128;
inline constexpr int16_t kNoSlot = 128;         // what Open gives when nothing was opened
inline constexpr int32_t kMaxInstances = 63;
inline constexpr int32_t kAllInstances = -9999;
inline constexpr int32_t kFullLevel = 10000;     // the level of SetVolume that is the music volume
inline constexpr int32_t kNormalRate = 10000;    // SetRate's normal speed
inline constexpr int32_t kSeekScale = 10000;     // Seek's positions: ten-thousandths of the duration

struct MediaPlayerSlot {
  using Stream = platform::MediaStreams::Stream;

  int64_t start = 0;      // the earliest position (media time)
  int64_t end = 0;        // the latest
  int64_t duration = 0;   // 0 when the file does not tell
  uint8_t open = 0;
  int32_t instanceCount = 0;
  std::string path;       // the host path of the file
  // Per instance (63 used).
  std::array<uint8_t, 64> playing{};
  std::array<uint8_t, 64> looping{};
  std::array<uint8_t, 64> paused{};   // by a command
  std::array<uint8_t, 64> held{};     // by the window's going to the background
  std::array<int64_t, 64> position{}; // where a stopped or held instance stands
  std::array<double, 64> rate{};
  std::array<int32_t, 64> volume{};
  std::array<int32_t, 64> balance{};
  std::array<Stream, 64> stream{};    // while playing

  // 1 when the file opened with `instances` instances (more than 63 are cut to 63); 0 when fewer than 1
  // were asked for (the slot left as it is) or the file does not open (the slot closed). hostPath: the
  // file as the files service found it.
  int32_t Open(const std::string& hostPath, int32_t instances);
  void Close();
  void Rewind(int32_t instance);
  // position: 0..10000 of the duration (kept within it).
  void Seek(int32_t position, int32_t instance);
  void Play(int32_t instance);
  void PlayLoop(int32_t instance);
  void Stop(int32_t instance);
  void TogglePause(int32_t instance);
  void SetRate(double rate, int32_t instance);
  void SetVolume(int32_t volume, int32_t instance);
  void SetBalance(int32_t balance, int32_t instance);
  // Held (true) or released: playing instances fall silent where they are, or go on.
  void Hold(bool hold);

  // Calls f with each instance the argument names.
  template <typename F>
  void ForNamed(int32_t instance, F f) {
    const int32_t first = instance < 0 ? 0 : instance;
    const int32_t last = instance < 0 ? instanceCount : (instance < instanceCount ? instance + 1 : 0);
    for (int32_t i = first; i < last; ++i) f(i);
  }
  void StartInstance(int32_t i, bool loop);
  void StopStream(int32_t i);
  bool Sounding(int32_t i) const { return playing[i] != 0 && paused[i] == 0 && held[i] == 0; }
};

struct MediaPoolState {
  std::array<MediaPlayerSlot, kSlots> slots{};
  int32_t background = 0;  // the window is in the background: playing instances are held
  int32_t lastActive = 1;  // the activation Activate saw last
};
inline MediaPoolState pool;

// The slot, or null outside 0..127.
MediaPlayerSlot* SlotAt(int32_t slot);

// The first closed slot opened with the file (a name from game data, in the program folder), or kNoSlot
// when every slot is open or the file does not open.
int16_t Open(const char* name, int32_t instances);
void Close(int16_t slot);
void Play(int16_t slot, int32_t instance);
void PlayLoop(int16_t slot, int32_t instance);
void Stop(int16_t slot, int32_t instance);
void TogglePause(int16_t slot, int32_t instance);
// rate: ten-thousandths of the normal speed; 0 or less is taken as 1.
void SetRate(int16_t slot, int32_t rate, int32_t instance);
// balance: -10000 (left) .. 10000 (right), kept within.
void SetBalance(int16_t slot, int32_t balance, int32_t instance);
// level: 0..10000 (kept within) of the music volume: trunc(level x musicVolume) - 10000.
void SetVolume(int16_t slot, int32_t level, int32_t instance);
// The music volume itself.
void ResetVolume(int16_t slot, int32_t instance);
// position: 0..10000 (kept within) of the duration.
void Seek(int16_t slot, int32_t position, int32_t instance);

// The window went to the background or came back: every playing instance is held, and afterwards
// goes on; instances that were not playing, or that a command paused, stay as they were.
void TogglePauseAudio();
// The window's activation (1 active, 0 not): TogglePauseAudio on a change since the last call.
void Activate(int32_t active);

// The players' events: a looping instance at its end goes on from the start, any other stops there.
void PumpEvents();
// An event waits for PumpEvents.
bool EventsWaiting();

// The streams of the playing instances (tests run them unthreaded).
platform::MediaStreams& Streams();

// Every slot closed.
void Release();
// Every slot closed and the pool back to its start.
void ResetMedia();

// Fills the scene loader's media entries.
void Connect();

}  // namespace elMedia
