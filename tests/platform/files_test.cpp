/*
 * Runs PosixFiles against real files in a temporary folder that FakeFiles provides, and looks at
 * the disk afterwards. The first group resolves names as the game writes them, in CP932 with
 * either slash and in any letter case, to the spelling found on the disk. The second shows which
 * names a replace refuses. The last puts a failing FileIo under PosixFiles to show that a replace
 * either puts the whole new content in place or leaves the old file alone, with no temporary file
 * behind in both cases.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "platform/posix_files.h"
#include "support/fakes.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Views the text's own bytes without a copy, so the result is good only while that text lives; the
// literals passed here last for the whole program.
std::span<const uint8_t> bytesOf(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Every name under the folder, relative to it, so a test sees stray temporary files too.
std::set<std::string> listing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(folder)) names.insert(fs::relative(e.path(), folder).string());
  return names;
}

// A small tree with mixed letter cases and Japanese names, built anew for each test. It needs a
// file system that tells cases apart: on one that does not, twin/A.txt and twin/a.txt would be a
// single file.
class NameResolution : public ::testing::Test {
 protected:
  void SetUp() override {
    disk.put("scene.scn", "scene");
    disk.put("Data/Save1.DAT", "save1");
    disk.put("表示/ソース.txt", "source");
    disk.put("Map/Stage/A.map", "map");
    disk.put("twin/A.txt", "upper");
    disk.put("twin/a.txt", "lower");
    files.setBase(disk.base());
  }
  FakeFiles disk;  // only its temporary folder
  PosixFiles files;
};

TEST_F(NameResolution, FindsGameNamesOnTheDisk) {
  struct Case {
    std::string_view dataName;
    // No value means that the name must not resolve at all.
    std::optional<std::string_view> hostName;
  } cases[] = {
      {"scene.scn", "scene.scn"},
      {"SCENE.SCN", "scene.scn"},
      {"data\\save1.dat", "Data/Save1.DAT"},
      {"DATA/SAVE1.dat", "Data/Save1.DAT"},
      // 表 and ソ end in 0x5C, which must not be taken for a separator.
      {"\x95\x5c\x8e\xa6\\\x83\x5c\x81\x5b\x83\x58.txt", "表示/ソース.txt"},
      {"\x95\x5c\x8e\xa6\\\x83\x5c\x81\x5b\x83\x58.TXT", "表示/ソース.txt"},
      {"map\\stage\\a.MAP", "Map/Stage/A.map"},
      {"map\\.\\nowhere\\..\\stage\\\\a.map", "Map/Stage/A.map"},
      // The exact name wins; otherwise the first in byte order.
      {"twin\\A.txt", "twin/A.txt"},
      {"twin\\a.txt", "twin/a.txt"},
      {"TWIN\\a.TXT", "twin/A.txt"},
      {"missing.dat", std::nullopt},
      {"data\\missing.dat", std::nullopt},
      {"nofolder\\save1.dat", std::nullopt},
      {"data", std::nullopt},  // a folder is not a file
      {"save1.dat\\data", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dataName));
    auto found = files.resolve(c.dataName);
    if (!c.hostName) {
      EXPECT_FALSE(found) << *found;
      continue;
    }
    ASSERT_TRUE(found);
    // Equivalence shows that the right file was reached; the string comparison also fixes the
    // spelling, with the disk's own letter case and without ".", ".." or doubled separators.
    EXPECT_TRUE(fs::equivalent(*found, disk.hostPath(*c.hostName))) << *found;
    EXPECT_EQ(*found, disk.base() + "/" + std::string(*c.hostName));
  }
}

TEST_F(NameResolution, AbsoluteNamesAreMatchedFromTheRoot) {
  // The folder comes as an absolute host path, so this name must not be looked up below the base.
  auto found = files.resolve(disk.base() + "\\DATA\\save1.dat");
  ASSERT_TRUE(found);
  EXPECT_TRUE(fs::equivalent(*found, disk.hostPath("Data/Save1.DAT")));
}

TEST_F(NameResolution, ReadsWholeFiles) {
  auto bytes = files.readAll("Data\\SAVE1.dat");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "save1");
  // An empty file gives an empty vector, which is a success and differs from the missing file's no
  // value.
  disk.put("empty.bin", "");
  auto empty = files.readAll("empty.bin");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(files.readAll("missing.dat"));

  // A single 'y' among equal bytes fixes a position, so a piece read twice, dropped or misplaced
  // would show.
  std::string big(200000, 'x');
  big[123456] = 'y';
  disk.put("big.bin", big);
  auto read = files.readAll("BIG.BIN");
  ASSERT_TRUE(read);
  EXPECT_EQ(std::string(read->begin(), read->end()), big);
}

TEST_F(NameResolution, ReplaceWritesOverTheFileTheGameMeans) {
  ASSERT_TRUE(files.replace("data\\save1.dat", bytesOf("new save")));
  EXPECT_EQ(disk.getText("Data/Save1.DAT"), "new save");
  // The folder must exist already, here under its CP932 name, but the file need not: replace
  // creates it.
  ASSERT_TRUE(files.replace("\x95\x5c\x8e\xa6\\new.dat", bytesOf("created")));
  EXPECT_EQ(disk.getText("表示/new.dat"), "created");
  ASSERT_TRUE(files.replace("data\\..\\top.dat", bytesOf("")));
  EXPECT_EQ(disk.getText("top.dat"), "");

  // The whole tree is compared, so a second file in another letter case, such as Data/save1.dat,
  // would show too.
  std::set<std::string> expected = {"scene.scn", "Data", "Data/Save1.DAT", "表示", "表示/ソース.txt", "表示/new.dat",
                                    "Map", "Map/Stage", "Map/Stage/A.map", "twin", "twin/A.txt", "twin/a.txt",
                                    "top.dat"};
  EXPECT_EQ(listing(disk.base()), expected);
}

TEST(ReplaceRefusal, NamesMustStayInsideTheGameFolder) {
  // The base is one folder below the temporary one, so "..\\escaped.dat" would land where the
  // final listing sees it. The first name is refused although it points to a file inside the game
  // folder: resolve takes absolute names, replace does not.
  FakeFiles disk;
  disk.put("game/save.dat", "old");
  PosixFiles files;
  files.setBase(disk.hostPath("game"));
  for (std::string name : {disk.hostPath("game/save.dat"), std::string("/tmp/escaped.dat"),
                           std::string("..\\escaped.dat"), std::string("sub\\..\\..\\escaped.dat"),
                           std::string("../escaped.dat"), std::string(""), std::string("."),
                           std::string("nofolder\\save.dat")}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(files.replace(name, bytesOf("new")));
  }
  EXPECT_EQ(disk.getText("game/save.dat"), "old");
  EXPECT_EQ(listing(disk.base()), (std::set<std::string>{"game", "game/save.dat"}));
}

// Fails one step of a replace, the way a full disk or a lost device would.
class FailingIo : public FileIo {
 public:
  enum class Step { None, Open, FirstWrite, LaterWrite, ZeroWrite, Fsync, Close, Rename };
  Step failAt = Step::None;
  size_t chunk = SIZE_MAX;  // most bytes one write takes
  // Counts failed calls as well; LaterWrite lets call 1 through and fails from call 2 on.
  int writes = 0;

  int open(const char* path, int flags, mode_t mode) override {
    if (failAt == Step::Open) return fail(ENOSPC);
    return FileIo::open(path, flags, mode);
  }
  ssize_t write(int fd, const void* data, size_t size) override {
    ++writes;
    if (failAt == Step::FirstWrite) return fail(ENOSPC);
    if (failAt == Step::LaterWrite && writes > 1) return fail(EIO);
    // Zero is no error and sets no errno, so a loop that looks only for negative results would go
    // on forever.
    if (failAt == Step::ZeroWrite) return 0;
    return FileIo::write(fd, data, std::min(size, chunk));
  }
  int fsync(int fd) override { return failAt == Step::Fsync ? fail(EIO) : FileIo::fsync(fd); }
  int close(int fd) override {
    // The descriptor is closed before the failure is reported, so the test itself leaks none.
    int r = FileIo::close(fd);
    return failAt == Step::Close ? fail(EIO) : r;
  }
  int rename(const char* from, const char* to) override {
    return failAt == Step::Rename ? fail(EXDEV) : FileIo::rename(from, to);
  }

 private:
  // Reports as the system calls do: the reason in errno and -1 as the result.
  static int fail(int e) {
    errno = e;
    return -1;
  }
};

TEST(AtomicReplace, AFailureAtAnyStepLeavesTheOldFileAsItWas) {
  using Step = FailingIo::Step;
  for (Step step : {Step::Open, Step::FirstWrite, Step::LaterWrite, Step::ZeroWrite, Step::Fsync, Step::Close,
                    Step::Rename}) {
    SCOPED_TRACE(static_cast<int>(step));
    FakeFiles disk;
    disk.put("save1.dat", "the old save");
    FailingIo io;
    io.failAt = step;
    // The new save has 21 bytes, so three at a time take seven writes, and LaterWrite fails with
    // the first three already written.
    io.chunk = 3;
    PosixFiles files(&io);
    files.setBase(disk.base());
    EXPECT_FALSE(files.replace("SAVE1.DAT", bytesOf("a new and longer save")));
    EXPECT_EQ(disk.getText("save1.dat"), "the old save");
    EXPECT_EQ(listing(disk.base()), std::set<std::string>{"save1.dat"});  // no temporary file left
  }
}

TEST(AtomicReplace, ShortWritesStillWriteEverything) {
  FakeFiles disk;
  disk.put("save1.dat", "old");
  FailingIo io;
  io.chunk = 1;
  PosixFiles files(&io);
  files.setBase(disk.base());
  ASSERT_TRUE(files.replace("save1.dat", bytesOf("written a byte at a time")));
  // 24 bytes at one byte a write: each short write is followed by another for the rest.
  EXPECT_EQ(io.writes, 24);
  EXPECT_EQ(disk.getText("save1.dat"), "written a byte at a time");
  EXPECT_EQ(listing(disk.base()), std::set<std::string>{"save1.dat"});
}

}  // namespace
}  // namespace platform
