/*
 * Binds an optional shared library's C functions at run time and plays tunes through them.
 * LoadLibrary fills the table pxtone and sets pxtoneModule only once every name is bound, so
 * Available(), which tests that pointer, is the gate the playing functions pass before they call
 * through the table. loadedLibrary keeps the opened handle apart from that, so ReleaseLibrary can
 * also close a library that was turned down. Ready comes after LoadLibrary and before the first
 * Play.
 */
#include "media/music/tune_library.h"

#include <string>

#include "core/dispatch.h"
#include "core/scene_loader.h"
#include "platform/encoding.h"
#include "platform/executable.h"
#include "platform/files.h"
#include "platform/libraries.h"
#include "platform/message_boxes.h"
#include "platform/services.h"

namespace Tune {

namespace {

void* loadedLibrary = nullptr;  // open, whether usable or not (closed at the engine's release)
// Only Reset clears these two; releasing and loading the library again does not bring the messages
// back.
bool loopFailShown = false;
bool onceFailShown = false;

template <typename Fn>
bool bind(void* library, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(platform::services().libraries->symbol(library, name));
  return fn != nullptr;
}

// A message followed by the library's last error, as one 512-byte Shift-JIS text would hold it.
std::string withLastError(std::string_view message) {
  // Converted first, so that the message and the library's raw error bytes share one encoding
  // before the cut.
  std::string text = platform::utf8ToCp932(message);
  const char* error = pxtone.pxtone_GetLastError ? pxtone.pxtone_GetLastError() : nullptr;
  if (error) text += error;
  constexpr size_t kMax = 511;
  if (text.size() > kMax) {
    // Never cut a two-byte character in half.
    size_t cut = 0;
    // Walks from the start because a lone byte does not tell whether it is a lead or a trail byte.
    // With cut at 510, a two-byte character would need 512 and is dropped whole; a single byte
    // still fits.
    while (cut < kMax) {
      const size_t step = platform::isSjisLeadByte(static_cast<uint8_t>(text[cut])) ? 2 : 1;
      if (cut + step > kMax) break;
      cut += step;
    }
    text.resize(cut);
  }
  return platform::cp932ToUtf8(text);
}

}  // namespace

void LoadLibrary(std::string_view fileName) {
  pxtoneModule = nullptr;
  pxtone = EntryPoints{};
  const std::string folder = platform::executableDirectory();
  // An empty folder would leave a bare file name, which a library loader may look for along its
  // search path.
  if (folder.empty()) return;
  void* library = platform::services().libraries->open(folder + std::string(fileName));
  if (!library) return;
  loadedLibrary = library;

  // Bound into a local table, so a library that lacks a name leaves pxtone empty.
  EntryPoints e;
  const bool complete = bind(library, "pxtone_Ready", e.pxtone_Ready) &&
                        bind(library, "pxtone_Reset", e.pxtone_Reset) &&
                        bind(library, "pxtone_Release", e.pxtone_Release) &&
                        bind(library, "pxtone_Tune_Load", e.pxtone_Tune_Load) &&
                        bind(library, "pxtone_Tune_Release", e.pxtone_Tune_Release) &&
                        bind(library, "pxtone_Tune_Start", e.pxtone_Tune_Start) &&
                        bind(library, "pxtone_Tune_Fadeout", e.pxtone_Tune_Fadeout) &&
                        bind(library, "pxtone_Tune_SetVolume", e.pxtone_Tune_SetVolume) &&
                        bind(library, "pxtone_Tune_Stop", e.pxtone_Tune_Stop) &&
                        bind(library, "pxtone_Tune_IsStreaming", e.pxtone_Tune_IsStreaming) &&
                        bind(library, "pxtone_Tune_SetLoop", e.pxtone_Tune_SetLoop) &&
                        bind(library, "pxtone_GetLastError", e.pxtone_GetLastError);
  if (!complete) {
    platform::services().boxes->warning(kBadLibraryMessage);
    return;
  }
  pxtone = e;
  pxtoneModule = library;
}

bool Available() { return pxtoneModule != nullptr; }

void Ready(void* window) {
  if (!Available()) return;
  if (pxtone.pxtone_Ready(window, 2, 22050, 16, 0.1f, 1, nullptr) == 0)
    platform::services().boxes->warning(withLastError(kReadyFailedMessage));
}

void Play(std::string_view dataName, bool loop) {
  if (!Available()) return;
  // The request is dropped, not queued: to change tunes the caller stops the first one before.
  if (pxtone.pxtone_Tune_IsStreaming()) return;
  pxtone.pxtone_Tune_Release();
  // The library opens the file itself: give it the host path the name stands for in the game folder.
  std::string name(dataName);
  if (platform::services().files) {
    // A name that does not resolve is passed on unchanged, and the library's load decides.
    if (auto host = platform::services().files->resolve(dataName)) name = *host;
  }
  if (pxtone.pxtone_Tune_Load(nullptr, nullptr, name.c_str())) {
    pxtone.pxtone_Tune_SetLoop(loop ? 1 : 0);
    pxtone.pxtone_Tune_Start(0, 0);
    return;
  }
  bool& shown = loop ? loopFailShown : onceFailShown;
  if (shown) return;
  shown = true;
  platform::services().boxes->warning(withLastError(kPlayFailedMessage));
}

void Seek(int32_t position) {
  if (Available()) pxtone.pxtone_Tune_Start(position, 0);
}

int32_t Stop() { return Available() ? pxtone.pxtone_Tune_Stop() : 0; }

void SetVolume(double volume) {
  if (Available()) pxtone.pxtone_Tune_SetVolume(volume);
}

bool IsStreaming() { return Available() && pxtone.pxtone_Tune_IsStreaming() != 0; }

void ReleaseTune() {
  if (!Available()) return;
  pxtone.pxtone_Tune_Stop();
  pxtone.pxtone_Tune_Release();
}

// The library's code must still be loaded for its own shutdown, so closing comes last; the table
// is then emptied because its pointers lead into unloaded code.
void ReleaseLibrary() {
  if (Available()) {
    pxtone.pxtone_Tune_Stop();
    pxtone.pxtone_Tune_Release();
    pxtone.pxtone_Release();
  }
  if (loadedLibrary) platform::services().libraries->close(loadedLibrary);
  loadedLibrary = nullptr;
  pxtoneModule = nullptr;
  pxtone = EntryPoints{};
}

void Connect() { Dispatch::SetIfEmpty(Scene::loaders.releaseTune, ReleaseTune); }

void Reset() {
  loadedLibrary = nullptr;
  pxtoneModule = nullptr;
  pxtone = EntryPoints{};
  loopFailShown = onceFailShown = false;
}

}  // namespace Tune
