/*
 * Reads a game description line by line and builds the GameData that is later turned into files.
 * parseDescription splits a line into tokens, wraps them in a Statement, a cursor that reads
 * operands in order, and hands it to one Builder that lives for the whole text, so statements
 * about the same event file add up. Errors in a statement surface as DescriptionError with its
 * line number. GameData::files then encodes the collected parts in memory, and writeGameData
 * checks their names before writing. A row statement must come after the map statement of its
 * file.
 */
#include "gamedata/description.h"

#include "gamedata/command_names.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace gamedata {
namespace {

struct Token {
  std::string text;  // for a quoted token: the bytes after escapes and conversion to Shift-JIS
  bool quoted = false;
  std::string utf8;  // for a quoted token: the text after escapes, before conversion (file names)
};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A quoted string: UTF-8 text becomes Shift-JIS; \xNN puts one raw byte, \n \t \" \\ the usual ones.
std::string unquote(std::string_view s, std::size_t& i, int line, std::string& raw) {
  // Plain text gathers in utf8 and is converted in pieces, at a raw byte or at the closing quote.
  // A \xNN byte thus goes to the output untouched by the converter, and may be one that is not
  // valid text.
  std::string out, utf8;
  auto flush = [&] {
    if (utf8.empty()) return;
    try {
      out += toCp932(utf8);
    } catch (const std::exception& e) {
      throw DescriptionError(line, e.what());
    }
    raw += utf8;
    utf8.clear();
  };
  // On entry i stands on the opening quote; on return it stands just past the closing one, where
  // tokenize goes on.
  ++i;  // opening quote
  while (i < s.size() && s[i] != '"') {
    char c = s[i++];
    if (c != '\\') {
      utf8 += c;
      continue;
    }
    // A backslash at the very end of the line leaves i at the end, so the check after the loop
    // reports an unterminated string.
    if (i >= s.size()) break;
    char e = s[i++];
    if (e == 'x') {
      int hi = i < s.size() ? hexDigit(s[i]) : -1;
      int lo = i + 1 < s.size() ? hexDigit(s[i + 1]) : -1;
      if (hi < 0 || lo < 0) throw DescriptionError(line, "\\x needs two hex digits");
      // The text before the raw byte must be put out first, or the two would change places.
      flush();
      out += static_cast<char>(hi * 16 + lo);
      raw += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (e == 'n') {
      utf8 += '\n';
    } else if (e == 'r') {
      utf8 += '\r';
    } else if (e == 't') {
      utf8 += '\t';
    } else if (e == '"' || e == '\\') {
      utf8 += e;
    } else {
      throw DescriptionError(line, std::string("unknown escape \\") + e);
    }
  }
  if (i >= s.size()) throw DescriptionError(line, "unterminated string");
  ++i;  // closing quote
  flush();
  return out;
}

// Splits one line into words and quoted strings. A '#' starts a comment only where a token could
// start, so a#b is one word. A quote ends a bare word, so ab"cd" gives two tokens even without a
// space.
std::vector<Token> tokenize(std::string_view s, int line) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      Token t;
      t.quoted = true;
      t.text = unquote(s, i, line, t.utf8);
      tokens.push_back(std::move(t));
    } else {
      std::size_t start = i;
      while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r' && s[i] != '"') ++i;
      tokens.push_back({std::string(s.substr(start, i - start)), false, {}});
    }
  }
  return tokens;
}

// A cursor over the tokens of one line. The readers consume operands from left to right and report
// a missing or malformed one with the line number, so a handler just calls them in the order of
// the statement's syntax.
class Statement {
 public:
  Statement(std::vector<Token> tokens, int line) : tokens_(std::move(tokens)), line_(line) {}

  [[noreturn]] void error(const std::string& what) const { throw DescriptionError(line_, what); }
  bool more() const { return pos_ < tokens_.size(); }
  std::size_t left() const { return tokens_.size() - pos_; }
  const Token& peek() const {
    if (!more()) error("statement ends too early");
    return tokens_[pos_];
  }
  const Token& next() {
    const Token& t = peek();
    ++pos_;
    return t;
  }
  std::string word() { return next().text; }
  // A file name on disk: quoted names keep their UTF-8 form.
  std::string fileName() {
    const Token& t = next();
    return t.quoted ? t.utf8 : t.text;
  }
  // Moves on only when the keyword matches. A quoted token does not match, so a text that happens
  // to equal a keyword can still be given by quoting it.
  bool take(std::string_view keyword) {
    if (more() && !tokens_[pos_].quoted && tokens_[pos_].text == keyword) return ++pos_, true;
    return false;
  }
  // Handlers with a fixed list of operands call this last, so that surplus tokens are an error and
  // not silently ignored.
  void end() const {
    if (more()) error("unexpected \"" + tokens_[pos_].text + "\"");
  }

  // Decimal or 0x hex; hex up to 0xFFFFFFFF gives the word with that bit pattern.
  int32_t integer() {
    const Token& t = next();
    std::string_view s = t.text;
    bool negative = !s.empty() && s[0] == '-';
    if (negative || (!s.empty() && s[0] == '+')) s.remove_prefix(1);
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2), base = 16;
    uint64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    // from_chars stops at the first character it cannot use, so the end pointer must be checked
    // too: "12ab" would otherwise pass as 12. A second sign, as in "--5", fails here because the
    // target is unsigned.
    if (t.quoted || s.empty() || ec != std::errc() || end != s.data() + s.size())
      error("\"" + t.text + "\" is not a whole number");
    // The limit depends on sign and base. Decimal stops at 2147483647, a negative number may reach
    // -2147483648, and hex without a minus may fill the word, so 0xFFFFFFFF gives -1.
    uint64_t limit = negative ? 0x80000000ull : (base == 16 ? 0xFFFFFFFFull : 0x7FFFFFFFull);
    if (v > limit) error("\"" + t.text + "\" does not fit in 32 bits");
    uint32_t u = static_cast<uint32_t>(v);
    // Negating as unsigned also works for -2147483648, whose magnitude has no positive int32_t.
    return static_cast<int32_t>(negative ? 0u - u : u);
  }

  // Goes through integer(), so hex from 0x80000000 upwards counts as negative and is refused.
  std::size_t count() {
    int32_t v = integer();
    if (v < 0) error("a negative number where a count or offset is due");
    return static_cast<std::size_t>(v);
  }

  float real() {
    const Token& t = next();
    if (t.quoted || t.text.empty()) error("\"" + t.text + "\" is not a number");
    char* end = nullptr;
    errno = 0;
    float v = std::strtof(t.text.c_str(), &end);
    // strtof must have used the whole token; "1.5x" stops at the x and is refused. errno is
    // cleared beforehand because strtof sets it on a range error but does not reset it on success.
    if (*end != '\0' || errno == ERANGE) error("\"" + t.text + "\" is not a single-precision number");
    return v;
  }

  // A number or a name from a table.
  int32_t named(const std::function<int32_t(std::string_view)>& byName, const char* what) {
    // Only peeks, because integer() consumes the token itself. A number skips the table, so a
    // description can give values that have no name.
    const Token& t = peek();
    if (!t.quoted && !t.text.empty() && (t.text[0] == '-' || t.text[0] == '+' || (t.text[0] >= '0' && t.text[0] <= '9')))
      return integer();
    ++pos_;
    int32_t v = byName(t.text);
    if (v < 0) error(std::string("no ") + what + " named \"" + t.text + "\"");
    return v;
  }

  // Raw bytes: hex digit pairs ("2C", "2C00FF"), i32:N, f32:X, or a quoted string.
  Bytes bytes() {
    // Takes the rest of the statement, so it has to be the last operand read.
    Bytes out;
    while (more()) {
      const Token& t = next();
      std::string_view s = t.text;
      if (t.quoted) {
        out.insert(out.end(), s.begin(), s.end());
      } else if (s.starts_with("i32:") || s.starts_with("f32:")) {
        // A nested Statement reuses the number parsers and their error reports. It needs an empty
        // first token because reading starts at token 1. For example, i32:5 yields 05 00 00 00.
        Statement sub({Token{}, Token{std::string(s.substr(4)), false, {}}}, line_);
        if (s[0] == 'i') putI32(out, sub.integer());
        else putF32(out, sub.real());
      } else {
        if (s.size() % 2 != 0) error("\"" + t.text + "\" is not a run of hex byte pairs");
        for (std::size_t k = 0; k < s.size(); k += 2) {
          int hi = hexDigit(s[k]), lo = hexDigit(s[k + 1]);
          if (hi < 0 || lo < 0) error("\"" + t.text + "\" is not a run of hex byte pairs");
          out.push_back(static_cast<uint8_t>(hi * 16 + lo));
        }
      }
    }
    return out;
  }

 private:
  std::vector<Token> tokens_;
  std::size_t pos_ = 1;  // token 0 is the statement's name
  int line_;
};

int32_t stateByName(std::string_view n) {
  if (n == "inactive") return kInactive;
  if (n == "data") return kDataHolderState;
  if (n == "stopped") return kStopped;
  if (n == "active") return kActive;
  return -1;
}

int32_t kindByName(std::string_view n) {
  struct Named { std::string_view name; int32_t kind; };
  static constexpr Named names[] = {{"sprite", kSprite}, {"data", kDataHolder},   {"include", kInclude},
                                    {"layer", kLayer},   {"tilemap", kTileMap},   {"zlayer", kZLayer},
                                    {"ylayer", kYLayer}, {"emitter", kEmitter},   {"pausedemitter", kPausedEmitter}};
  for (const Named& x : names)
    if (x.name == n) return x.kind;
  return -1;
}

// Collects the statements of all lines into data. Most handlers create what they name at first
// mention, so event statements need no header before them.
class Builder {
 public:
  GameData data;

  void statement(Statement& st, const std::string& name) {
    if (name == "scene") return sceneRecord(st);
    if (name == "setting") return setting(st);
    if (name == "scenelast") {
      scene().lastIndex = st.integer();
      return st.end();
    }
    if (name == "events") return eventsHeader(st);
    if (name == "view") return view(st);
    if (name == "event") return event(st);
    if (name == "field") return field(st);
    if (name == "drawtext") return drawText(st);
    if (name == "line") return line(st);
    if (name == "include") return include(st);
    if (name == "anim") return anim(st);
    if (name == "patch") return patch(st);
    if (name == "bodypatch") return bodyPatch(st);
    if (name == "fault") return fault(st);
    if (name == "map") return map(st);
    if (name == "row") return row(st);
    if (name == "text") return text(st);
    st.error("unknown statement \"" + name + "\"");
  }

 private:
  // The scene comes into being with the first statement that needs it; without one, files() puts
  // out no scene.scn.
  SceneFile& scene() {
    if (!data.scene) data.scene.emplace();
    return *data.scene;
  }

  // Ties a file name to the kind of its first statement. Later statements of the same kind pass,
  // while a name used for an event file cannot also become a map or a text.
  void claim(Statement& st, const std::string& file, const char* kind) {
    auto [it, fresh] = kinds_.emplace(file, kind);
    if (!fresh && it->second != kind)
      st.error("\"" + file + "\" is already " + it->second + ", not " + kind);
  }

  GameData::Events& events(Statement& st) {
    std::string file = st.fileName();
    claim(st, file, "an event data file");
    return data.events[file];
  }

  EventEntry& entry(Statement& st, GameData::Events& ev) {
    std::size_t index = st.count();
    if (index >= 100000) st.error("entry index too large");
    return ev.file.entry(index);
  }

  void sceneRecord(Statement& st) {
    int32_t number = st.integer();
    int32_t type = st.named(sceneTypeByName, "record type");
    std::string text = st.word();
    st.end();
    // Lengths are counted in converted bytes, not characters: 64 two-byte characters make 128
    // bytes and are too long.
    if (text.size() >= kSceneTextSize) st.error("record text longer than 127 bytes");
    scene().add(number, type, text);
  }

  void setting(Statement& st) {
    int32_t code = st.named(sceneTypeByName, "setting");
    std::string text = st.word();
    st.end();
    if (text.size() >= kSceneTextSize) st.error("setting text longer than 127 bytes");
    scene().setting(code, text);
  }

  void eventsHeader(Statement& st) {
    GameData::Events& ev = events(st);
    // Header words may come in any order, and a repeated word overwrites the earlier value. Where
    // a word takes two numbers, the comma operator makes sure the first is read first.
    while (st.more()) {
      if (st.take("count")) ev.file.eventCount = st.integer();
      else if (st.take("top")) ev.file.topCount = st.integer(), ev.topGiven = true;
      else if (st.take("reserved")) ev.file.reserved1 = st.integer(), ev.file.reserved2 = st.integer();
      else if (st.take("child")) ev.file.childFirst = st.integer(), ev.file.childCount = st.integer();
      else st.error("unknown header word \"" + st.word() + "\"");
    }
  }

  void view(Statement& st) {
    GameData::Events& ev = events(st);
    SceneView& v = ev.file.view;
    v.x1 = st.integer();
    v.y1 = st.integer();
    v.x2 = st.integer();
    v.y2 = st.integer();
    // The key is optional; without it colorKey keeps the value it had.
    if (st.take("key")) {
      // The four values are read into variables first because the order in which function
      // arguments are evaluated is not fixed, and integer() moves the cursor.
      int32_t mode = st.integer(), r = st.integer(), g = st.integer(), b = st.integer();
      v.colorKey = SceneView::key(mode, r, g, b);
    }
    st.end();
  }

  void event(Statement& st) {
    GameData::Events& ev = events(st);
    EventEntry& e = entry(st, ev);
    while (st.more()) {
      if (st.take("state")) e.state = st.named(stateByName, "state");
      else if (st.take("kind")) e.kind = st.named(kindByName, "kind");
      else st.error("expected state or kind, not \"" + st.word() + "\"");
    }
  }

  void field(Statement& st) {
    GameData::Events& ev = events(st);
    EventEntry& e = entry(st, ev);
    std::string name = st.word();
    std::optional<FieldInfo> f = findField(name);
    if (!f) st.error("no record field named \"" + name + "\"");
    // The field's type picks the parser, so 1.5 is an error for a whole-number field.
    if (f->type == FieldType::Float) e.setReal(f->offset, st.real());
    else e.setWord(f->offset, st.integer());
    st.end();
  }

  void drawText(Statement& st) {
    GameData::Events& ev = events(st);
    EventEntry& e = entry(st, ev);
    std::string text = st.word();
    st.end();
    // Unlike the scene texts, a text that fills the field to the last byte is accepted.
    if (text.size() > kDrawTextSize) st.error("drawText holds at most 12 bytes");
    e.setDrawText(text);
  }

  void line(Statement& st) {
    GameData::Events& ev = events(st);
    EventEntry& e = entry(st, ev);
    int32_t n = st.integer();
    if (n < 0 || n >= kProgramLines) st.error("program line outside 0..49");
    ScriptLine l;
    l.opcode = st.named(opcodeByName, "command");
    int32_t* operands[] = {&l.a1, &l.a2, &l.a3, &l.a4};
    // Operands left out keep the defaults of ScriptLine; a fifth one is caught by end().
    for (int32_t* a : operands)
      if (st.more()) *a = st.integer();
    st.end();
    e.setLine(n, l);
  }

  void include(Statement& st) {
    GameData::Events& ev = events(st);
    EventEntry& e = entry(st, ev);
    int32_t first = st.integer(), count = st.integer();
    std::string name = st.word();
    st.end();
    if (name.size() > 127) st.error("include file name longer than 127 bytes");
    e.setInclude(first, count, name);
  }

  void anim(Statement& st) {
    GameData::Events& ev = events(st);
    EventEntry& e = entry(st, ev);
    std::vector<int32_t> ends;
    while (st.more()) ends.push_back(st.integer());
    if (ends.size() > kMaxAnimations) st.error("more than 252 animations");
    e.setAnimation(ends);
  }

  void patch(Statement& st) {
    GameData::Events& ev = events(st);
    std::size_t offset = st.count();
    ev.file.patch(offset, st.bytes());
  }

  void bodyPatch(Statement& st) {
    GameData::Events& ev = events(st);
    EventEntry& e = entry(st, ev);
    std::size_t offset = st.count();
    Bytes b = st.bytes();
    // The offset is tested first so that the subtraction cannot wrap. With a 1024-byte body, 4
    // bytes at offset 1020 fit and 5 do not.
    if (offset > kBodySize || b.size() > kBodySize - offset) st.error("patch runs past the 1024-byte body");
    e.patch(offset, b);
  }

  // Sets one fault per statement; several statements for the same file combine, and a repeated
  // setting replaces the earlier one.
  void fault(Statement& st) {
    GameData::Events& ev = events(st);
    EventFileFaults& f = ev.faults;
    if (st.take("size")) f.declaredSize = st.integer();
    else if (st.take("sizedelta")) f.declaredSizeDelta = st.integer();
    else if (st.take("truncate")) f.truncateAt = st.count();
    else if (st.take("maxrun")) {
      int32_t v = st.integer();
      if (v < 1 || v > 255) st.error("maxrun must be 1..255");
      f.coding.maxRun = v;
    } else if (st.take("emptypairs")) f.coding.emptyPairsAfterRun = static_cast<int>(st.count());
    else if (st.take("leadingpairs")) f.coding.leadingEmptyPairs = static_cast<int>(st.count());
    else if (st.take("lonezero")) f.coding.trailingLoneZero = true;
    else if (st.take("garbage")) {
      Bytes g = st.bytes();
      // Garbage is the exception: repeated statements append, in the order of the description.
      f.garbage.insert(f.garbage.end(), g.begin(), g.end());
    } else st.error("unknown fault \"" + st.word() + "\"");
    st.end();
  }

  void map(Statement& st) {
    std::string file = st.fileName();
    claim(st, file, "a map file");
    int32_t w = st.integer(), h = st.integer();
    // The product is taken in 64 bits, since two int32_t sizes can overflow 32. The limit is
    // 67108864 cells, so 8192 by 8192 just passes.
    if (w < 0 || h < 0 || static_cast<int64_t>(w) * h > 64 * 1024 * 1024) st.error("map size out of range");
    int32_t cellSize = st.integer(), tileset = st.integer(), columns = st.integer();
    MapFile m = MapFile::make(w, h, cellSize, tileset, columns);
    while (st.more()) {
      if (st.take("outside")) m.outsideValue = st.integer();
      else if (st.take("area")) m.areaWidth = st.integer(), m.areaHeight = st.integer();
      else st.error("expected outside or area, not \"" + st.word() + "\"");
    }
    // A second map statement for the same file replaces the map together with the rows set so far.
    data.maps[file] = std::move(m);
  }

  void row(Statement& st) {
    std::string file = st.fileName();
    // A lookup that does not create the map, because a row alone gives no width or height to make
    // one from.
    auto it = data.maps.find(file);
    if (it == data.maps.end()) st.error("row before the map statement of \"" + file + "\"");
    MapFile& m = it->second;
    int32_t y = st.integer();
    if (y < 0 || y >= m.height) st.error("row outside the map");
    // A short row is allowed; the cells to its right keep their values.
    for (int32_t x = 0; st.more(); ++x) {
      if (x >= m.width) st.error("more cells than the map is wide");
      int32_t v = st.integer();
      if (v < 0 || v > 255) st.error("a cell holds 0..255");
      m.cell(x, y) = static_cast<uint8_t>(v);
    }
  }

  void text(Statement& st) {
    std::string file = st.fileName();
    claim(st, file, "a text file");
    TextFile t;
    // Recognised only straight after the file name. Further on, the word inverted is an ordinary
    // string.
    if (st.take("inverted")) t.inverted = true;
    while (st.more()) {
      // An unquoted tail ends the list of strings: the next token becomes the tail, and end()
      // rejects whatever follows it.
      if (st.take("tail")) {
        t.tail = st.word();
        break;
      }
      t.strings.push_back(st.word());
    }
    st.end();
    // The search runs over converted bytes. '%' is 0x25, and second bytes in code page 932 start
    // at 0x40, so it cannot match half of a two-byte character.
    for (const std::string& s : t.strings)
      if (s.find("%%") != std::string::npos || (!s.empty() && s.back() == '%'))
        st.error("a string that holds \"%%\" or ends in '%' would not read back");
    if (t.tail.find("%%") != std::string::npos) st.error("the tail holds \"%%\"");
    data.texts[file] = std::move(t);
  }

  // File name to the kind it was first used as, kept by claim().
  std::map<std::string, std::string> kinds_;
};

}  // namespace

std::vector<std::pair<std::string, Bytes>> GameData::files() const {
  std::vector<std::pair<std::string, Bytes>> out;
  if (scene) out.emplace_back("scene.scn", writeSceneFile(*scene));
  for (const auto& [name, ev] : events) {
    // Works on a copy, since this method is const and the derived topCount must not end up in the
    // stored data. A top given in the description stands, even when it disagrees with the number
    // of entries.
    EventFile f = ev.file;
    if (!ev.topGiven) f.topCount = static_cast<int32_t>(f.entries.size());
    out.emplace_back(name, writeEventFile(f, ev.faults));
  }
  for (const auto& [name, m] : maps) out.emplace_back(name, writeMapFile(m));
  for (const auto& [name, t] : texts) out.emplace_back(name, writeTextFile(t));
  return out;
}

GameData parseDescription(std::string_view text) {
  Builder b;
  int lineNo = 0;
  std::size_t pos = 0;
  // The <= lets an empty text or one ending in a newline yield a last empty line, which is skipped
  // below. After the final line pos becomes size + 1 and the loop ends.
  while (pos <= text.size()) {
    std::size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    ++lineNo;
    std::vector<Token> tokens = tokenize(text.substr(pos, eol - pos), lineNo);
    pos = eol + 1;
    if (tokens.empty()) continue;
    if (tokens[0].quoted) throw DescriptionError(lineNo, "a statement starts with its name");
    // The Statement gets its own copy of the tokens, so tokens[0] is still there for the call
    // below.
    Statement st(tokens, lineNo);
    try {
      b.statement(st, tokens[0].text);
    } catch (const DescriptionError&) {
      // Passed on unchanged because it already carries its line; other exceptions, thrown by code
      // that knows no line numbers, get one below.
      throw;
    } catch (const std::exception& e) {
      throw DescriptionError(lineNo, e.what());
    }
  }
  // The move has to be spelled out: data is a member of b, and a plain return would copy it.
  return std::move(b.data);
}

void writeGameData(const GameData& data, const std::string& outDir) {
  namespace fs = std::filesystem;
  // Everything is encoded and all names are checked before the folder is created, so a failure in
  // either step writes nothing.
  std::vector<std::pair<std::string, Bytes>> files = data.files();
  for (const auto& [name, bytes] : files) {
    fs::path rel(name);
    bool climbs = false;
    // Compares whole path parts, so a..b is an ordinary name, while maps/../x is refused although
    // it would end up inside the folder.
    for (const fs::path& part : rel)
      if (part == "..") climbs = true;
    // An absolute name is refused because joining it with / would discard outDir.
    if (name.empty() || rel.is_absolute() || climbs)
      throw std::runtime_error("file name \"" + name + "\" leaves the output folder");
  }
  fs::create_directories(outDir);
  for (const auto& [name, bytes] : files) writeFileBytes((fs::path(outDir) / name).string(), bytes);
}

}  // namespace gamedata
