/*
 * Builds the set of platform services the program runs on, as one struct of pointers. The
 * TOVEK_PLATFORM environment variable picks the headless backend or SDL, while the files, clock,
 * libraries and MIDI objects serve both. A bad setting does not stop the setup: its text goes into
 * one shared string, which servicesProblem() returns after calling services().
 */
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/cd_drive.h"
#include "platform/dl_libraries.h"
#include "platform/ffmpeg_media.h"
#include "platform/fluid_midi.h"
#include "platform/freetype_text.h"
#include "platform/headless_services.h"
#include "platform/input.h"
#include "platform/machine_clock.h"
#include "platform/posix_files.h"
#include "platform/sdl_audio.h"
#include "platform/sdl_message_boxes.h"
#include "platform/services.h"
#include "platform/window.h"

namespace platform {

namespace {

std::string& problem() {
  static std::string text;
  return text;
}

// Settings are read on the first call only; later calls return the same backend and ignore the
// clock passed.
HeadlessBackend& headless(Clock& clock) {
  static std::unique_ptr<HeadlessBackend> backend = [&] {
    std::optional<HeadlessSettings> settings = readHeadlessSettings(std::getenv, problem());
    // A setting that cannot be used still gives a working set; the program reports the problem and ends.
    return std::make_unique<HeadlessBackend>(settings ? std::move(*settings) : HeadlessSettings{}, clock);
  }();
  return *backend;
}

}  // namespace

Services realServices() {
  static PosixFiles files;
  // Constructed before the audio and headless objects that are given it, so it is destroyed after
  // them.
  static MachineClock clock;
  static DlLibraries libraries;
  static FluidMidi midi;
  const char* chosen = std::getenv("TOVEK_PLATFORM");
  const std::string_view name = chosen != nullptr ? chosen : "";
  if (name == "headless") {
    HeadlessBackend& h = headless(clock);
    return Services{&files, &clock, &h.boxes, &libraries, &h.window, &h.input, &h.audio, &freetypeText(),
                    &absentCdDrive(), &midi, &ffmpegMedia()};
  }
  // An unknown name is recorded and then falls through to SDL; unset or empty means SDL with no
  // report.
  if (!name.empty() && name != "sdl") problem() = "TOVEK_PLATFORM: \"" + std::string(name) + "\" is not a platform (sdl or headless)";
  static SdlMessageBoxes boxes;
  static SdlAudio audio(clock);
  return Services{&files, &clock, &boxes, &libraries, &sdlWindow(), &sdlInput(), &audio, &freetypeText(),
                  &absentCdDrive(), &midi, &ffmpegMedia()};
}

const std::string& servicesProblem() {
  services();
  return problem();
}

}  // namespace platform
