#include "platform/encoding.h"

#include <cerrno>
#include <iconv.h>

namespace platform {

namespace {

// The engine runs on one thread, so one converter per direction, opened on first use, serves every call.
iconv_t toUtf8() {
  static iconv_t cd = iconv_open("UTF-8", "CP932");
  return cd;
}

iconv_t toCp932() {
  static iconv_t cd = iconv_open("CP932", "UTF-8");
  return cd;
}

// How many bytes of the UTF-8 character at s (left bytes remain) to drop: its lead byte and the
// continuation bytes that follow it, at most as many as the lead byte announces.
size_t utf8Length(const char* s, size_t left) {
  auto b = static_cast<unsigned char>(s[0]);
  size_t want = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  size_t n = 1;
  while (n < want && n < left && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
  return n;
}

// Converts in, replacing what cannot be converted by '?'. skip gives how many input bytes one bad
// character takes, so the rest of the text still converts.
template <typename Skip>
std::string convert(iconv_t cd, std::string_view in, Skip skip) {
  std::string out;
  if (in.empty()) return out;
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // No converter on this system: ASCII still passes, the rest shows as '?'.
    for (unsigned char c : in) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  out.resize(in.size() * 2 + 8);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  size_t done = 0;
  while (srcLeft > 0) {
    char* dst = out.data() + done;
    size_t dstLeft = out.size() - done;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    done = out.size() - dstLeft;
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // EILSEQ: a byte sequence that does not convert; EINVAL: a character cut off at the end.
    if (out.size() - done < 1) out.resize(out.size() * 2);
    out[done++] = '?';
    size_t n = errno == EINVAL ? srcLeft : skip(src, srcLeft);
    src += n;
    srcLeft -= n;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(done);
  return out;
}

}  // namespace

std::string cp932ToUtf8(std::string_view cp932) {
  // A bad pair gives up only its first byte: the second may be a character of its own.
  return convert(toUtf8(), cp932, [](const char*, size_t) { return size_t{1}; });
}

std::string utf8ToCp932(std::string_view utf8) {
  return convert(toCp932(), utf8, utf8Length);
}

}  // namespace platform
