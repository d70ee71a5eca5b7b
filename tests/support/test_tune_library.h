// The tests' tune library (tests/fixtures/test_tune_library.c, built beside the test program) seen from
// a test: its log of calls and its controls. The test holds the library open itself, so the log outlives
// the engine's release of it, and the real loader of the engine finds it under kFile.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dl_libraries.h"
#include "platform/executable.h"
#include "platform/services.h"

namespace testtune {

inline constexpr std::string_view kFile = "libtovek_test_tune_full.so";
inline constexpr std::string_view kLackingFile = "libtovek_test_tune_lacking.so";  // no pxtone_Tune_Fadeout

class TestTuneLibrary {
 public:
  explicit TestTuneLibrary(std::string_view file = kFile)
      : handle_(dl_.open(platform::executableDirectory() + std::string(file))) {
    if (handle_ == nullptr) return;
    bind("test_tune_log", log_);
    bind("test_tune_reset", reset_);
    bind("test_tune_clear_log", clearLog_);
    bind("test_tune_set_ready", setReady_);
    bind("test_tune_refuse_loads", refuseLoads_);
    bind("test_tune_set_stop_result", setStopResult_);
    bind("test_tune_set_streaming", setStreaming_);
    if (reset_) reset_();
  }
  ~TestTuneLibrary() {
    if (reset_) reset_();
    dl_.close(handle_);
  }
  TestTuneLibrary(const TestTuneLibrary&) = delete;
  TestTuneLibrary& operator=(const TestTuneLibrary&) = delete;

  bool loaded() const {
    return handle_ != nullptr && log_ && reset_ && clearLog_ && setReady_ && refuseLoads_ && setStopResult_ &&
           setStreaming_;
  }

  // The calls since the last clear, one text each ("Tune_Start 0 0").
  std::vector<std::string> calls() const {
    std::vector<std::string> out;
    std::istringstream in(log_());
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  // The calls without the streaming queries, which every play makes.
  std::vector<std::string> actions() const {
    std::vector<std::string> out;
    for (std::string& c : calls())
      if (c != "Tune_IsStreaming") out.push_back(std::move(c));
    return out;
  }
  // Clears the log; the answers and whether a tune streams stay.
  void clear() { clearLog_(); }
  void setReady(int result) { setReady_(result); }
  void refuseLoads(bool refuse, const char* error) { refuseLoads_(refuse ? 1 : 0, error); }
  void setStopResult(int result) { setStopResult_(result); }
  void setStreaming(bool on) { setStreaming_(on ? 1 : 0); }  // false: the tune has ended

 private:
  template <typename Fn>
  void bind(const char* name, Fn& fn) {
    fn = reinterpret_cast<Fn>(dl_.symbol(handle_, name));
  }

  platform::DlLibraries dl_;
  void* handle_;
  const char* (*log_)() = nullptr;
  void (*reset_)() = nullptr;  // the log cleared and every answer back to its default
  void (*clearLog_)() = nullptr;
  void (*setReady_)(int) = nullptr;
  void (*refuseLoads_)(int, const char*) = nullptr;
  void (*setStopResult_)(int) = nullptr;
  void (*setStreaming_)(int) = nullptr;
};

// Puts the real library loader in place of the fake one for as long as it lives.
class RealLibraries {
 public:
  RealLibraries() {
    platform::Services s = platform::services();
    s.libraries = &dl_;
    previous_ = platform::setServices(s);
  }
  ~RealLibraries() {
    platform::Services s = platform::services();
    s.libraries = previous_.libraries;
    platform::setServices(s);
  }
  RealLibraries(const RealLibraries&) = delete;
  RealLibraries& operator=(const RealLibraries&) = delete;

 private:
  platform::DlLibraries dl_;
  platform::Services previous_;
};

}  // namespace testtune
