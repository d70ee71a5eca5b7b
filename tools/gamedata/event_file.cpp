/*
 * Builds and reads event data files in memory. The entry setters store values straight into the
 * 1024-byte body, so named fields, program lines, include data and animation ends are views of the
 * same bytes, and a later write replaces an earlier one where they overlap. Writing lays out
 * header, entries and view, applies the patches, then codes the result and adds the requested
 * faults. Reading runs the other way: split off the size word, decode, compare sizes, parse. Bad
 * arguments to setters throw, while the readers report malformed bytes through nullopt and an
 * optional reason.
 */
#include "gamedata/event_file.h"

#include "gamedata/command_names.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace gamedata {

namespace {

// The offset is tested first so that the subtraction cannot wrap around. Offset 1022 with n 4
// throws because only 2 bytes remain; offset 1024 with n 0 passes as an empty span.
std::span<const uint8_t> at(const std::array<uint8_t, kBodySize>& body, std::size_t offset, std::size_t n) {
  if (offset > kBodySize || n > kBodySize - offset)
    throw std::out_of_range("body offset " + std::to_string(offset) + " outside the 1024-byte body");
  return std::span<const uint8_t>(body).subspan(offset, n);
}

std::span<uint8_t> at(std::array<uint8_t, kBodySize>& body, std::size_t offset, std::size_t n) {
  if (offset > kBodySize || n > kBodySize - offset)
    throw std::out_of_range("body offset " + std::to_string(offset) + " outside the 1024-byte body");
  return std::span<uint8_t>(body).subspan(offset, n);
}

// Turns an unknown name into an exception, so callers can use the type and offset without a test
// of their own.
FieldInfo field(std::string_view name) {
  std::optional<FieldInfo> f = findField(name);
  if (!f) throw std::invalid_argument("no record field named " + std::string(name));
  return *f;
}

void checkLine(int n) {
  if (n < 0 || n >= kProgramLines) throw std::out_of_range("program line " + std::to_string(n) + " outside 0..49");
}

}  // namespace

int32_t EventEntry::word(std::size_t offset) const { return loadI32(at(body, offset, 4)); }
float EventEntry::real(std::size_t offset) const { return loadF32(at(body, offset, 4)); }

EventEntry& EventEntry::setWord(std::size_t offset, int32_t v) {
  storeI32(at(body, offset, 4), v);
  return *this;
}

EventEntry& EventEntry::setReal(std::size_t offset, float v) {
  storeF32(at(body, offset, 4), v);
  return *this;
}

EventEntry& EventEntry::patch(std::size_t offset, std::span<const uint8_t> bytes) {
  // The range is checked for the whole patch before the first byte is copied, so a patch that does
  // not fit leaves the body unchanged.
  std::span<uint8_t> dst = at(body, offset, bytes.size());
  std::copy(bytes.begin(), bytes.end(), dst.begin());
  return *this;
}

EventEntry& EventEntry::setInt(std::string_view name, int32_t v) {
  FieldInfo f = field(name);
  if (f.type != FieldType::Int) throw std::invalid_argument(std::string(name) + " is a float field");
  return setWord(f.offset, v);
}

EventEntry& EventEntry::setFloat(std::string_view name, float v) {
  FieldInfo f = field(name);
  if (f.type != FieldType::Float) throw std::invalid_argument(std::string(name) + " is an int field");
  return setReal(f.offset, v);
}

EventEntry& EventEntry::set(std::string_view name, double v) {
  FieldInfo f = field(name);
  if (f.type == FieldType::Float) return setReal(f.offset, static_cast<float>(v));
  // This test has to come before the cast, because converting an out-of-range double to int32_t is
  // undefined. NaN fails the trunc comparison, and the infinities pass it but fail the range
  // limits. So 3.0 is stored as 3, while 2.5 throws.
  if (!(std::trunc(v) == v) || v < -2147483648.0 || v > 2147483647.0)
    throw std::invalid_argument(std::string(name) + " is an int field; not a 32-bit whole number");
  return setWord(f.offset, static_cast<int32_t>(v));
}

int32_t EventEntry::getInt(std::string_view name) const {
  FieldInfo f = field(name);
  if (f.type != FieldType::Int) throw std::invalid_argument(std::string(name) + " is a float field");
  return word(f.offset);
}

float EventEntry::getFloat(std::string_view name) const {
  FieldInfo f = field(name);
  if (f.type != FieldType::Float) throw std::invalid_argument(std::string(name) + " is an int field");
  return real(f.offset);
}

EventEntry& EventEntry::setDrawText(std::string_view text) {
  if (text.size() > kDrawTextSize) throw std::invalid_argument("drawText holds at most 12 bytes");
  std::span<uint8_t> dst = at(body, kDrawTextOffset, kDrawTextSize);
  // Clearing first removes the rest of a longer earlier text. A text of exactly 12 bytes fills the
  // field and leaves no zero after it.
  std::fill(dst.begin(), dst.end(), 0);
  std::memcpy(dst.data(), text.data(), text.size());
  return *this;
}

EventEntry& EventEntry::setLine(int n, ScriptLine line) {
  checkLine(n);
  std::size_t o = 20 * static_cast<std::size_t>(n);
  setWord(o, line.opcode).setWord(o + 4, line.a1).setWord(o + 8, line.a2);
  return setWord(o + 12, line.a3).setWord(o + 16, line.a4);
}

EventEntry& EventEntry::setLine(int n, std::string_view command, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  int32_t op = opcodeByName(command);
  // A negative result from the lookup means an unknown name, so it must not reach the body as an
  // opcode.
  if (op < 0) throw std::invalid_argument("no command named " + std::string(command));
  return setLine(n, ScriptLine{op, a1, a2, a3, a4});
}

ScriptLine EventEntry::line(int n) const {
  checkLine(n);
  std::size_t o = 20 * static_cast<std::size_t>(n);
  return {word(o), word(o + 4), word(o + 8), word(o + 12), word(o + 16)};
}

EventEntry& EventEntry::setInclude(int32_t first, int32_t count, std::string_view fileName) {
  // One byte is held back so that a zero always follows the name: 1024 - 896 - 1 = 127. The check
  // precedes the first change, so a name that is too long leaves the entry as it was.
  if (fileName.size() > kBodySize - kIncludeNameOffset - 1)
    throw std::invalid_argument("include file name longer than 127 bytes");
  kind = kInclude;
  setWord(0, first).setWord(4, count);
  std::span<uint8_t> dst = at(body, kIncludeNameOffset, kBodySize - kIncludeNameOffset);
  std::fill(dst.begin(), dst.end(), 0);
  std::memcpy(dst.data(), fileName.data(), fileName.size());
  return *this;
}

EventEntry& EventEntry::setAnimation(std::span<const int32_t> animEnd) {
  if (animEnd.size() > kMaxAnimations) throw std::invalid_argument("more than 252 animations");
  // With 252 animations the last index is 251, which lands in word 255 at byte 1020, the last word
  // of the body. Words after a shorter list keep their old values.
  for (std::size_t k = 0; k < animEnd.size(); ++k) setWord(4 * (kAnimEndFirstWord + k), animEnd[k]);
  return *this;
}

EventEntry& EventFile::entry(std::size_t index) {
  // Growing may move the table, so a reference from an earlier call must not be used after a call
  // with a larger index.
  if (index >= entries.size()) entries.resize(index + 1);
  return entries[index];
}

Bytes eventFileDecoded(const EventFile& file) {
  Bytes out;
  out.reserve(kHeaderSize + kEntrySize * file.entries.size() + kViewSize);
  // The count is only a number in the header; the loop below writes the actual entries whatever it
  // says.
  putI32(out, file.eventCount ? *file.eventCount : static_cast<int32_t>(file.entries.size()));
  for (int32_t w : {file.topCount, file.reserved1, file.reserved2, file.childFirst, file.childCount}) putI32(out, w);
  for (const EventEntry& e : file.entries) {
    putI32(out, e.state);
    out.insert(out.end(), e.body.begin(), e.body.end());
    // The kind follows the body in the stored layout, at byte 1028 of the entry, although the
    // struct declares it before the body.
    putI32(out, e.kind);
  }
  for (int32_t w : {file.view.x1, file.view.y1, file.view.x2, file.view.y2, file.view.colorKey}) putI32(out, w);
  // Patches overwrite bytes in place and cannot lengthen the output. They run in list order, so
  // the later one wins where two overlap.
  for (const Patch& p : file.patches) {
    if (p.offset > out.size() || p.bytes.size() > out.size() - p.offset)
      throw std::out_of_range("patch at " + std::to_string(p.offset) + " beyond the decoded bytes");
    std::copy(p.bytes.begin(), p.bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(p.offset));
  }
  return out;
}

Bytes writeEventFile(const EventFile& file, const EventFileFaults& faults) {
  Bytes decoded = eventFileDecoded(file);
  int32_t size = faults.declaredSize ? *faults.declaredSize : static_cast<int32_t>(decoded.size());
  // Adding as unsigned lets a large delta wrap around instead of causing signed overflow.
  size = static_cast<int32_t>(static_cast<uint32_t>(size) + static_cast<uint32_t>(faults.declaredSizeDelta));
  Bytes out;
  putI32(out, size);
  Bytes coded = zeroRunEncode(decoded, faults.coding);
  out.insert(out.end(), coded.begin(), coded.end());
  // Truncation counts the size word too, and comes before the garbage so that the extra bytes are
  // not cut off again.
  if (faults.truncateAt) out = truncated(std::move(out), *faults.truncateAt);
  return withGarbage(std::move(out), faults.garbage);
}

std::optional<StoredEventFile> decodeEventFile(std::span<const uint8_t> stored) {
  if (stored.size() < 4) return std::nullopt;
  return StoredEventFile{loadI32(stored), zeroRunDecode(stored.subspan(4))};
}

static std::optional<EventFile> fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

std::optional<EventFile> parseEventFile(std::span<const uint8_t> decoded, std::string* error) {
  // Must come first: it makes the header reads valid and keeps the unsigned subtractions below
  // from wrapping.
  if (decoded.size() < kHeaderSize + kViewSize)
    return fail(error, "decoded bytes " + std::to_string(decoded.size()) + " shorter than header and view");
  int32_t count = loadI32(decoded);
  if (count < 0) return fail(error, "negative entry count " + std::to_string(count));
  std::size_t n = static_cast<std::size_t>(count);
  // Dividing the actual length avoids multiplying an untested count. For 2 entries, 2108 - 44 =
  // 2064 bytes, which is 2 times 1032 with no remainder.
  if ((decoded.size() - kHeaderSize - kViewSize) / kEntrySize != n ||
      (decoded.size() - kHeaderSize - kViewSize) % kEntrySize != 0)
    return fail(error, "decoded bytes " + std::to_string(decoded.size()) + " do not hold " +
                           std::to_string(count) + " entries");
  EventFile file;
  auto word = [&](std::size_t o) { return loadI32(decoded.subspan(o, 4)); };
  file.topCount = word(4);
  file.reserved1 = word(8);
  file.reserved2 = word(12);
  file.childFirst = word(16);
  file.childCount = word(20);
  file.entries.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t o = kHeaderSize + i * kEntrySize;
    EventEntry& e = file.entries[i];
    e.state = word(o);
    std::copy_n(decoded.begin() + static_cast<std::ptrdiff_t>(o + 4), kBodySize, e.body.begin());
    e.kind = word(o + 4 + kBodySize);
  }
  std::size_t v = kHeaderSize + n * kEntrySize;
  file.view = {word(v), word(v + 4), word(v + 8), word(v + 12), word(v + 16)};
  return file;
}

std::optional<EventFile> readEventFile(std::span<const uint8_t> stored, std::string* error) {
  std::optional<StoredEventFile> s = decodeEventFile(stored);
  if (!s) return fail(error, "shorter than the size word");
  // The size word counts decoded bytes, not stored ones. The sign is tested before the cast, which
  // would turn a negative size into a huge one.
  if (s->declaredSize < 0 || static_cast<std::size_t>(s->declaredSize) != s->decoded.size())
    return fail(error, "declared size " + std::to_string(s->declaredSize) + " but " +
                           std::to_string(s->decoded.size()) + " bytes decoded");
  return parseEventFile(s->decoded, error);
}

EventFile normalized(const EventFile& file) {
  std::string why;
  // The round trip through bytes folds the patches into the fields. If the count in the laid-out
  // header disagrees with the entries, parsing fails and this throws.
  std::optional<EventFile> f = parseEventFile(eventFileDecoded(file), &why);
  if (!f) throw std::invalid_argument("description does not lay out as a readable file: " + why);
  return *f;
}

}  // namespace gamedata
