/*
 * Checks Tune, the engine's binding to the pxtone music library, with fake entry points that
 * append their calls to a shared list. A test registers the fakes under the expected path, calls
 * LoadLibrary to bind them by name, then compares the recorded calls, order included, and the
 * message boxes shown. Globals set what the fakes return, and SetUp restores them before each
 * test. The last two tests use the real loader with a test library instead.
 */
#include "media/music/tune_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/executable.h"
#include "platform/services.h"
#include "support/fakes.h"
#include "support/test_tune_library.h"

namespace {

// A fake library's entry points, recording what the engine asks of it.
std::vector<std::string> calls;
// For this and loadResult, 1 means success and 0 makes the engine ask for the error text.
int readyResult = 1;
int loadResult = 1;
// Nonzero means a tune is playing, which makes Play do nothing.
int streaming = 0;
// A bare pointer handed straight to the engine, so the text behind it must stay alive while it is
// set.
const char* lastError = "no such tune";

extern "C" {
int fakeReady(void*, int ch, int sps, int bps, float sec, int ds, void* cb) {
  // std::to_string prints six decimals, so 0.1 is recorded as 0.100000. The last word tells
  // whether a callback was passed.
  calls.push_back("Ready " + std::to_string(ch) + " " + std::to_string(sps) + " " + std::to_string(bps) + " " +
                  std::to_string(sec) + " " + std::to_string(ds) + (cb ? " cb" : " 0"));
  return readyResult;
}
int fakeReset(void*, int, int, int, float, int, void*) { calls.push_back("Reset"); return 1; }
int fakeRelease() { calls.push_back("Release"); return 1; }
int fakeTuneLoad(void*, const char*, const char* name) { calls.push_back(std::string("Load ") + name); return loadResult; }
int fakeTuneRelease() { calls.push_back("TuneRelease"); return 1; }
int fakeTuneStart(int pos, int fade) {
  calls.push_back("Start " + std::to_string(pos) + " " + std::to_string(fade));
  return 1;
}
int fakeTuneFadeout(int) { calls.push_back("Fadeout"); return 1; }
void fakeTuneSetVolume(double v) { calls.push_back("Volume " + std::to_string(v)); }
// Returns 7 rather than a plain 1, so a test can tell that Tune::Stop passes the library's own
// result on.
int fakeTuneStop() { calls.push_back("Stop"); return 7; }
// Like fakeGetLastError, this records nothing, so the engine's queries do not clutter the expected
// call lists.
int fakeTuneIsStreaming() { return streaming; }
void fakeTuneSetLoop(int loop) { calls.push_back("Loop " + std::to_string(loop)); }
const char* fakeGetLastError() { return lastError; }
}

// Builds a new map per call, so a test can erase an entry from its own copy. The casts to void*
// drop the types, so each fake must match by hand the signature the engine calls it with.
platform::FakeLibraries::Symbols allSymbols() {
  return {{"pxtone_Ready", reinterpret_cast<void*>(&fakeReady)},
          {"pxtone_Reset", reinterpret_cast<void*>(&fakeReset)},
          {"pxtone_Release", reinterpret_cast<void*>(&fakeRelease)},
          {"pxtone_Tune_Load", reinterpret_cast<void*>(&fakeTuneLoad)},
          {"pxtone_Tune_Release", reinterpret_cast<void*>(&fakeTuneRelease)},
          {"pxtone_Tune_Start", reinterpret_cast<void*>(&fakeTuneStart)},
          {"pxtone_Tune_Fadeout", reinterpret_cast<void*>(&fakeTuneFadeout)},
          {"pxtone_Tune_SetVolume", reinterpret_cast<void*>(&fakeTuneSetVolume)},
          {"pxtone_Tune_Stop", reinterpret_cast<void*>(&fakeTuneStop)},
          {"pxtone_Tune_IsStreaming", reinterpret_cast<void*>(&fakeTuneIsStreaming)},
          {"pxtone_Tune_SetLoop", reinterpret_cast<void*>(&fakeTuneSetLoop)},
          {"pxtone_GetLastError", reinterpret_cast<void*>(&fakeGetLastError)}};
}

class TuneLibraryTest : public testing::Test {
 protected:
  // The binding is global state, so it is reset before each test along with the values that steer
  // the fakes.
  void SetUp() override {
    Tune::Reset();
    calls.clear();
    readyResult = loadResult = 1;
    streaming = 0;
    lastError = "no such tune";
    path = platform::executableDirectory() + std::string(Tune::kTuneLibraryFile);
  }
  void TearDown() override { Tune::Reset(); }
  platform::ScopedServices s;
  std::string path;
};

TEST_F(TuneLibraryTest, LoadedOnlyFromTheRuntimesOwnFolder) {
  // Must be fatal: the next lines read the first and last character.
  ASSERT_FALSE(platform::executableDirectory().empty());
  EXPECT_EQ(platform::executableDirectory().back(), '/');
  EXPECT_EQ(platform::executableDirectory()[0], '/');
  s.libraries.add(path, allSymbols());
  Tune::LoadLibrary();
  EXPECT_TRUE(Tune::Available());
  ASSERT_EQ(s.libraries.openCalls.size(), 1u);
  EXPECT_EQ(s.libraries.openCalls[0], path);  // absolute, in the executable's folder, not the game's
  EXPECT_TRUE(s.boxes.boxes.empty());
  EXPECT_TRUE(calls.empty());  // binding calls nothing
}

TEST_F(TuneLibraryTest, MissingLibrarySilentlyDisablesTunes) {
  // No library was registered, so nothing is found. Each call below must then be harmless, with
  // Stop giving 0 and IsStreaming false.
  Tune::LoadLibrary();
  EXPECT_FALSE(Tune::Available());
  EXPECT_TRUE(s.boxes.boxes.empty());
  Tune::Ready(nullptr);
  Tune::Play("bgm.ptcop", true);
  Tune::Seek(5);
  Tune::SetVolume(0.5);
  EXPECT_EQ(Tune::Stop(), 0);
  EXPECT_FALSE(Tune::IsStreaming());
  Tune::ReleaseTune();
  Tune::ReleaseLibrary();
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(s.boxes.boxes.empty());
}

TEST_F(TuneLibraryTest, AnyMissingEntryPointShowsTheMessageAndDisablesTunes) {
  // Each round leaves out one entry point, so all twelve are proved to be required. The trace
  // names the missing one on failure.
  for (const auto& [name, fn] : allSymbols()) {
    SCOPED_TRACE(name);
    platform::FakeLibraries::Symbols symbols = allSymbols();
    symbols.erase(name);
    s.libraries.add(path, symbols);
    s.boxes.boxes.clear();
    Tune::LoadLibrary();
    EXPECT_FALSE(Tune::Available());
    ASSERT_EQ(s.boxes.boxes.size(), 1u);
    EXPECT_EQ(s.boxes.boxes[0].kind, platform::FakeMessageBoxes::Kind::Warning);
    EXPECT_EQ(s.boxes.boxes[0].text, "pxtone.dllを正常に読み込めませんでした。");
    EXPECT_EQ(s.boxes.boxes[0].caption, "Tovek-Engine v2.3.5");
    // Although the other eleven entry points were there, none may be called: the library is used
    // whole or not at all.
    Tune::Ready(nullptr);
    Tune::Play("bgm.ptcop", false);
    EXPECT_TRUE(calls.empty());
    Tune::ReleaseLibrary();  // the unused library is still closed at the end
    EXPECT_EQ(s.libraries.openCount(), 0);
  }
}

TEST_F(TuneLibraryTest, ReadyAndItsRefusal) {
  s.libraries.add(path, allSymbols());
  Tune::LoadLibrary();
  Tune::Ready(nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"Ready 2 22050 16 0.100000 1 0"}));
  EXPECT_TRUE(s.boxes.boxes.empty());

  readyResult = 0;
  lastError = "\x83\x54\x83\x45\x83\x93\x83\x68 device busy";  // "サウンド device busy" in Shift-JIS
  Tune::Ready(nullptr);
  ASSERT_EQ(s.boxes.boxes.size(), 1u);
  // The expected text is UTF-8 while the library's error is Shift-JIS, so the engine has to
  // convert it before showing it.
  EXPECT_EQ(s.boxes.boxes[0].text, "TKE: pxtoneの初期化に失敗しました。: pxtone: サウンド device busy");
  EXPECT_TRUE(Tune::Available());  // the game goes on with the library loaded
}

TEST_F(TuneLibraryTest, LongErrorTextIsCutWithinTheMessageBuffer) {
  s.libraries.add(path, allSymbols());
  Tune::LoadLibrary();
  readyResult = 0;
  std::string longText;
  for (int i = 0; i < 400; ++i) longText += "\x82\xA0";  // "あ" in Shift-JIS, 800 bytes
  lastError = longText.c_str();
  Tune::Ready(nullptr);
  ASSERT_EQ(s.boxes.boxes.size(), 1u);
  const std::string& text = s.boxes.boxes[0].text;
  EXPECT_EQ(text.rfind("TKE: pxtoneの初期化に失敗しました。: pxtone: あ", 0), 0u);
  // Each character takes two bytes in Shift-JIS, so a cut at an odd place would split one and
  // could surface as a question mark.
  EXPECT_EQ(text.find('?'), std::string::npos);  // no half character at the cut
  // Uncut, 400 characters would take 1200 bytes in UTF-8, three each, so a size below 800 shows
  // that the text was shortened.
  EXPECT_LT(text.size(), 800u);
  // longText dies with this test, so the global pointer is moved off it first.
  lastError = "no such tune";
}

TEST_F(TuneLibraryTest, PlaySeekStopVolumeAndReleases) {
  s.files.put("bgm/title.ptcop", "tune");
  s.libraries.add(path, allSymbols());
  Tune::LoadLibrary();
  Tune::Play("BGM\\Title.ptcop", true);
  // Play releases the former tune before loading, and sets the loop before starting at position 0.
  // The library gets the host path, found although case and separator differ from the stored name.
  EXPECT_EQ(calls, (std::vector<std::string>{"TuneRelease", "Load " + s.files.hostPath("bgm/title.ptcop"),
                                             "Loop 1", "Start 0 0"}));
  calls.clear();
  streaming = 1;
  Tune::Play("bgm\\title.ptcop", false);  // a tune is playing: nothing
  EXPECT_TRUE(calls.empty());
  // Seek is a start at the given position with fade 0, with no new load.
  Tune::Seek(1234);
  EXPECT_EQ(Tune::Stop(), 7);
  Tune::SetVolume(0.25);
  EXPECT_EQ(calls, (std::vector<std::string>{"Start 1234 0", "Stop", "Volume 0.250000"}));
  calls.clear();
  Tune::ReleaseTune();
  // The tune is stopped before its data is released.
  EXPECT_EQ(calls, (std::vector<std::string>{"Stop", "TuneRelease"}));
  calls.clear();
  Tune::ReleaseLibrary();
  // The library's own Release comes last, after the tune is stopped and freed; only then is the
  // library closed.
  EXPECT_EQ(calls, (std::vector<std::string>{"Stop", "TuneRelease", "Release"}));
  EXPECT_FALSE(Tune::Available());
  EXPECT_EQ(s.libraries.openCount(), 0);
}

TEST_F(TuneLibraryTest, PlayFailureIsShownOncePerPlayMode) {
  s.libraries.add(path, allSymbols());
  Tune::LoadLibrary();
  loadResult = 0;
  // Four failures give two boxes: the first looping and the first non-looping call each show one,
  // and their repeats stay silent.
  Tune::Play("missing.ptcop", true);
  Tune::Play("missing.ptcop", true);
  Tune::Play("missing.ptcop", false);
  Tune::Play("missing.ptcop", false);
  EXPECT_EQ(s.boxes.texts(), (std::vector<std::string>{"audio【再生】関数: pxtone: no such tune",
                                                       "audio【再生】関数: pxtone: no such tune"}));
}

// The real loader with the tests' tune library beside the test program: the binding by name reaches
// the library's own functions with the arguments and types of the interface.
TEST_F(TuneLibraryTest, RealLoaderBindsTheTestLibrary) {
  testtune::TestTuneLibrary library;
  ASSERT_TRUE(library.loaded());
  // Has to be in place before LoadLibrary, which then goes through the real loader instead of the
  // fake one.
  testtune::RealLibraries real;
  Tune::LoadLibrary(testtune::kFile);
  ASSERT_TRUE(Tune::Available());
  Tune::Ready(nullptr);
  EXPECT_TRUE(s.boxes.boxes.empty());
  library.setReady(0);
  // Also sets the text the library reports as its last error, which the refused Ready then shows.
  library.refuseLoads(true, "device busy");
  Tune::Ready(nullptr);
  EXPECT_EQ(s.boxes.texts(),
            (std::vector<std::string>{"TKE: pxtoneの初期化に失敗しました。: pxtone: device busy"}));
  library.refuseLoads(false, "");
  Tune::Seek(-7);
  // The recorded 0.29999999999999999 is the double 0.3 at 17 digits; a detour through float would
  // give about 0.3000000119.
  Tune::SetVolume(0.3);
  EXPECT_EQ(Tune::Stop(), 1);
  // GetLastError appears once, after the second Ready: the first succeeded and had no reason to
  // ask.
  EXPECT_EQ(library.calls(),
            (std::vector<std::string>{"Ready 0 2 22050 16 0.1 1 0", "Ready 0 2 22050 16 0.1 1 0", "GetLastError",
                                      "Tune_Start -7 0", "Tune_SetVolume 0.29999999999999999", "Tune_Stop"}));
  Tune::ReleaseLibrary();
  EXPECT_FALSE(Tune::Available());
}

TEST_F(TuneLibraryTest, RealLoaderLeavesALibraryLackingAnEntryPointUnused) {
  testtune::TestTuneLibrary library(testtune::kLackingFile);
  ASSERT_TRUE(library.loaded());
  testtune::RealLibraries real;
  Tune::LoadLibrary(testtune::kLackingFile);
  EXPECT_FALSE(Tune::Available());
  EXPECT_EQ(s.boxes.texts(), (std::vector<std::string>{"pxtone.dllを正常に読み込めませんでした。"}));
  Tune::Ready(nullptr);
  Tune::Play("bgm.ptcop", true);
  Tune::ReleaseLibrary();
  // Even ReleaseLibrary calls no entry point here, as the library was never taken into use.
  EXPECT_TRUE(library.calls().empty());
}

}  // namespace
