/*
 * Sets the program folder and reads it back: a separator is added only where missing, and an empty
 * path becomes "./".
 */
#include "core/app.h"

#include <gtest/gtest.h>

TEST(ProgramDir, AlwaysEndsWithOneSeparator) {
  App::SetProgramDir("/games/demo");
  EXPECT_EQ(App::GetProgramDir(), "/games/demo/");
  App::SetProgramDir("/games/demo/");
  EXPECT_EQ(App::GetProgramDir(), "/games/demo/");
  App::SetProgramDir("");
  EXPECT_EQ(App::GetProgramDir(), "./");
}
