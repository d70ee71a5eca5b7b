// The command line: the game folder, the switches the engine searches for, and the program path a restart
// starts again. Every switch is found by a plain substring search over the arguments, as games and their
// launch shortcuts were written against; the value switches take exactly one blank before the value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace App {

inline constexpr size_t kCommandLineSize = 256;  // both buffers hold at most 255 characters and a 0

// Bits of windowFlags.
inline constexpr int32_t kWindowFlagNoStop = 1 << 1;  // "-nostop": frames also run in the background

struct Switches {
  // The arguments after the program name, joined by single blanks and cut to 255 bytes.
  char commandLine[kCommandLineSize] = {};
  // The program as the process was started (its first argument), cut to 255 bytes.
  char programPath[kCommandLineSize] = {};

  int32_t windowFlags = 0;
  int32_t colorSwitch = 0;          // 0 none, 1 "-color 16", 2 "-color 32"
  int32_t soundVolumePercent = 90;  // "-vs" as given (0..100), for the restart's command line
  int32_t musicVolumePercent = 90;  // "-va" likewise
};

// The values go by their own names, as the engine globals do (core/globals.h).
inline Switches switches;
inline char (&commandLine)[kCommandLineSize] = switches.commandLine;
inline char (&programPath)[kCommandLineSize] = switches.programPath;
inline int32_t& windowFlags = switches.windowFlags;
inline int32_t& colorSwitch = switches.colorSwitch;
inline int32_t& soundVolumePercent = switches.soundVolumePercent;
inline int32_t& musicVolumePercent = switches.musicVolumePercent;

// The values above back to their start values: no command line, no switch.
void ResetSwitches();

// Takes "--game DIR" out of the arguments (the first one only; the folder is the word after it).
struct GameFolder {
  std::optional<std::string> folder;  // the folder, when "--game" was given with one
  bool missing = false;               // "--game" was the last word: no folder follows
};
GameFolder TakeGameFolder(std::vector<std::string>& args);

// Fills programPath from the program name and commandLine from the arguments after it.
void SetCommandLine(std::string_view program, const std::vector<std::string>& args);

// Whether the text occurs anywhere in the arguments.
bool HasSwitch(std::string_view text);

// Reads every switch into the start-up globals (sReload, noVsyncSwitch, sSleepW, windowFlags,
// windowMode, colorSwitch, sRfMode, vsyncChosen, the two volumes and no3DSwitch), in this order:
// "-reload", "-novsync", "-sleep0", "-nosleep", "-nostop", "-wm ...", "-color ...", "-ws ...", "-vs N",
// "-va N", "-no3d". Volumes without their switch keep 90 percent.
void EvaluateSwitches();

// The "-vs"/"-va" number: the decimal number that starts 4 characters after the '-' of the switch (leading
// blanks and a sign allowed, as atoi reads), clamped to 0..100; 0 when nothing numeric stands there.
int32_t VolumeSwitchValue(std::string_view text);

// A volume fraction as the whole percent the restart passes on: truncated, but without the float error
// that would turn a given "-vs 29" (0.29f x 100 = 28.99...) into 28.
int32_t VolumePercent(float volume);

// "-color": 1 clears, 2 sets the 32-bit flag; 0 leaves the settings' value.
int32_t ApplyColorSwitch(int32_t use32BitColor, int32_t colorSwitch);

}  // namespace App
