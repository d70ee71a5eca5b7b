#include "platform/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/encoding.h"

namespace platform {

int FileIo::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t FileIo::write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int FileIo::fsync(int fd) { return ::fsync(fd); }
int FileIo::close(int fd) { return ::close(fd); }
int FileIo::rename(const char* from, const char* to) { return ::rename(from, to); }
int FileIo::unlink(const char* path) { return ::unlink(path); }

FileIo& FileIo::system() {
  static FileIo io;
  return io;
}

namespace {

// A game-data name taken apart: decoded, separators mapped, "." dropped and ".." folded into the
// component before it, as the games' own file system did it without looking at the disk.
struct DataPath {
  bool absolute = false;
  int up = 0;  // ".." left over at the front: the name leaves its starting folder
  std::vector<std::string> parts;
};

DataPath parse(std::string_view dataName) {
  std::string name = cp932ToUtf8(dataName);
  std::replace(name.begin(), name.end(), '\\', '/');
  DataPath p;
  p.absolute = !name.empty() && name[0] == '/';
  size_t at = 0;
  while (at <= name.size()) {
    size_t end = name.find('/', at);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!p.parts.empty()) {
        p.parts.pop_back();
      } else if (!p.absolute) {
        ++p.up;
      }
      continue;
    }
    p.parts.push_back(std::move(part));
  }
  return p;
}

std::string join(const std::string& dir, const std::string& part) {
  if (dir.empty() || dir.back() == '/') return dir + part;
  return dir + '/' + part;
}

enum class Want { Folder, File };

bool is(const std::string& path, Want want) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  return want == Want::Folder ? S_ISDIR(st.st_mode) : !S_ISDIR(st.st_mode);
}

// The games were written for a file system that ignores the case of ASCII letters.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// The entry of dir that part names: the exact name first, else the first (in byte order, so the
// answer does not depend on the order the folder lists them) that differs only in case.
std::optional<std::string> match(const std::string& dir, const std::string& part, Want want) {
  if (is(join(dir, part), want)) return part;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* e = ::readdir(d)) {
    std::string_view name = e->d_name;
    if (!sameIgnoringCase(name, part)) continue;
    if (best && *best <= name) continue;
    if (is(join(dir, std::string(name)), want)) best = std::string(name);
  }
  ::closedir(d);
  return best;
}

std::string startFolder(const DataPath& p, const std::string& base) {
  if (p.absolute) return "/";
  std::string dir = base;
  for (int i = 0; i < p.up; ++i) dir = join(dir, "..");
  return dir;
}

}  // namespace

PosixFiles::PosixFiles(FileIo* io) : io_(io ? *io : FileIo::system()) {}

void PosixFiles::setBase(const std::string& hostFolder) {
  base_ = hostFolder.empty() ? "." : hostFolder;
  while (base_.size() > 1 && base_.back() == '/') base_.pop_back();
}

const std::string& PosixFiles::base() const { return base_; }

std::optional<std::string> PosixFiles::resolve(std::string_view dataName) {
  DataPath p = parse(dataName);
  if (p.parts.empty()) return std::nullopt;
  std::string dir = startFolder(p, base_);

  std::string exact = dir;
  for (const std::string& part : p.parts) exact = join(exact, part);
  if (is(exact, Want::File)) return exact;

  for (size_t i = 0; i < p.parts.size(); ++i) {
    auto found = match(dir, p.parts[i], i + 1 < p.parts.size() ? Want::Folder : Want::File);
    if (!found) return std::nullopt;
    dir = join(dir, *found);
  }
  return dir;
}

std::optional<std::vector<uint8_t>> PosixFiles::readAll(std::string_view dataName) {
  auto path = resolve(dataName);
  if (!path) return std::nullopt;
  int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  struct stat st;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
  // Read to the end rather than trusting the size: the file may change under us.
  uint8_t chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  return bytes;
}

bool PosixFiles::replace(std::string_view dataName, std::span<const uint8_t> bytes) {
  // What the engine writes stays inside the game folder, whatever the data asks for.
  DataPath p = parse(dataName);
  if (p.absolute || p.up > 0 || p.parts.empty()) return false;

  std::string dir = base_;
  for (size_t i = 0; i + 1 < p.parts.size(); ++i) {
    auto found = match(dir, p.parts[i], Want::Folder);
    if (!found) return false;
    dir = join(dir, *found);
  }
  // An existing file in another case is the one the game means; otherwise the name as given.
  std::string target = join(dir, match(dir, p.parts.back(), Want::File).value_or(p.parts.back()));

  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = join(dir, ".tovek-" + std::to_string(::getpid()) + "-" + std::to_string(tempCounter_++) + ".tmp");
    fd = io_.open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;

  auto fail = [&](bool closeIt) {
    if (closeIt) io_.close(fd);
    io_.unlink(temp.c_str());
    return false;
  };

  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = io_.write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(true);
    done += static_cast<size_t>(n);
  }
  if (io_.fsync(fd) != 0) return fail(true);
  // A failed close may mean the data never reached the disk; the descriptor is gone either way.
  if (io_.close(fd) != 0) return fail(false);
  if (io_.rename(temp.c_str(), target.c_str()) != 0) return fail(false);
  return true;
}

}  // namespace platform
