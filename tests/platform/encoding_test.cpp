#include "platform/encoding.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Cp932, RoundTripsAsciiKanaAndKanji) {
  struct Case {
    std::string_view cp932, utf8;
  } cases[] = {
      {"scene.scn", "scene.scn"},
      {"a\\b~", "a\\b~"},  // 0x5C stays a backslash, 0x7E a tilde
      {"\x82\xa0\x83\x41", "あア"},
      {"\xb1\xdf", "ｱﾟ"},  // half-width kana are single bytes
      {"\x95\x5c", "表"},
      {"\x83\x5c", "ソ"},
      {"\x83\x74\x83\x8b\x83\x58\x83\x4e\x83\x8a\x81\x5b\x83\x93", "フルスクリーン"},
      {"\x81\x60", "～"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.utf8));
    EXPECT_EQ(cp932ToUtf8(c.cp932), c.utf8);
    EXPECT_EQ(utf8ToCp932(c.utf8), c.cp932);
  }
  std::string text = "スクリーンの初期化に失敗しました。\nアプリケーションを終了します。";
  EXPECT_EQ(cp932ToUtf8(utf8ToCp932(text)), text);

  // Half-width kana triple in size: a long line must not be cut where the output buffer ran out.
  std::string kana(3000, '\xb1'), wide;
  for (int i = 0; i < 3000; ++i) wide += "ｱ";
  EXPECT_EQ(cp932ToUtf8(kana), wide);
  EXPECT_EQ(utf8ToCp932(wide), kana);
}

TEST(Cp932, WhatDoesNotConvertBecomesAQuestionMark) {
  // A byte pair outside the code page gives up its first byte only: the second may be a character.
  EXPECT_EQ(cp932ToUtf8("A\x85\x40" "B"), "A?@B");
  EXPECT_EQ(cp932ToUtf8("\x80z"), "?z");
  EXPECT_EQ(cp932ToUtf8("ab\x95"), "ab?");  // a lead byte cut off at the end
  EXPECT_EQ(cp932ToUtf8("\x95\x5c\xff\x83\x5c"), "表?ソ");

  EXPECT_EQ(utf8ToCp932("A€B"), "A?B");      // no euro sign in the code page
  EXPECT_EQ(utf8ToCp932("A\xff" "B"), "A?B");  // not UTF-8
  EXPECT_EQ(utf8ToCp932("\xe3\x81" "A"), "?A");  // a character cut short
  EXPECT_EQ(utf8ToCp932("表€ソ"), "\x95\x5c?\x83\x5c");
}

TEST(Cp932, LeadBytes) {
  struct Case {
    uint8_t byte;
    bool lead;
  } cases[] = {{0x41, false}, {0x5C, false}, {0x7F, false}, {0x80, false}, {0x81, true}, {0x95, true},
               {0x9F, true},  {0xA0, false}, {0xB1, false}, {0xDF, false}, {0xE0, true}, {0xFC, true},
               {0xFD, false}, {0xFF, false}};
  for (const Case& c : cases) EXPECT_EQ(isSjisLeadByte(c.byte), c.lead) << int(c.byte);
}

}  // namespace
}  // namespace platform
