// tovek: plays a game described by data files. tovek [--game DIR] [switches]
//
// DIR (by default the current folder) is the game folder: the program changes into it, and it is both
// the folder media files are found in and the current folder of the scene file, event data and saves.
//
// For tests, TOVEK_DUMP_FRAME=N with TOVEK_DUMP_FILE=PATH writes the back buffer of the N-th presented
// game frame (from 1) to PATH as a binary PPM picture.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/frame_loop.h"
#include "app/program.h"
#include "app/shutdown.h"
#include "app/switches.h"
#include "core/runtime.h"
#include "media/draw/display.h"
#include "platform/executable.h"
#include "platform/files.h"
#include "platform/services.h"
#include "platform/surface.h"

#if defined(__SANITIZE_ADDRESS__)
// The desktop session's message bus library keeps a buffer for the life of the process; the leak
// checker of the sanitizer build is told so instead of failing every run under a display.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

namespace {

int32_t dumpFrame = 0;
const char* dumpFile = nullptr;

void DumpBackBuffer() {
  if (App::framesPresented != dumpFrame || dumpFile == nullptr) return;
  platform::Surface* back = elDraw::drawTarget;
  if (back == nullptr) return;
  platform::SurfaceLock lock;
  if (back->lock(lock) != platform::SurfaceResult::ok) return;
  std::FILE* f = std::fopen(dumpFile, "wb");
  if (f != nullptr) {
    std::fprintf(f, "P6\n%d %d\n255\n", lock.width, lock.height);
    std::vector<uint8_t> row(static_cast<size_t>(lock.width) * 3);
    for (int32_t y = 0; y < lock.height; ++y) {
      const uint8_t* src = lock.bits + static_cast<ptrdiff_t>(y) * lock.pitch;
      for (int32_t x = 0; x < lock.width; ++x) {
        uint32_t raw = 0;
        if (lock.format->bytesPerPixel == 4) {
          std::memcpy(&raw, src + x * 4, 4);
        } else {
          uint16_t v;
          std::memcpy(&v, src + x * 2, 2);
          raw = v;
        }
        const uint32_t c = platform::pixelToColor(*lock.format, raw);
        row[x * 3 + 0] = static_cast<uint8_t>(c & 0xFF);
        row[x * 3 + 1] = static_cast<uint8_t>((c >> 8) & 0xFF);
        row[x * 3 + 2] = static_cast<uint8_t>((c >> 16) & 0xFF);
      }
      std::fwrite(row.data(), 1, row.size(), f);
    }
    std::fclose(f);
  }
  back->unlock();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const App::GameFolder game = App::TakeGameFolder(args);
  if (game.missing) {
    std::fprintf(stderr, "tovek: --game needs a folder: tovek [--game DIR] [switches]\n");
    return 2;
  }
  if (game.folder) {
    if (chdir(game.folder->c_str()) != 0) {
      std::fprintf(stderr, "tovek: cannot enter the game folder %s: %s\n", game.folder->c_str(),
                   std::strerror(errno));
      return 2;
    }
  }
  char cwd[4096];
  const std::string folder = getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string(".");
  Engine::SetProgramDir(folder);
  if (platform::Files* files = platform::services().files) files->setBase(folder);

  if (const char* n = std::getenv("TOVEK_DUMP_FRAME")) {
    dumpFrame = std::atoi(n);
    dumpFile = std::getenv("TOVEK_DUMP_FILE");
    if (dumpFrame > 0 && dumpFile != nullptr) App::frameHooks.afterPresent = DumpBackBuffer;
  }

  const int rc = App::WinMain(argc > 0 ? argv[0] : "tovek", args);
  // A restart shut this run down; the new one starts in the same game folder.
  if (!App::restartArguments.empty()) platform::execExecutable(App::restartArguments);
  return rc;
}
