// The engine's whole boundary to the machine: one set of services, chosen at start-up. Tests put fakes in
// place of any of them (tests/support/fakes.h).
#pragma once

#include <string>

namespace platform {

class Files;
class Clock;
class MessageBoxes;
class Libraries;
class Window;
class Input;
class AudioOutput;
class Text;
class CdDrive;
class MediaFiles;
class MidiSynth;

struct Services {
  Files* files = nullptr;           // game-data names, whole-file reads, atomic replace
  Clock* clock = nullptr;           // millisecond counter, sleep, calendar
  MessageBoxes* boxes = nullptr;    // warning and Yes/No boxes with the engine's caption
  Libraries* libraries = nullptr;   // shared libraries by absolute path
  Window* window = nullptr;         // the game window: desktop, showing frames, window-system events
  Input* input = nullptr;           // keyboard and game pads as buffered events
  AudioOutput* audio = nullptr;     // sound buffers, their mixing and end-of-play notices
  Text* text = nullptr;             // installed faces, fonts by face and height, their glyphs
  CdDrive* cd = nullptr;            // the audio-CD drive: its disc's contents and the play of its tracks
  MidiSynth* midi = nullptr;        // standard MIDI files played and rendered for the sound output
  MediaFiles* media = nullptr;      // media files opened for their audio, decoded to the output's PCM
};

// The set in use. Starts as the real implementations.
Services& services();

// Replaces the set in use; returns the previous one so a test can put it back.
Services setServices(const Services& s);

// The real implementations (each one lives as long as the program): SDL's, or the headless backend's
// when the environment asks for it (TOVEK_PLATFORM=headless, platform/headless_services.h).
Services realServices();

// Why the services the environment asks for cannot be used (an unknown platform, a headless setting
// or input script that cannot be read); empty when they are fine. The program reports it and ends.
const std::string& servicesProblem();

}  // namespace platform
