/*
 * Builds the headless settings from environment variables and wires the backend's parts from them.
 * The variables are taken one after another through the caller's lookup; an unset or empty one
 * leaves its default, and the first unusable one ends the reading with a message in problem. The
 * finished settings are then moved into the backend, where window and input share one script
 * player.
 */
#include "platform/headless_services.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <utility>

namespace platform {

namespace {

namespace fs = std::filesystem;

// The entire text must be digits: from_chars takes no blanks or plus sign, and "12x" fails because
// parsing stops before the end. 4294967296 fails as too large for 32 bits. out may have changed
// even when the result is false.
bool wholeNumber(std::string_view text, uint32_t& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

std::string absolute(const char* path) {
  std::error_code ignored;
  const fs::path p = fs::absolute(path, ignored);
  return p.empty() ? std::string(path) : p.string();
}

}  // namespace

std::optional<HeadlessSettings> readHeadlessSettings(const EnvironmentLookup& lookup, std::string& problem) {
  HeadlessSettings s;
  if (const char* frames = lookup("TOVEK_HEADLESS_FRAMES"); frames != nullptr && *frames != '\0') {
    std::string_view list(frames);
    while (true) {
      const size_t comma = list.find(',');
      uint32_t n = 0;
      if (!wholeNumber(list.substr(0, comma), n) || n == 0) {
        problem = std::string("TOVEK_HEADLESS_FRAMES: \"") + frames + "\" is not a list of frame numbers from 1 (10,60)";
        return std::nullopt;
      }
      s.window.writeFrames.push_back(n);
      // Leaving before remove_prefix matters: npos + 1 wraps to 0, which would remove nothing and
      // read the last number forever.
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
  }
  if (const char* out = lookup("TOVEK_HEADLESS_OUT"); out != nullptr && *out != '\0')
    s.window.outputPattern = absolute(out);
  else
    s.window.outputPattern = absolute(s.window.outputPattern.c_str());
  if (const char* quit = lookup("TOVEK_HEADLESS_QUIT_AFTER"); quit != nullptr && *quit != '\0') {
    if (!wholeNumber(quit, s.window.closeAfter)) {
      problem = std::string("TOVEK_HEADLESS_QUIT_AFTER: \"") + quit + "\" is not a number of frames";
      return std::nullopt;
    }
  }
  if (const char* fd = lookup("TOVEK_HEADLESS_PRESENT_FD"); fd != nullptr && *fd != '\0') {
    uint32_t n = 0;
    // The upper bound keeps the cast below from going negative, which the window takes as no
    // descriptor.
    if (!wholeNumber(fd, n) || n > INT32_MAX) {
      problem = std::string("TOVEK_HEADLESS_PRESENT_FD: \"") + fd + "\" is not a file descriptor";
      return std::nullopt;
    }
    s.window.presentFd = static_cast<int>(n);
  }
  if (const char* input = lookup("TOVEK_HEADLESS_INPUT"); input != nullptr && *input != '\0') {
    std::ifstream in(input, std::ios::binary);
    if (!in) {
      problem = std::string("TOVEK_HEADLESS_INPUT: cannot read ") + input;
      return std::nullopt;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    std::optional<std::vector<ScriptAction>> script = parseInputScript(text, error);
    if (!script) {
      problem = std::string("TOVEK_HEADLESS_INPUT: ") + input + ", " + error;
      return std::nullopt;
    }
    s.script = std::move(*script);
  }
  return s;
}

// player is declared before window and input, so it exists when they take their references and is
// destroyed after them.
HeadlessBackend::HeadlessBackend(HeadlessSettings settings, Clock& clock)
    : player(std::move(settings.script)),
      window(std::move(settings.window), player),
      input(player, clock),
      audio(clock) {}

}  // namespace platform
