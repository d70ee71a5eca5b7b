#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/sdl_message_boxes.h"
#include "support/fakes.h"

namespace platform {
namespace {

TEST(SdlMessageBoxes, WithoutADisplayTheTextGoesToStandardErrorAndTheAnswerIsNo) {
  // The tests run headless; make sure no box can block them.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SdlMessageBoxes boxes;

  ::testing::internal::CaptureStderr();
  boxes.warning("スクリーンの初期化に失敗しました。\nアプリケーションを終了します。");
  std::string warned = ::testing::internal::GetCapturedStderr();
  // Other libraries may log to standard error as SDL starts; the box's own line must be there whole.
  EXPECT_THAT(warned, ::testing::HasSubstr("Tovek-Engine v2.3.5: スクリーンの初期化に失敗しました。\nアプリケーションを終了します。\n"));

  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(boxes.askYesNo("フルスクリーンモードで起動しますか？", "My Game %s%n"));
  std::string asked = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(asked, ::testing::HasSubstr("My Game %s%n: フルスクリーンモードで起動しますか？ (no display to ask on: answered No)\n"));

  // A box leaves SDL's video as it found it.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST(FakeMessageBoxes, RecordsEveryBoxAndAnswersFromItsQueue) {
  FakeMessageBoxes boxes;
  boxes.answers = {true};
  boxes.warning("a");
  EXPECT_TRUE(boxes.askYesNo("b"));
  EXPECT_FALSE(boxes.askYesNo("c", "other"));  // the queue is empty: No
  ASSERT_EQ(boxes.boxes.size(), 3u);
  EXPECT_EQ(boxes.boxes[0].kind, FakeMessageBoxes::Kind::Warning);
  EXPECT_EQ(boxes.boxes[1].kind, FakeMessageBoxes::Kind::Question);
  EXPECT_EQ(boxes.boxes[1].caption, kCaption);
  EXPECT_EQ(boxes.boxes[2].caption, "other");
  EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace
}  // namespace platform
