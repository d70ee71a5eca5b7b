// The orderly shut-down and the restart into another display mode. Both release routines run at most
// once, whoever asks first: Esc, Alt+F4, the close box, a script's quit request, a failure, the restart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace App {


// The devices, released in this order; null entries were never created.
struct DeviceReleases {
  void (*fadeFlat)(int32_t flat) = nullptr;  // the quad of the 3D screen fade, with the engine's data
  void (*music)() = nullptr;                 // the music devices
  void (*device3D)() = nullptr;              // the 3D device
  void (*input)() = nullptr;                 // the input devices
  void (*fonts)() = nullptr;                 // the fonts
  void (*sound)() = nullptr;                 // the sound buffers and the sound output
};
inline DeviceReleases deviceReleases;

// Writes the running state to "tketemp.bin" for a restart; the writer the save layer installs (1 =
// written). Without it nothing can be written and no restart happens.
inline int32_t (*writeStateFile)(const char* name) = nullptr;

// Writes "tketemp.bin" once, unless the engine is busy (start-up or a scene load, also one that is only
// pending) or already released.
void WriteTempFile();

// Restarts in window mode `mode` with colour code `color`: 1 when the restart went ahead, 0 when the
// state file could not be written (the request stays standing and is tried again next frame).
int32_t Restart(int32_t mode, int32_t color);

// The argument vector the restarted program starts with: the program path, "-reload", "-wm" and the
// mode, then "-color", "-ws", "-nostop", "-vs" and "-va" as this run and the request call for.
std::vector<std::string> RestartArguments(int32_t mode, int32_t color);

// The argument vector of a restart under way, empty otherwise. The program is started again only once
// this one has shut down and left its message loop (the entry point execs it then).
inline std::vector<std::string> restartArguments;

// Releases the engine's own data: the scene, the scene file, the engine's sprites, the tune library.
void ReleaseEngine();

// The orderly shut-down: the engine's data, then every device, then the window is asked to close.
int32_t Shutdown();

// Forgets a restart under way (its argument vector). The once-flags are in the run state.
void ResetShutdown();

}  // namespace App
