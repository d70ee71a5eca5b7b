/*
 * Both kinds of box hand their strings to one shared writer and return without waiting for input.
 */
#include "platform/stderr_message_boxes.h"

#include <cstdio>
#include <string>

namespace platform {

namespace {

// A single fwrite of the finished line keeps other threads' stdio output from splitting it.
void toStandardError(std::string_view caption, std::string_view text, std::string_view note) {
  std::string line;
  line.append(caption).append(": ").append(text).append(note).push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

void StderrMessageBoxes::warning(std::string_view text, std::string_view caption) {
  toStandardError(caption, text, "");
}

bool StderrMessageBoxes::askYesNo(std::string_view text, std::string_view caption) {
  toStandardError(caption, text, " (no display to ask on: answered No)");
  return false;
}

}  // namespace platform
