// MIDI music: standard MIDI files played by the platform's synthesizer (platform::services().midi),
// whose output is one more stream of the sound output: a one-second looping buffer that Update() keeps
// filled, half a second ahead of what is heard, each pass of the main loop.
//
// Two ways of playing over the same synthesizer, as directMusicMode says:
// - 1, the segment path (the synthesizer started with the sound output): its output port is sound slot
//   0, the one-copy object "DirectMusic"; a looping tune repeats by itself, and a tune played once is
//   ended by the end-of-tune check of the main loop, first 3 s after its start, then every second.
// - 0, the sequencer path: a tune always plays once; its end is a notice posted into the main loop's
//   queue (musicHooks.sequencerEnded), on which the window procedure asks whether the sequencer has
//   stopped and calls OnMidiNotify, which starts a looping tune again and stops any other.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/audio.h"

namespace elMusic {

inline constexpr int32_t kMaxPorts = 16;
inline constexpr int32_t kPortNameBytes = 32;
inline constexpr int32_t kDefaultPort = -1;            // SetPort's port: the default output port
inline constexpr int32_t kSynthSlot = 0;               // the sound slot of the synthesizer's output
inline constexpr const char* kSynthSlotName = "DirectMusic";
inline constexpr uint32_t kFirstCheckMs = 3000;        // from a tune's start to the first end-of-tune check
inline constexpr uint32_t kCheckMs = 1000;             // between two checks

// The output ports: here the one software synthesizer of the platform.
struct MidiPort {
  char name[kPortNameBytes] = {};  // empty: a free entry
  int32_t maxChannelGroups = 0;    // groups of 16 channels the port plays
};
struct MidiPorts {
  std::array<MidiPort, kMaxPorts> ports{};
  int32_t count = 0;
  int32_t defaultIndex = -1;  // -1: no default port found
};

// The synthesizer's output buffer and how far it has been filled.
struct SynthOutput {
  platform::SoundBuffer buffer = 0;
  int32_t inSoundSlot = 0;     // the buffer is sound slot 0's (the segment path's port)
  int32_t running = 0;         // playing and kept filled
  uint32_t writeFrame = 0;     // the next frame to fill
  uint32_t aheadFrames = 0;    // frames filled and not yet taken by the output
  uint32_t lastSafeFrame = 0;  // the output's write position at the last fill
  uint32_t lastFill = 0;       // the clock at the last fill
};

struct MusicState {
  int32_t directMusicMode = 0;  // 1 the segment path, 0 the sequencer path
  int32_t musicPlaying = 0;
  int32_t musicLoop = 1;
  uint32_t musicPollTime = 0;   // the next end-of-tune check of the segment path
  MidiPorts portTable;
  int32_t port = -1;            // the output port in use, -1 none
  int32_t channelGroups = 0;    // remembered from the port made last
  int32_t synthOpen = 0;        // Init opened the synthesizer
  int32_t endPosted = 0;        // the sequencer's end of the tune playing was posted
  std::vector<uint8_t> tune;    // the file playing, for the sequencer's start from the beginning
  SynthOutput output;
};
inline MusicState musicState;
inline int32_t& directMusicMode = musicState.directMusicMode;
inline int32_t& musicPlaying = musicState.musicPlaying;
inline int32_t& musicLoop = musicState.musicLoop;
inline uint32_t& musicPollTime = musicState.musicPollTime;
inline MidiPorts& MidiPortTable = musicState.portTable;

// What the music calls above it. Null entries are skipped.
struct MusicHooks {
  void (*sequencerEnded)() = nullptr;  // posts the sequencer's end notice into the main loop's queue
};
inline MusicHooks musicHooks;

// Frames the output is kept filled ahead of what it has taken (while the synthesizer's instruments
// still load, only kWaitingAheadFrames: what it renders then is silence that would delay the tune),
// and the size of its buffer.
inline constexpr uint32_t kAheadFrames = platform::kOutputRate / 2;
inline constexpr uint32_t kWaitingAheadFrames = 2048;
inline constexpr uint32_t kOutputFrames = platform::kOutputRate;

// Starts the synthesizer: 1 and the segment path with the synthesizer's port made the output (SetPort
// with the default port, 2 channels, rate code 22, 8 bits, no reverb; its result not looked at); 0 and
// the sequencer path when there is no synthesizer, it does not start, or the sound output is not ready.
// The sound slots must have been emptied before, so slot 0 is free.
int32_t Init();
// Stops the tune, releases the output port (and sound slot 0 with it) and closes the synthesizer.
void Release();

// Makes port `port` (kDefaultPort: the default) the output, in the segment path only: the software
// synthesizer's port takes sound slot 0 as its one-second output buffer, named kSynthSlotName, in the
// synthesizer's own format (so channels, rateCode and bits, the format for a port that cannot tell
// its own, are not needed); reverb nonzero turns the synthesizer's reverb on. 1, or 0 when nothing was
// made (the sequencer path, a port outside the table, no buffer or slot to be had).
int32_t SetPort(int32_t port, int32_t channels, int32_t rateCode, int32_t bits, int32_t reverb);

// Plays the MIDI file `file` (in the program folder) from its start, looping or once. musicPlaying and
// musicLoop are set whether or not the file could be played (a tune that did not start is ended by
// the next check of the segment path).
void PlayMidi(const char* file, int32_t loop);
// When music plays: the tune ends and its output falls silent at once; musicPlaying 0.
void Stop();
// The sequencer stopped at the end of its tune (sequencer path only): a looping tune starts again from
// its beginning, any other is stopped.
void OnMidiNotify();

// The segment path's test: the tune still plays.
bool SegmentPlaying();
// The sequencer's status: it has stopped (no tune, or its tune reached the end).
bool SequencerStopped();

// One pass of the main loop at clock `now`: the output filled, the sequencer's end posted once, and
// the segment path's end-of-tune check when it is due (a tune played once, no longer playing, is
// stopped; the next check a second on).
void Update(uint32_t now);

// The music state back to its start without touching the synthesizer or the output.
void ResetMusic();

// Gives the display set-up its music start (elDraw::deviceStarts.music) when that entry is empty.
void Connect();

}  // namespace elMusic
