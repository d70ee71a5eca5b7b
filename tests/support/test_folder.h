// A folder of the test's own under the system's temporary folder, for tests that run the real program:
// its name holds the suite, this process and the test, it is made empty with a game/ folder in it
// before the test and removed after.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/child_process.h"

class TestFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          (std::string(test->test_suite_name()) + "_" + std::to_string(::getpid()) + "_" + test->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "game");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // What the program wrote, where the tests send its output.
  std::string Output() const { return childproc::ReadText((dir / "out.txt").string()); }

  std::filesystem::path dir;
};
