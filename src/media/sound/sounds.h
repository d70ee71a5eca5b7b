// The sound table: 70 sound objects, each up to 10 copies of one sound in sound buffers so that a sound
// can overlap itself, and the Ogg Vorbis streams that play through a one-second double buffer refilled
// on the engine's side each time the stream's play operation runs.
//
// Wave sounds (WAV, or Ogg Vorbis decoded whole) are held whole in their buffers. Everything goes
// through platform::services().audio; while no output has opened (ready 0) every operation returns at
// once and loads give kNoSound without a message.
//
// Copy arguments: 0..copies-1 one copy, kCurrentCopy the slot's current copy, any other negative value
// all copies (the setters) or the current copy in rotation (the plays). Every per-slot operation ignores
// a slot outside the table, a free slot and a copy at or beyond the slot's copies.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "media/sound/ogg_decoder.h"
#include "platform/audio.h"

namespace elSound {

inline constexpr int32_t kSlots = 70;
inline constexpr int32_t kMaxCopies = 10;
inline constexpr int32_t kMaxNameLength = 30;
inline constexpr int32_t kNoSound = -1;     // the failure value of the loads
inline constexpr int32_t kCurrentCopy = -2;
inline constexpr int32_t kAllCopies = -1;
inline constexpr int32_t kFullLevel = 10000;  // the level of SetVolume that is the master volume

struct SoundSlot {
  int32_t used = 0;
  int32_t mixCount = 1;      // copies, 1..10
  int32_t currentMix = 0;    // the copy of kCurrentCopy and of the next play in rotation
  int32_t mixRotation = 0;   // -1 made with one copy; 0, 1 after a play with kCurrentCopy, 0 after a stop of all
  int32_t baseFrequency = 0; // Hz, as loaded
  char name[kMaxNameLength + 1] = {};
  std::array<platform::SoundBuffer, kMaxCopies> buffer{};
  std::array<int32_t, kMaxCopies> frequency{};
  std::array<int32_t, kMaxCopies> volume{};
  std::array<int32_t, kMaxCopies> pan{};
};

// One streamed Ogg Vorbis sound; its caller keeps it beside the slot and frees it with CloseStream.
struct OggStream {
  OggDecoderPtr decoder;
  int32_t halfSize = 0;  // bytes in each half of a copy's buffer, whole frames
  int32_t lastHalf = 0;  // the half refilled last
  int32_t ended = 0;     // the decoder reached the end of a stream that does not loop
  std::vector<uint8_t> scratch;  // a whole buffer's bytes: decoded here, then written
};

struct SoundState {
  int32_t ready = 0;
  std::array<SoundSlot, kSlots> slots{};
};
inline SoundState soundState;

// The slot, or null outside the table.
SoundSlot* SlotAt(int32_t slot);

// Opens the sound output: 1 when it runs (ready), 0 otherwise (no message). Every slot is emptied.
int32_t Init();
// Releases every copy of every used slot and closes the output; ready 0.
void Release();

// A wave sound (WAV, else Ogg Vorbis decoded whole) from the program folder in a free slot with |copies|
// copies (0 makes one): the slot, or kNoSound after the failure's message.
int32_t LoadObject(const char* name, int32_t copies);
// An Ogg Vorbis stream: the slot with its copies' buffers filled with the stream's first seconds, and
// the stream in *stream; kNoSound and *stream null on failure.
int32_t LoadObjectOgg(const char* name, OggStream** stream, int32_t copies);
// Makes free slot `slot` a one-copy object over a buffer made elsewhere (the music's output), named
// `name`: its frequency as the base, volume 0, pan 0. The slot, or kNoSound (the buffer left alone)
// when the slot is outside the table or in use, or the output does not know the buffer.
int32_t AttachBuffer(int32_t slot, platform::SoundBuffer buffer, const char* name);
// Closes a stream's decoder and frees it; null does nothing.
void CloseStream(OggStream* stream);
// Stops and releases every copy and clears the slot; a free slot is left alone.
void ReleaseObject(int32_t slot);

void Play(int32_t slot, int32_t copy);
void PlayLoop(int32_t slot, int32_t copy);
// Starts the stream's copy looping when it is not playing and, for a negative copy, refills the half of
// the current copy's buffer that has played. Called each frame while the stream plays.
void PlayStream(int32_t slot, OggStream* stream, int32_t loop, int32_t copy);
// Stops every copy, and fills their buffers again from the start of the stream.
void StopStream(int32_t slot, OggStream* stream);
// Stops one copy (0..9) or all (negative) and rewinds it.
void Stop(int32_t slot, int32_t copy);

// Frequency: the sound's own plus steps x 100 Hz, within 100..100000.
void SetFrequency(int32_t slot, int32_t steps, int32_t copy);
void SetPan(int32_t slot, int32_t pan, int32_t copy);
// level 0..10000 of the master sound volume.
void SetVolume(int32_t slot, int32_t level, int32_t copy);
// The master sound volume itself.
void ResetVolume(int32_t slot, int32_t copy);
// An output volume as it stands, within -10000..0.
void SetCopyVolume(int32_t slot, int32_t hundredthsOfDecibel, int32_t copy);

// The output volume of a level at master volume master: trunc(level x master) - 10000, the product in
// double precision, within -10000..0.
int32_t VolumeOf(int32_t level, float master);

// The master sound volume as the wave-sound command takes it: trunc(master x 10000) in single precision,
// - 10000, within -10000..0 (the default 0.9 gives -1000 here, -1001 through VolumeOf).
int32_t MasterVolume(float master);

// The window gained (1) or lost (0) the focus: the output is silenced while the window is in the
// background, unless keepPlaying (the sound has the global focus).
void Activate(int32_t active, bool keepPlaying);
// Takes the output's end-of-play notices: a copy that played once has stopped by itself, which its
// status already tells, so nothing waits on them; they are only not left to pile up.
void ReadNotices();

// Every slot free, without touching the output.
void ResetSounds();

}  // namespace elSound
