#include "commands/system.h"

#include <gtest/gtest.h>

#include "core/command_table.h"
#include "support/script_fixture.h"

namespace {

using testing_script::kI0;
using testing_script::ScriptTest;

class SystemCommands : public ScriptTest {};

TEST_F(SystemCommands, ChangeSceneTakesALiteralOrAVariable) {
  struct Case {
    const char* name;
    int32_t a1, a2;
    float var;  // i0 of the running event
    int32_t scene, pending;
  } cases[] = {
      {"literal", 3, 0, 0.0f, 3, 1},
      {"variable wins over the literal", 3, kI0, 5.0f, 5, 1},
      {"variable truncated", 0, kI0, 2.9f, 2, 1},
      {"zero does nothing", 0, 0, 0.0f, 9, 0},
      {"negative does nothing", -1, 0, 0.0f, 9, 0},
      {"negative variable does nothing", 4, kI0, -2.0f, 9, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::sScene = 9;
    Engine::sceneLoadPending = 0;
    Script::VarSet(2, kI0, c.var);
    Script::CommandTable[36](2, c.a1, c.a2, 0, 0);
    EXPECT_EQ(Engine::sScene, c.scene);
    EXPECT_EQ(Engine::sceneLoadPending, c.pending);
  }
}

TEST_F(SystemCommands, ChangeSceneToTheCurrentSceneReloadsIt) {
  Engine::sScene = 4;
  Script::CommandTable[36](0, 4, 0, 0, 0);
  EXPECT_EQ(Engine::sceneLoadPending, 1);
}

TEST_F(SystemCommands, QuitOnlyRaisesTheRequest) {
  Script::CommandTable[37](1, 0, 0, 0, 0);
  EXPECT_EQ(Engine::quitRequest, 1);
  EXPECT_EQ(Engine::sceneLoadPending, 0);
}

}  // namespace
