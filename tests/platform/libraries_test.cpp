/*
 * Checks that libraries open by absolute path alone, in the real loader wrapper and in its fake.
 * The real tests use the C library already loaded in the process, so they need no file of their
 * own. Opening yields a handle, symbols are looked up through it, and closing comes last; a
 * refused open yields null.
 */
#include <dlfcn.h>
#include <gnu/libc-version.h>
#include <gtest/gtest.h>

#include "platform/dl_libraries.h"
#include "support/fakes.h"

namespace platform {
namespace {

// The C library's own path, as the loader found it.
std::string libcPath() {
  Dl_info info{};
  // Either failure gives an empty path, which the caller asserts against before reading its first
  // character.
  if (!dladdr(reinterpret_cast<void*>(&gnu_get_libc_version), &info) || !info.dli_fname) return {};
  return info.dli_fname;
}

TEST(DlLibraries, OpensByAbsolutePathAndFindsSymbolsByName) {
  std::string path = libcPath();
  ASSERT_FALSE(path.empty());
  ASSERT_EQ(path[0], '/') << path;

  DlLibraries libraries;
  void* libc = libraries.open(path);
  ASSERT_NE(libc, nullptr);
  auto version = reinterpret_cast<const char* (*)()>(libraries.symbol(libc, "gnu_get_libc_version"));
  ASSERT_NE(version, nullptr);
  EXPECT_STREQ(version(), gnu_get_libc_version());
  EXPECT_EQ(libraries.symbol(libc, "pxtone_Ready"), nullptr);
  libraries.close(libc);

  EXPECT_EQ(libraries.symbol(nullptr, "gnu_get_libc_version"), nullptr);
  libraries.close(nullptr);
}

TEST(DlLibraries, RefusesNamesThatWouldBeSearchedFor) {
  DlLibraries libraries;
  // Each of these would be found by a search; none names one file by its absolute path.
  for (const char* name : {"libc.so.6", "./libc.so.6", "lib/libc.so.6", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(libraries.open(name), nullptr);
  }
  EXPECT_EQ(libraries.open("/nonexistent/libtune.so"), nullptr);
}

TEST(FakeLibraries, ServesSymbolTablesUnderTheSameRule) {
  // Only this variable's address matters: the fake must hand back the very pointer it was given.
  static int ready = 0;
  FakeLibraries libraries;
  libraries.add("/opt/tovek/libtune.so", {{"pxtone_Ready", &ready}});
  EXPECT_EQ(libraries.open("libtune.so"), nullptr);
  void* lib = libraries.open("/opt/tovek/libtune.so");
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(libraries.symbol(lib, "pxtone_Ready"), &ready);
  EXPECT_EQ(libraries.symbol(lib, "pxtone_Reset"), nullptr);
  EXPECT_EQ(libraries.openCount(), 1);
  libraries.close(lib);
  EXPECT_EQ(libraries.openCount(), 0);
  // The refused name is recorded too, so openCalls lists attempts, while openCount follows the
  // handles still open.
  EXPECT_EQ(libraries.openCalls, (std::vector<std::string>{"libtune.so", "/opt/tovek/libtune.so"}));
}

}  // namespace
}  // namespace platform
