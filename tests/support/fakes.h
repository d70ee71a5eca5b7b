// Stand-ins for the platform services, so engine code runs in a test without a display, a clock that
// moves by itself, or files of the machine. ScopedServices puts a whole set in place for one test.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/libraries.h"
#include "platform/message_boxes.h"
#include "platform/posix_files.h"
#include "platform/services.h"
#include "support/fake_cd_drive.h"

namespace platform {

// The real file code over a fresh temporary folder of its own, removed with it: names resolve exactly
// as in a game (CP932, backslashes, case), and a host path from resolve() opens with any library.
class FakeFiles final : public Files {
 public:
  FakeFiles();
  ~FakeFiles() override;
  FakeFiles(const FakeFiles&) = delete;
  FakeFiles& operator=(const FakeFiles&) = delete;

  // Puts a file in the folder under its host name (UTF-8, '/', the case it has on disk), creating
  // folders on the way.
  void put(std::string_view hostName, std::span<const uint8_t> bytes);
  void put(std::string_view hostName, std::string_view bytes);
  // The file under its exact host name, or nullopt.
  std::optional<std::vector<uint8_t>> get(std::string_view hostName) const;
  std::optional<std::string> getText(std::string_view hostName) const;
  // The host path of a name in the folder (for opening it directly).
  std::string hostPath(std::string_view hostName) const;

  // setBase is recorded and otherwise ignored: names always resolve in the temporary folder, which
  // base() returns.
  void setBase(const std::string& hostFolder) override;
  const std::string& base() const override;
  std::optional<std::string> resolve(std::string_view dataName) override;
  std::optional<std::vector<uint8_t>> readAll(std::string_view dataName) override;
  bool replace(std::string_view dataName, std::span<const uint8_t> bytes) override;

  std::vector<std::string> setBaseCalls;  // every folder given to setBase
  std::vector<std::string> readCalls;     // every data name given to readAll, found or not
  std::vector<std::string> replaceCalls;  // every data name given to replace, refused or not
  bool failReplace = false;               // makes every replace fail, leaving the files as they are

 private:
  std::string folder_;
  PosixFiles files_;
};

// A clock that moves only when told: advance() and set(), sleep() (by the time slept), and each
// reading by stepPerRead (for code that waits by reading the clock in a loop). The calendar answers
// what a test puts in date and epochSeconds.
class FakeClock final : public Clock {
 public:
  uint32_t milliseconds() override;
  void sleep(uint32_t ms) override;
  void yield() override;
  LocalTime localTime() override { return date; }
  int64_t secondsSinceEpoch() override { return epochSeconds; }

  void advance(uint32_t ms) { now += ms; }  // wraps modulo 2^32
  void set(uint32_t ms) { now = ms; }

  uint32_t now = 0;
  uint32_t stepPerRead = 0;
  std::vector<uint32_t> sleeps;  // every sleep, in order, 0 included
  int yields = 0;
  int reads = 0;
  LocalTime date{2001, 2, 3, 4, 5, 6, 7, 6};  // Saturday 3 February 2001, 04:05:06.007
  int64_t epochSeconds = 981173106;            // that moment in UTC
};

// Records every box; answers questions from a queue, No when it is empty.
class FakeMessageBoxes final : public MessageBoxes {
 public:
  enum class Kind { Warning, Question };
  struct Box {
    Kind kind;
    std::string text;
    std::string caption;
  };

  void warning(std::string_view text, std::string_view caption = kCaption) override;
  bool askYesNo(std::string_view text, std::string_view caption = kCaption) override;

  std::vector<std::string> texts() const;

  std::vector<Box> boxes;
  std::deque<bool> answers;
};

// Libraries that exist only as tables of symbols. open() keeps the real rule: absolute paths only.
class FakeLibraries final : public Libraries {
 public:
  using Symbols = std::map<std::string, void*>;

  void add(const std::string& absolutePath, Symbols symbols) { libraries_[absolutePath] = std::move(symbols); }

  void* open(const std::string& absolutePath) override;
  void* symbol(void* library, const char* name) override;
  void close(void* library) override;

  int openCount() const { return opened_; }  // libraries opened and not yet closed
  std::vector<std::string> openCalls;       // every path asked for, found or not

 private:
  std::map<std::string, Symbols> libraries_;
  int opened_ = 0;
};

// Scripted keyboard and pads: a test queues what each device delivers on its next reads, and says which
// keys are down for the key tests. Not part of ScopedServices: a test puts it in place itself
// (services().input), so that engine runs without it keep the window's key messages as their keyboard.
class FakeInput final : public Input {
 public:
  bool open() override { ++opens; isOpen = openResult; return openResult; }
  void close() override { ++closes; isOpen = false; }
  int32_t padCount() override { return pads; }
  bool readKeyboard(RawInput* out, int32_t room, int32_t& count) override;
  bool readPad(int32_t index, RawInput* out, int32_t room, int32_t& count) override;
  bool keyDown(int32_t virtualKey) override { return down.count(virtualKey) != 0; }

  // One read's events: keyboard batches and per pad batches, taken one batch per read.
  void key(uint32_t code, bool pressed, uint32_t stamp = 0);
  void pad(int32_t index, uint32_t code, uint32_t value, uint32_t stamp = 0);
  void endRead();  // later key() and pad() calls go to the read after this one

  bool openResult = true;
  bool isOpen = false;
  int32_t pads = 0;
  int opens = 0, closes = 0;
  int failKeyboardReads = 0;        // the next n keyboard reads fail
  std::set<int32_t> down;           // engine key codes held down
  std::deque<std::vector<RawInput>> keyboard{1};
  std::map<int32_t, std::deque<std::vector<RawInput>>> padReads;
  size_t readsQueued = 0;           // batches started by endRead()
};

// A whole set of fakes, in place from construction to destruction; the previous set comes back after.
class ScopedServices {
 public:
  ScopedServices();
  ~ScopedServices();
  ScopedServices(const ScopedServices&) = delete;
  ScopedServices& operator=(const ScopedServices&) = delete;

  FakeFiles files;
  FakeClock clock;
  FakeMessageBoxes boxes;
  FakeLibraries libraries;
  FakeCdDrive cd;  // no disc until a test inserts one

 private:
  Services previous_;
};

}  // namespace platform
