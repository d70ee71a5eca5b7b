#include "media/text/sjis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using elDraw::DecodeText;
using elDraw::SjisCharLength;
using elDraw::SjisStep;
using platform::TextChar;

namespace {

std::string Hex(std::string_view s) {
  std::string out;
  char buf[4];
  for (unsigned char c : s) {
    std::snprintf(buf, sizeof buf, "%02X ", c);
    out += buf;
  }
  return out;
}

TEST(SjisStepping, CharactersAndSteps) {
  struct Case {
    std::string bytes;
    size_t at;
    int32_t length, step;
  } cases[] = {
      {"A", 0, 1, 1},
      {"\x82\xa0", 0, 2, 2},         // あ
      {"\x81\x81", 0, 2, 2},         // ＝: the trail byte lies in the lead range
      {"\x81\x81", 1, 1, 1},         // ... and read on its own it is a lead byte at the end
      {"\x83\x5c", 0, 2, 2},         // ソ: trail byte 0x5C
      {"\x81\xa5", 0, 2, 2},         // ▼, the stop marker
      {"\xe0\x40", 0, 2, 2},         // the second lead range
      {"\xfc\xfc", 0, 2, 2},
      {"\xb1", 0, 1, 1},             // half-width katakana
      {"\xa0" "A", 0, 1, 1},         // neither 0xA0, 0x80 nor 0xFD leads
      {"\x80" "A", 0, 1, 1},
      {"\xfd\x40", 0, 1, 1},
      {"\x82", 0, 1, 1},             // a lead byte at the end of the string
      {std::string("\x82\0A", 3), 0, 1, 1},  // ... or right before its terminator
      {std::string("\x82\0A", 3), 1, 0, 0},  // the terminator
      {"\r\n", 0, 1, 2},             // a CR steps over its line feed
      {"\rA", 0, 1, 2},              // ... whatever follows it
      {"\r", 0, 1, 1},               // a lone CR at the end
      {std::string("\r\0X", 3), 0, 1, 1},
      {"", 0, 0, 0},
      {"AB", 5, 0, 0},               // past the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.bytes) + "at " + std::to_string(c.at));
    EXPECT_EQ(SjisCharLength(c.bytes, c.at), c.length);
    EXPECT_EQ(SjisStep(c.bytes, c.at), c.step);
  }
}

TEST(SjisStepping, NoCutOfAStringLetsAStepPassItsEnd) {
  const std::string texts[] = {"A\x82\xa0\x81\x81\r\n\x83\x5c\xb1\x81\xa5", "\r\r\x82\x82\x82", "\x81\x81\x81"};
  for (const std::string& text : texts) {
    for (size_t cut = 0; cut <= text.size(); ++cut) {
      const std::string_view s(text.data(), cut);
      SCOPED_TRACE(Hex(s));
      size_t i = 0;
      for (int guard = 0; guard < 100; ++guard) {
        const int32_t n = SjisStep(s, i);
        if (n == 0) break;
        i += static_cast<size_t>(n);
        ASSERT_LE(i, cut);
      }
      EXPECT_EQ(i, cut);
    }
  }
}

TEST(SjisDecoding, GivesEachCharacterWithItsBytes) {
  struct Case {
    std::string bytes;
    uint8_t charset;
    std::vector<std::pair<char32_t, int>> chars;
  } cases[] = {
      {"A\x82\xa0", 128, {{U'A', 1}, {U'あ', 2}}},
      {"\x81\x81\x83\x5c\x95\x5c", 128, {{U'＝', 2}, {U'ソ', 2}, {U'表', 2}}},
      {"\x81\xa5", 128, {{U'▼', 2}}},
      {"\xb1\xdf\x5c~", 128, {{U'ｱ', 1}, {U'ﾟ', 1}, {U'\\', 1}, {U'~', 1}}},
      {"\x85\x40\x82\xa0", 128, {{U'・', 2}, {U'あ', 2}}},  // an unassigned pair, and the next one
      {"\x80\xa0\xfd", 128, {{U'・', 1}, {U'・', 1}, {U'・', 1}}},
      {"AB\x82", 128, {{U'A', 1}, {U'B', 1}, {U'・', 1}}},  // cut after a lead byte
      {std::string("A\x82\0B", 4), 128, {{U'A', 1}, {U'・', 1}}},
      {"\r\n\t", 128, {{U'\r', 1}, {U'\n', 1}, {U'\t', 1}}},
      {"", 128, {}},
      {"\x82\xa0\x80\x81", 0, {{U'‚', 1}, {U'\u00A0', 1}, {U'€', 1}, {U'\u0081', 1}}},
      {"\x82\xa0", 2, {{0x82, 1}, {0xA0, 1}}},
  };
  std::vector<TextChar> out;
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.bytes) + "charset " + std::to_string(c.charset));
    DecodeText(c.bytes, c.charset, out);
    std::vector<std::pair<char32_t, int>> got;
    for (const TextChar& t : out) got.emplace_back(t.code, t.bytes);
    EXPECT_EQ(got, c.chars);
  }

  // A long string, then a short one through the same buffers.
  std::string longText;
  for (int i = 0; i < 3000; ++i) longText += i % 7 == 0 ? "\x85\x40" : "\x8a\xbf";
  DecodeText(longText, 128, out);
  ASSERT_EQ(out.size(), 3000u);
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(out[i].code, i % 7 == 0 ? U'・' : U'漢') << i;
  DecodeText("\x82\xa2", 128, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].code, U'い');
}

}  // namespace
