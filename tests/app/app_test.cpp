/*
 * Checks that the stored program directory can take a file name appended directly.
 */
#include "app/app.h"
#include "core/runtime.h"

#include <gtest/gtest.h>

TEST(ProgramDir, AlwaysEndsWithOneSeparator) {
  Engine::SetProgramDir("/games/demo");
  EXPECT_EQ(Engine::GetProgramDir(), "/games/demo/");
  Engine::SetProgramDir("/games/demo/");
  EXPECT_EQ(Engine::GetProgramDir(), "/games/demo/");
  // A separator alone would turn empty into the root directory.
  Engine::SetProgramDir("");
  EXPECT_EQ(Engine::GetProgramDir(), "./");
}
