#include "media/text/sjis.h"

#include <cerrno>
#include <iconv.h>
#include <string>

#include "platform/encoding.h"

namespace elDraw {

namespace {

constexpr char32_t kUnknown = U'\u30FB';

size_t stringEnd(std::string_view s) {
  const size_t zero = s.find('\0');
  return zero == std::string_view::npos ? s.size() : zero;
}

// Converters to UTF-32 in this machine's order (little-endian, as the build asserts), opened on first
// use; the engine draws on one thread.
iconv_t openConverter(const char* from) {
  return iconv_open("UTF-32LE", from);
}

iconv_t fromCp932() {
  static iconv_t cd = openConverter("CP932");
  return cd;
}

iconv_t fromCp1252() {
  static iconv_t cd = openConverter("CP1252");
  return cd;
}

// The bytes of a string that need a converter, gathered as units of `unit` bytes each, and what
// they became; kept between calls so that decoding allocates nothing once they are large enough.
struct Buffers {
  std::string units;
  std::vector<char32_t> codes;
};

Buffers& buffers() {
  static Buffers w;
  return w;
}

// Converts units of `unit` bytes, one character each, into w.codes: one code per unit, kUnknown for a
// unit that does not convert (the conversion then goes on with the next unit).
void convertUnits(iconv_t cd, size_t unit, Buffers& w) {
  const size_t count = w.units.size() / unit;
  w.codes.assign(count, kUnknown);
  if (count == 0 || cd == reinterpret_cast<iconv_t>(-1)) return;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = w.units.data();
  size_t inLeft = w.units.size();
  char* out = reinterpret_cast<char*>(w.codes.data());
  size_t outLeft = count * sizeof(char32_t);
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1)) break;
    if (errno != EILSEQ && errno != EINVAL) break;
    // The unit at `in` does not convert: it keeps kUnknown, and the conversion goes on after it.
    const size_t done = static_cast<size_t>(in - w.units.data());
    const size_t next = (done / unit + 1) * unit;
    const size_t slot = next / unit;
    if (next > w.units.size()) break;
    in = w.units.data() + next;
    inLeft = w.units.size() - next;
    out = reinterpret_cast<char*>(w.codes.data() + slot);
    outLeft = (count - slot) * sizeof(char32_t);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
}

}  // namespace

int32_t SjisCharLength(std::string_view s, size_t i) {
  if (i >= s.size() || s[i] == '\0') return 0;
  if (platform::isSjisLeadByte(static_cast<uint8_t>(s[i])) && i + 1 < s.size() && s[i + 1] != '\0') return 2;
  return 1;
}

int32_t SjisStep(std::string_view s, size_t i) {
  if (i < s.size() && s[i] == '\r') return i + 1 < s.size() && s[i + 1] != '\0' ? 2 : 1;
  return SjisCharLength(s, i);
}

void DecodeText(std::string_view s, uint8_t charset, std::vector<platform::TextChar>& out) {
  out.clear();
  const size_t end = stringEnd(s);
  s = s.substr(0, end);
  Buffers& w = buffers();
  w.units.clear();

  if (charset == platform::kCharsetSymbol) {
    for (char c : s) out.push_back(platform::TextChar{static_cast<uint8_t>(c), 1});
    return;
  }

  if (charset != platform::kCharsetShiftJis) {
    // One byte, one character; the upper half goes through the converter.
    for (char c : s) {
      const uint8_t b = static_cast<uint8_t>(c);
      out.push_back(platform::TextChar{b, 1});
      if (b >= 0x80) w.units.push_back(c);
    }
    convertUnits(fromCp1252(), 1, w);
    size_t k = 0;
    for (platform::TextChar& t : out)
      if (t.code >= 0x80) {
        // Bytes the code page leaves out stand for the control codes of the same number.
        const char32_t code = w.codes[k++];
        if (code != kUnknown) t.code = code;
      }
    return;
  }

  // Shift-JIS: single bytes are decoded here, the pairs all at once by the converter.
  for (size_t i = 0; i < s.size();) {
    const int32_t n = SjisCharLength(s, i);
    const uint8_t b = static_cast<uint8_t>(s[i]);
    platform::TextChar t{kUnknown, static_cast<uint8_t>(n)};
    if (n == 2) {
      t.code = 0;  // filled from the converter below
      w.units.append(s.data() + i, 2);
    } else if (b < 0x80) {
      t.code = b;
    } else if (b >= 0xA1 && b <= 0xDF) {
      t.code = U'\uFF61' + (b - 0xA1);  // half-width katakana
    }
    out.push_back(t);
    i += static_cast<size_t>(n);
  }
  convertUnits(fromCp932(), 2, w);
  size_t k = 0;
  for (platform::TextChar& t : out)
    if (t.bytes == 2) t.code = w.codes[k++];
}

}  // namespace elDraw
