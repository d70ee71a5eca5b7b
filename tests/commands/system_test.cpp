/*
 * Runs the scene-change, quit and variable-watch commands through Script::CommandTable and checks
 * what they leave behind. The first two are judged by request fields in Engine, the watches by
 * text decoded from a drawn surface. Those Engine fields are shared static state, so the
 * table-driven tests set them again for each row.
 */
#include "commands/system.h"

#include <gtest/gtest.h>

#include <string>

#include "app/startup.h"
#include "commands/command_table.h"
#include "core/runtime.h"
#include "core/variables.h"
#include "support/draw_fixture.h"
#include "support/script_fixture.h"

namespace {

using testing_script::kI0;
using testing_script::ScriptTest;

constexpr int32_t kPrintVar = gamedata::opcodeOf("PrintVar");
constexpr int32_t kChangeScene = gamedata::opcodeOf("ChangeScene");
constexpr int32_t kQuit = gamedata::opcodeOf("Quit");
constexpr int32_t kWatchVar = gamedata::opcodeOf("WatchVar");
constexpr int32_t kWatchEventVar = gamedata::opcodeOf("WatchEventVar");
constexpr int32_t kWatchVarBits = gamedata::opcodeOf("WatchVarBits");

class SystemCommands : public ScriptTest {};

TEST_F(SystemCommands, ChangeSceneTakesALiteralOrAVariable) {
  // In a2, 0 means no variable. A variable decides alone: in the last row -2 is refused and the
  // literal 4 is not used instead.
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
    // No row asks for scene 9, so a 9 left afterwards shows that the scene was not written.
    Engine::sScene = 9;
    Engine::sceneLoadPending = 0;
    Script::VarSet(2, kI0, c.var);
    Script::CommandTable[kChangeScene](2, c.a1, c.a2, 0, 0);
    EXPECT_EQ(Engine::sScene, c.scene);
    EXPECT_EQ(Engine::sceneLoadPending, c.pending);
  }
}

TEST_F(SystemCommands, ChangeSceneToTheCurrentSceneReloadsIt) {
  // The scene number cannot change here, so only the pending flag shows that the request was
  // taken.
  Engine::sScene = 4;
  Script::CommandTable[kChangeScene](0, 4, 0, 0, 0);
  EXPECT_EQ(Engine::sceneLoadPending, 1);
}

TEST_F(SystemCommands, QuitOnlyRaisesTheRequest) {
  Script::CommandTable[kQuit](1, 0, 0, 0, 0);
  EXPECT_EQ(Engine::quitRequest, 1);
  EXPECT_EQ(Engine::sceneLoadPending, 0);
}

// The watches print into a 16-bit back buffer whose font sheet names every glyph's place, so the
// printed text can be read back from the pixels.
class WatchCommands : public ScriptTest {
 protected:
  probe::DrawScene draw{platform::kFormat565, 320, 10};
  void SetUp() override {
    ScriptTest::SetUp();
    draw.put(5, probe::coordSurface(128, 48, platform::kFormat565), "SYSFONT");
    Engine::sysFontSprite = 5;
  }
  void TearDown() override {
    // The sprite number is static and outlives this fixture's surfaces, so it is reset here.
    Engine::sysFontSprite = 0;
    ScriptTest::TearDown();
  }
  // The characters at (x, y), 8 pixels apart, up to the first empty cell.
  std::string Printed(int x, int y) const {
    std::string text;
    for (int at = x; at + 8 <= 320; at += 8) {
      const uint32_t v = draw.at(at, y);
      if (v == 0) break;
      // Zero marks an empty cell, so both coordinates are stored plus one, x in the low byte. A
      // pixel of 0x0909 gives sx 8 and sy 8, hence 32 + 1 * 16 + 1 = 49, the character '1'.
      const int sx = static_cast<int>(v & 0xFF) - 1, sy = static_cast<int>(v >> 8) - 1;
      text += static_cast<char>(32 + (sy / 8) * 16 + sx / 8);
    }
    return text;
  }
  void Clear() { platform::fill(*draw.target, 0); }
};

TEST_F(WatchCommands, EachWatchPrintsItsTextBehindGlyph127) {
  const std::string g127(1, '\x7f');
  Script::VarSet(5, 10, 12.5f);   // cXpos of event 5
  Script::VarSet(3, 10, -1.25f);  // cXpos of event 3
  Script::VarSet(5, kI0, 5.0f);
  Script::VarSet(0, kI0, -1.0f);
  // An a4 of 0 means the running event for WatchEventVar but event 0 itself for WatchVarBits.
  struct Case {
    const char* name;
    int32_t op, n, a1, a4;
    std::string expected;
  } cases[] = {
      {"print", kPrintVar, 5, 10, 0, g127 + "12.50"},
      {"watch self", kWatchVar, 5, 10, 0, g127 + "5)cXpos=12.50"},
      {"watch another event", kWatchEventVar, 5, 10, 3, g127 + "3)cXpos=-1.25"},
      {"watch, 0 is self", kWatchEventVar, 5, 10, 0, g127 + "5)cXpos=12.50"},
      {"the event's own index", kWatchEventVar, 5, 9, 3, g127 + "3)cEvtID=3.00"},
      {"slot 0 has no name", kWatchVar, 5, 0, 0, g127 + "5)=0.00"},
      {"bits", kWatchVarBits, 1, kI0, 5, g127 + "5)i0=00000000 00000000 00000101"},
      {"bits of event 0, negative", kWatchVarBits, 5, kI0, 0, g127 + "0)i0=11111111 11111111 11111111"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a shorter text would be read together with the tail of a longer one before it.
    Clear();
    // No row uses event 7, so a command that changed the current event without restoring it would
    // be caught.
    Engine::cEvtID = 7;
    Script::CommandTable[c.op](c.n, c.a1, 4, 1, c.a4);
    EXPECT_EQ(Printed(4, 1), c.expected);
    EXPECT_EQ(Engine::cEvtID, 7);
  }
}

TEST_F(WatchCommands, AnEventOutsideTheTablePrintsNothing) {
  for (int32_t op : {kWatchEventVar, kWatchVarBits}) {
    Script::CommandTable[op](1, 10, 0, 0, 100000);
    Script::CommandTable[op](1, 10, 0, 0, -3);
  }
  // All four calls print at (0, 0), so a glyph from any of them would show here.
  EXPECT_EQ(Printed(0, 0), "");
}

}  // namespace
