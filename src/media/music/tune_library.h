// The outside tune library: tunes (".ptcop", ".pttune") are played by a library of its own, loaded at
// start-up and bound by name. It is optional: without it tunes are silently unavailable, and a library
// that lacks an entry point is not used at all. While it is unavailable no entry point is ever called.
//
// On this platform the library is the file kTuneLibraryFile in the runtime's own folder (the folder of
// the running executable, never the game folder and never a search path, so game data cannot plant a
// library of its own). Its ABI is C: the twelve functions below, by these names, with these types.
// Texts it returns (the last error) are Shift-JIS (code page 932), as the engine's other texts are.
#pragma once

#include <cstdint>
#include <string_view>

namespace Tune {

inline constexpr std::string_view kTuneLibraryFile = "libpxtone.so";

inline constexpr std::string_view kBadLibraryMessage = "pxtone.dllを正常に読み込めませんでした。";
inline constexpr std::string_view kReadyFailedMessage = "TKE: pxtoneの初期化に失敗しました。: pxtone: ";
inline constexpr std::string_view kPlayFailedMessage = "audio【再生】関数: pxtone: ";

// The entry points. Returns of int are nonzero for success.
extern "C" {
using ReadyFn = int (*)(void* window, int channels, int samplesPerSecond, int bitsPerSample, float bufferSeconds,
                        int directSound, void* callback);
using ResetFn = int (*)(void* window, int channels, int samplesPerSecond, int bitsPerSample, float bufferSeconds,
                        int directSound, void* callback);
using ReleaseFn = int (*)();
using TuneLoadFn = int (*)(void* module, const char* type, const char* fileName);
using TuneReleaseFn = int (*)();
using TuneStartFn = int (*)(int startPosition, int fadeMilliseconds);
using TuneFadeoutFn = int (*)(int milliseconds);
using TuneSetVolumeFn = void (*)(double volume);
using TuneStopFn = int (*)();
using TuneIsStreamingFn = int (*)();
using TuneSetLoopFn = void (*)(int loop);
using GetLastErrorFn = const char* (*)();
}

struct EntryPoints {
  ReadyFn pxtone_Ready = nullptr;
  ResetFn pxtone_Reset = nullptr;
  ReleaseFn pxtone_Release = nullptr;
  TuneLoadFn pxtone_Tune_Load = nullptr;
  TuneReleaseFn pxtone_Tune_Release = nullptr;
  TuneStartFn pxtone_Tune_Start = nullptr;
  TuneFadeoutFn pxtone_Tune_Fadeout = nullptr;
  TuneSetVolumeFn pxtone_Tune_SetVolume = nullptr;
  TuneStopFn pxtone_Tune_Stop = nullptr;
  TuneIsStreamingFn pxtone_Tune_IsStreaming = nullptr;
  TuneSetLoopFn pxtone_Tune_SetLoop = nullptr;
  GetLastErrorFn pxtone_GetLastError = nullptr;
};

// The library when it is usable (all twelve entry points bound), else null.
inline void* pxtoneModule = nullptr;
inline EntryPoints pxtone;

// Loads the library from the runtime's own folder and binds the twelve entry points by name, in their
// order above. A missing library leaves tunes off without a word; a missing entry point shows
// kBadLibraryMessage (the library stays loaded and unused). fileName is for tests.
void LoadLibrary(std::string_view fileName = kTuneLibraryFile);

bool Available();

// Readies the library for playing (engine start-up): two channels, 22050 samples a second, 16 bits, a
// buffer of 0.1 s. A refusal shows kReadyFailedMessage with the library's error text; the library stays
// loaded.
void Ready(void* window);

// Plays the tune of a scene's audio entry from its start, looping or once, unless a tune is playing.
// The name is as in the scene file; a load failure shows kPlayFailedMessage with the library's error
// text, once per play mode for the whole run.
void Play(std::string_view dataName, bool loop);
// Plays from a position (the library's unit).
void Seek(int32_t position);
// Stops (also pauses); the library's result.
int32_t Stop();
// Volume 0..1 (the caller has divided and capped).
void SetVolume(double volume);
bool IsStreaming();

// The scene's release: the tune stops and is freed.
void ReleaseTune();
// The engine's release: the tune, then the library shut down and unloaded.
void ReleaseLibrary();

// Forgets the library and the once-shown messages without calling the library or closing it.
void Reset();

// Gives the scene release its tune release (Scene::loaders.releaseTune) when that entry is empty.
void Connect();

}  // namespace Tune
