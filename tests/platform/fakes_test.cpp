/*
 * Checks two of the test doubles: the scope that installs a set of fakes as the global services(),
 * and the fake files. Two nested scopes show that the innermost set is in force and that leaving a
 * scope brings the previous one back. The file test works through services().files, as a caller
 * would, and then looks at the fake directly.
 */
#include "support/fakes.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/message_boxes.h"

namespace platform {
namespace {

TEST(ScopedServices, InstallsFakesAndPutsThePreviousSetBack) {
  // A copy, so the pointers from before either scope are still at hand for the last comparisons.
  Services before = services();
  {
    ScopedServices outer;
    EXPECT_EQ(services().files, &outer.files);
    {
      ScopedServices inner;
      EXPECT_EQ(services().boxes, &inner.boxes);
      services().boxes->warning("inner");
      EXPECT_EQ(inner.boxes.texts(), std::vector<std::string>{"inner"});
      EXPECT_TRUE(outer.boxes.boxes.empty());
    }
    EXPECT_EQ(services().clock, &outer.clock);
    EXPECT_EQ(services().libraries, &outer.libraries);
  }
  EXPECT_EQ(services().files, before.files);
  EXPECT_EQ(services().clock, before.clock);
  EXPECT_EQ(services().boxes, before.boxes);
  EXPECT_EQ(services().libraries, before.libraries);
}

TEST(FakeFiles, GivesFilesByNameAndShowsWhatWasReplaced) {
  ScopedServices s;
  s.files.put("Scene.SCN", "scene bytes");
  Files& files = *services().files;
  files.setBase("/somewhere/else");
  EXPECT_EQ(s.files.setBaseCalls, std::vector<std::string>{"/somewhere/else"});

  auto scene = files.readAll("scene.scn");
  ASSERT_TRUE(scene);
  EXPECT_EQ(std::string(scene->begin(), scene->end()), "scene bytes");

  const uint8_t save[] = {1, 2, 3};
  EXPECT_TRUE(files.replace("save1.dat", save));
  EXPECT_EQ(s.files.get("save1.dat"), (std::vector<uint8_t>{1, 2, 3}));

  // A failed replace keeps the old bytes but is still recorded, hence two entries in replaceCalls.
  s.files.failReplace = true;
  const uint8_t other[] = {9};
  EXPECT_FALSE(files.replace("save1.dat", other));
  EXPECT_EQ(s.files.get("save1.dat"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(s.files.replaceCalls, (std::vector<std::string>{"save1.dat", "save1.dat"}));
}

}  // namespace
}  // namespace platform
