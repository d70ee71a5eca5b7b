#include "app/switches.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/run_state.h"
#include "core/globals.h"
#include "core/scene_file.h"

namespace App {

namespace {

void copyCut(char (&dst)[kCommandLineSize], std::string_view src) {
  const size_t n = std::min(src.size(), kCommandLineSize - 1);
  std::memcpy(dst, src.data(), n);
  std::memset(dst + n, 0, kCommandLineSize - n);
}

std::string_view arguments() { return std::string_view(commandLine, std::strlen(commandLine)); }

}  // namespace

GameFolder TakeGameFolder(std::vector<std::string>& args) {
  GameFolder result;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--game") continue;
    if (i + 1 >= args.size()) {
      result.missing = true;
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
      return result;
    }
    result.folder = args[i + 1];
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    return result;
  }
  return result;
}

void ResetSwitches() { switches = Switches{}; }

void SetCommandLine(std::string_view program, const std::vector<std::string>& args) {
  copyCut(programPath, program);
  std::string joined;
  for (const std::string& a : args) {
    if (!joined.empty()) joined.push_back(' ');
    joined += a;
  }
  copyCut(commandLine, joined);
}

bool HasSwitch(std::string_view text) { return arguments().find(text) != std::string_view::npos; }

int32_t VolumeSwitchValue(std::string_view text) {
  // Read as atoi reads, by the same reader as the scene file's numbers; then kept to a percentage.
  return std::clamp(Scene::LeadingNumber(text), 0, 100);
}

int32_t VolumePercent(float volume) {
  if (!(volume > 0.0f)) return 0;
  const double percent = std::floor(static_cast<double>(volume) * 100.0 + 1e-4);
  return static_cast<int32_t>(std::min(percent, 100.0));
}

int32_t ApplyColorSwitch(int32_t use32BitColor, int32_t colorSwitch) {
  if (colorSwitch == 1) return 0;
  if (colorSwitch == 2) return 1;
  return use32BitColor;
}

namespace {

// The volume of "-vs"/"-va": the number 4 characters after the '-'; a switch at the very end reads
// nothing and gives 0.
void readVolume(std::string_view name, int32_t& percent, float& volume) {
  const std::string_view args = arguments();
  const size_t at = args.find(name);
  if (at == std::string_view::npos) return;
  percent = at + 4 <= args.size() ? VolumeSwitchValue(args.substr(at + 4)) : 0;
  volume = static_cast<float>(percent) / 100.0f;
}

}  // namespace

void EvaluateSwitches() {
  using namespace Engine;
  // The values only switches give start from their defaults here; the engine's globals start from theirs.
  windowFlags &= ~kWindowFlagNoStop;
  colorSwitch = 0;
  soundVolumePercent = musicVolumePercent = 90;
  if (HasSwitch("-reload")) sReload = 1;
  if (HasSwitch("-novsync")) noVsyncSwitch = 1;
  if (HasSwitch("-sleep0")) sSleepW = 0;
  if (HasSwitch("-nosleep")) sSleepW = -1;
  if (HasSwitch("-nostop")) windowFlags |= kWindowFlagNoStop;
  if (HasSwitch("-wm")) {
    static constexpr std::string_view modes[] = {"-wm full", "-wm window", "-wm w2", "-wm w3",
                                                 "-wm w4",   "-wm wh",     "-wm wq"};
    for (int32_t m = 0; m < 7; ++m) {
      if (HasSwitch(modes[m])) {
        windowMode = m + 1;
        break;
      }
    }
  }
  if (HasSwitch("-color")) {
    if (HasSwitch("-color 16")) colorSwitch = 1;
    if (HasSwitch("-color 32")) colorSwitch = 2;
  }
  if (HasSwitch("-ws")) {
    if (HasSwitch("-ws vsync")) {
      if (!noVsyncSwitch) sRfMode = 1;
      vsyncChosen = 1;
    }
    if (HasSwitch("-ws novsync")) {
      if (!noVsyncSwitch) sRfMode = 0;
      vsyncChosen = 1;
    }
  }
  readVolume("-vs", soundVolumePercent, soundVolume);
  readVolume("-va", musicVolumePercent, musicVolume);
  // Read by the first start-up frame: 3D drawing stays off even with a device.
  no3DSwitch = HasSwitch("-no3d") ? 1 : 0;
}

}  // namespace App
