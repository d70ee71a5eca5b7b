// Files on a POSIX file system: the real form of platform::Files.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/files.h"

namespace platform {

// The system calls that an atomic replace goes through. The defaults call the system; a test passes its
// own to make any step fail part-way and check that the old file survives.
class FileIo {
 public:
  virtual ~FileIo() = default;
  virtual int open(const char* path, int flags, mode_t mode);
  virtual ssize_t write(int fd, const void* data, size_t size);
  virtual int fsync(int fd);
  virtual int close(int fd);
  virtual int rename(const char* from, const char* to);
  virtual int unlink(const char* path);

  static FileIo& system();
};

class PosixFiles final : public Files {
 public:
  // io must outlive this object; nullptr means the system's calls.
  explicit PosixFiles(FileIo* io = nullptr);

  void setBase(const std::string& hostFolder) override;
  const std::string& base() const override;
  std::optional<std::string> resolve(std::string_view dataName) override;
  std::optional<std::vector<uint8_t>> readAll(std::string_view dataName) override;
  bool replace(std::string_view dataName, std::span<const uint8_t> bytes) override;

 private:
  FileIo& io_;
  std::string base_ = ".";
  unsigned tempCounter_ = 0;
};

}  // namespace platform
