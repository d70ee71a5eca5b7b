// Files named by game data. Names in data are Shift-JIS (code page 932) with backslashes, written for a
// case-insensitive file system; here they are decoded, their separators mapped, and matched per component.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Files {
 public:
  virtual ~Files() = default;

  // The folder that relative names are taken from: the game folder.
  virtual void setBase(const std::string& hostFolder) = 0;
  virtual const std::string& base() const = 0;

  // The host path of the existing file that a game-data name means: CP932 decoded to UTF-8, then '\' to
  // '/' (after decoding, since 0x5C is also a trail byte), "." and "name\.." folded away without looking
  // at the disk, then the exact name, then a case-insensitive match per path component (ASCII letters
  // only; when several entries differ only in case, the first in byte order). Absolute names are matched
  // from the root, relative ones from base(); reading may go above base() through "..". nullopt when no
  // file (anything but a folder) matches. Names are always CP932 bytes: convert UTF-8 literals first.
  virtual std::optional<std::string> resolve(std::string_view dataName) = 0;

  // The whole file, or nullopt when it cannot be found or read.
  virtual std::optional<std::vector<uint8_t>> readAll(std::string_view dataName) = 0;

  // Replaces (or creates) the file atomically: a temporary file in the same folder, written, flushed to
  // disk, closed with its result checked, then renamed over the old one. On any failure the old file is
  // left exactly as it was and the result is false. A name that is absolute or leaves the game folder
  // through ".." is refused (false). Folders on the way must exist (matched as resolve() does); an
  // existing file in another case is the one replaced, otherwise the last component is used as given.
  virtual bool replace(std::string_view dataName, std::span<const uint8_t> bytes) = 0;
};

}  // namespace platform
