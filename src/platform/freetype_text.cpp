/*
 * Turns a requested face, weight, slant, size and angle into an open font, and its characters into
 * horizontal pixel runs. openFont looks for the request among the cached fonts; failing that,
 * resolve picks a file through the alias table and fontconfig, and size and transform prepare it.
 * glyph renders a character when it is first asked for and then serves it from the font's cache.
 * Fonts on one file share a FreeType face, so each has its own size object, to be activated before
 * work on that face. An id holds slot and generation, and goes stale when its slot is reused.
 */
#include "platform/freetype_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

// The face names games were written with, and the families that stand in for them.
struct Alias {
  const char* name;
  const char* family;
};
// Doubles as the fallback of resolve when fontconfig's best match for a name is some other family.
constexpr const char* kStandardGothic = "IPAGothic";
constexpr Alias kAliases[] = {
    {"標準ゴシック", "IPAGothic"},        {"標準明朝", "IPAMincho"},
    {"ＭＳ ゴシック", "IPAGothic"},       {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"ＭＳ 明朝", "IPAMincho"},           {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"ＭＳ ＵＩ ゴシック", "IPAPGothic"}, {"MS Gothic", "IPAGothic"},
    {"MS PGothic", "IPAPGothic"},         {"MS Mincho", "IPAMincho"},
    {"MS PMincho", "IPAPMincho"},         {"MS UI Gothic", "IPAPGothic"},
};

// Names compare as fontconfig compares families: ASCII letters without case.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Synthetic italic: x += y * 0.2, as a shear of the outline (16.16).
constexpr FT_Fixed kSlant = 0x3333;

// A glyph's runs, beyond which a font's cache starts again (a script can ask for large fonts).
constexpr size_t kMaxRunsPerFont = size_t{1} << 20;
constexpr size_t kMaxResolved = 256;

int16_t toInt16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

}  // namespace

// Font entries point at faces that files owns, and Resolved entries hold indexes into files. That
// vector only grows until the destructor runs, which keeps both good.
struct FreetypeText::State {
  struct FaceFile {
    std::string path;
    int index = 0;
    FT_Face face = nullptr;
  };
  // A face name with weight and slant, as fontconfig resolved it.
  struct Resolved {
    std::string name;
    bool bold = false, italic = false;
    int file = -1;  // into files; -1: nothing opens
    bool emboldened = false, slanted = false;
  };
  struct CachedGlyph {
    int32_t advance = 0;
    uint32_t firstRun = 0;
    uint32_t runCount = 0;
  };
  struct Font {
    bool used = false;
    uint32_t generation = 0;
    // The reading of useClock when openFont last made or found this font; metrics and glyph do not
    // change it.
    uint64_t lastUse = 0;
    // The request, as normalised.
    std::string face;
    int32_t height = 0;
    bool bold = false, italic = false;
    int32_t escapement = 0;

    FT_Face ftFace = nullptr;
    FT_Size size = nullptr;
    FontMetrics metrics;
    bool emboldened = false;
    bool transformed = false;
    FT_Matrix matrix{};
    std::array<int32_t, 128> ascii{};  // index into glyphs, -1 not yet made
    std::unordered_map<char32_t, uint32_t> index;
    std::vector<CachedGlyph> glyphs;
    std::vector<GlyphRun> runs;

    // The four go together: the two tables index glyphs, and glyphs index runs. A new Font needs
    // this call too, because its ascii starts as zeros, which would all name glyph 0.
    void forgetGlyphs() {
      ascii.fill(-1);
      index.clear();
      glyphs.clear();
      runs.clear();
    }
  };

  FT_Library library = nullptr;
  bool started = false;
  bool fontconfigStarted = false;
  bool listed = false;
  std::vector<FontFace> faceList;
  std::vector<FaceFile> files;
  std::vector<Resolved> resolved;
  std::array<Font, kCachedFonts> fonts;
  uint64_t useClock = 0;
  std::vector<uint8_t> rowBits;  // one bitmap row as set / not set, while runs are cut

  // Sizes go before their faces because FT_Done_Face frees the sizes still on a face, and faces go
  // before the library they belong to.
  ~State() {
    for (Font& f : fonts)
      if (f.size) FT_Done_Size(f.size);
    for (FaceFile& f : files)
      if (f.face) FT_Done_Face(f.face);
    if (library) FT_Done_FreeType(library);
    // fontconfig keeps what it read of its configuration until it is finished; a leak checker would
    // report it at exit otherwise.
    if (fontconfigStarted) FcFini();
  }

  void startFontconfig() {
    if (!fontconfigStarted) fontconfigStarted = FcInit() == FcTrue;
  }

  bool start() {
    if (!started) {
      started = true;
      if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    return library != nullptr;
  }

  // fontconfig's best match for a family: its file and face index, and whether it is that family.
  bool match(const char* family, bool bold, bool italic, std::string& path, int& index, bool& isFamily) {
    startFontconfig();
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontMatch expects both substitutions first: the configuration's rules, then defaults for
    // what the pattern leaves open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!found) return false;
    FcChar8* file = nullptr;
    bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file != nullptr;
    if (ok) {
      path = reinterpret_cast<const char*>(file);
      int i = 0;
      index = FcPatternGetInteger(found, FC_INDEX, 0, &i) == FcResultMatch ? i : 0;
      isFamily = false;
      FcChar8* name = nullptr;
      // fontconfig answers with its nearest font, so a match alone does not show that the family
      // is installed. A font can carry several family names, and any of them counts.
      for (int k = 0; FcPatternGetString(found, FC_FAMILY, k, &name) == FcResultMatch; ++k)
        if (sameName(reinterpret_cast<const char*>(name), family)) isFamily = true;
    }
    FcPatternDestroy(found);
    return ok;
  }

  // Returns an index into files, or -1. Each pair of path and index is opened once; a failure is
  // kept as a null face, so a broken file is not tried again for every request.
  int openFile(const std::string& path, int index) {
    for (size_t i = 0; i < files.size(); ++i)
      if (files[i].path == path && files[i].index == index) return files[i].face ? static_cast<int>(i) : -1;
    FaceFile f{path, index, nullptr};
    if (FT_New_Face(library, path.c_str(), index, &f.face) != 0) f.face = nullptr;
    // A symbol font keeps its glyphs in the symbol map only.
    if (f.face && !f.face->charmap) FT_Select_Charmap(f.face, FT_ENCODING_MS_SYMBOL);
    files.push_back(f);
    return f.face ? static_cast<int>(files.size() - 1) : -1;
  }

  // Searches the earlier answers first, failures included. The returned reference points into
  // resolved and holds only until the next call, which may clear the list or move it as it grows.
  const Resolved& resolve(std::string_view name, bool bold, bool italic) {
    for (const Resolved& r : resolved)
      if (r.bold == bold && r.italic == italic && r.name == name) return r;
    if (resolved.size() >= kMaxResolved) resolved.clear();

    Resolved r{std::string(name), bold, italic};
    std::string family(name);
    for (const Alias& a : kAliases)
      if (sameName(name, a.name)) family = a.family;
    std::string path;
    int index = 0;
    bool isFamily = false;
    bool found = !family.empty() && match(family.c_str(), bold, italic, path, index, isFamily);
    // isFamily is not consulted after this second match, so without IPAGothic installed its
    // nearest substitute is used.
    if (!found || !isFamily) found = match(kStandardGothic, bold, italic, path, index, isFamily);
    if (found) r.file = openFile(path, index);
    if (r.file >= 0) {
      // The face's own style decides (fontconfig reports a face it would embolden as bold).
      const FT_Face face = files[r.file].face;
      r.emboldened = bold && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0;
      r.slanted = italic && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0;
    }
    resolved.push_back(std::move(r));
    return resolved.back();
  }

  Font* fontOf(FontId id) {
    const uint32_t slot = (id.value & 0xFF) - 1;
    if (id.value == 0 || slot >= fonts.size()) return nullptr;
    Font& f = fonts[slot];
    if (!f.used || f.generation != (id.value >> 8)) return nullptr;
    return &f;
  }

  // The low byte is the slot plus one, so that no valid id is 0; the generation fills the 24 bits
  // above. Slot 2 in generation 5 gives 3 | 0x500 = 0x503, which fontOf takes apart again.
  static FontId idOf(size_t slot, const Font& f) {
    return FontId{static_cast<uint32_t>(slot + 1) | (f.generation << 8)};
  }

  // Sizes the font so that its cell (the face's ascender and descender) is `height` pixels, or its em
  // is -height pixels. For the IPA faces that stand in for the usual Japanese ones the cell is their
  // em square, as it is for those: a 24-pixel font sets its full-width characters 24 pixels apart.
  // (The descent of their OS/2 table is larger, and would make those characters 22 pixels wide.)
  static void size(Font& f, int32_t height) {
    FT_Face face = f.ftFace;
    const int64_t em = face->units_per_EM > 0 ? face->units_per_EM : 1000;
    int64_t ascent = 0, descent = 0;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType's descender is negative below the base line, hence the changes of sign. Faces
    // without these values fall back to the OS/2 table, whose version reads 0xFFFF when it is
    // missing, then to a split of the em.
    if (face->ascender - face->descender > 0) {
      ascent = face->ascender;
      descent = -face->descender;
    } else if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
      ascent = os2->usWinAscent;
      descent = os2->usWinDescent;
    } else {
      ascent = em * 4 / 5;
      descent = em - ascent;
    }
    const int64_t cellUnits = std::max<int64_t>(ascent + descent, 1);
    int64_t cell = 0, ppem26 = 0;  // 26.6 pixels per em
    // A positive height is the cell and gives the em; a negative one is the em and gives the cell.
    // With em 1000, ascent 900 and descent 300, height 24 gives 1536600 / 1200 = 1280, or 20
    // pixels per em; height -24 gives 1536, or 24 pixels, and a cell of 29300 / 1000 = 29.
    if (height > 0) {
      cell = height;
      ppem26 = std::max<int64_t>((height * em * 64 + cellUnits / 2) / cellUnits, 64);
    } else {
      ppem26 = int64_t{-height} * 64;
      cell = std::max<int64_t>((int64_t{-height} * cellUnits + em / 2) / em, 1);
    }
    // At 72 dots per inch a point is a pixel, so ppem26 goes in unchanged. The call acts on the
    // face's active size, so openFont must activate this font's own size first.
    if (FT_IS_SCALABLE(face)) FT_Set_Char_Size(face, 0, ppem26, 72, 72);
    else if (face->num_fixed_sizes > 0) FT_Select_Size(face, 0);

    FontMetrics& m = f.metrics;
    m.height = static_cast<int32_t>(cell);
    // The ascent is rounded and the descent takes the rest, so the two add up to the cell: for
    // height 24 above, 22200 / 1200 = 18 and 24 - 18 = 6.
    m.ascent = static_cast<int32_t>((ascent * cell + cellUnits / 2) / cellUnits);
    m.descent = m.height - m.ascent;
    const double ppem = ppem26 / 64.0;
    m.underlinePosition = std::max(1, static_cast<int32_t>(std::lround(-face->underline_position * ppem / em)));
    m.underlineThickness = std::max(1, static_cast<int32_t>(std::lround(face->underline_thickness * ppem / em)));
    m.escapement = f.escapement;
  }

  // The outline transform of a turned and slanted font (FreeType's y points up).
  static void transform(Font& f, bool slanted) {
    // Tenths of a degree to radians: 900 is a quarter turn, which without slant gives xx = 0, xy =
    // -65536, yx = 65536 and yy = 0.
    const double angle = f.escapement * (3.14159265358979323846 / 1800.0);
    const double c = std::cos(angle), s = std::sin(angle);
    const double shear = slanted ? kSlant / 65536.0 : 0.0;
    // Rotation times shear: [c -s; s c] x [1 shear; 0 1].
    auto fixed = [](double v) { return static_cast<FT_Fixed>(std::lround(v * 65536.0)); };
    f.matrix.xx = fixed(c);
    f.matrix.xy = fixed(c * shear - s);
    f.matrix.yx = fixed(s);
    f.matrix.yy = fixed(s * shear + c);
    f.transformed = f.escapement != 0 || slanted;
  }

  // Cuts a rendered glyph into runs (bold ones one pixel wider), appended to the font's runs.
  void cutRuns(Font& f, const FT_Bitmap& bmp, int32_t left, int32_t top) {
    const int32_t w = static_cast<int32_t>(bmp.width);
    // Two spare places: one for the extra pixel of a bold glyph, and one that stays clear.
    rowBits.assign(static_cast<size_t>(w) + 2, 0);
    for (uint32_t row = 0; row < bmp.rows; ++row) {
      const uint8_t* src = bmp.buffer + static_cast<ptrdiff_t>(row) * bmp.pitch;
      std::fill(rowBits.begin(), rowBits.end(), 0);
      for (int32_t x = 0; x < w; ++x) {
        bool on = false;
        switch (bmp.pixel_mode) {
          case FT_PIXEL_MODE_MONO: on = (src[x >> 3] >> (7 - (x & 7))) & 1; break;
          case FT_PIXEL_MODE_GRAY: on = src[x] >= 128; break;
          case FT_PIXEL_MODE_BGRA: on = src[x * 4 + 3] >= 128; break;
          default: break;
        }
        if (on) {
          rowBits[x] = 1;
          if (f.emboldened) rowBits[x + 1] = 1;
        }
      }
      // The bitmap's top counts upwards from the base line while y counts downwards: with top 10,
      // row 0 is at y = -10 and row 10 at 0.
      const int64_t y = int64_t{row} - top;
      for (int32_t x = 0; x < w + 2;) {
        if (!rowBits[x]) {
          ++x;
          continue;
        }
        // Runs are half open. Bits 0 1 1 0 with left 1 give a run from 2 to 4; in bold it is 2 to
        // 5, still one run, because the two strikes were merged in rowBits.
        int32_t end = x;
        while (end < w + 2 && rowBits[end]) ++end;
        f.runs.push_back(GlyphRun{toInt16(y), toInt16(int64_t{left} + x), toInt16(int64_t{left} + end)});
        x = end;
      }
    }
  }

  // Renders one character and appends its runs. A failed load or rendering gives a glyph without
  // runs, which glyph caches like any other, so the attempt is not repeated while the cache lasts.
  CachedGlyph render(Font& f, char32_t code) {
    CachedGlyph g;
    g.firstRun = static_cast<uint32_t>(f.runs.size());
    FT_Face face = f.ftFace;
    FT_Activate_Size(f.size);
    FT_UInt index = FT_Get_Char_Index(face, code);
    // Symbol maps commonly keep their characters from 0xF000 up, so code 0x41 is asked for again
    // as 0xF041.
    if (index == 0 && code < 0x100 && face->charmap && face->charmap->encoding == FT_ENCODING_MS_SYMBOL)
      index = FT_Get_Char_Index(face, 0xF000 + code);

    int32_t flags = FT_LOAD_TARGET_MONO;
    // The transform belongs to the shared face, so it is cleared here and again after the load;
    // otherwise another font on this face would inherit it.
    FT_Set_Transform(face, nullptr, nullptr);
    if (f.transformed) {
      // The advance along the base line is the upright one; the turned outline is drawn.
      if (FT_Load_Glyph(face, index, flags | FT_LOAD_NO_BITMAP) == 0)
        g.advance = static_cast<int32_t>((face->glyph->advance.x + 32) >> 6);
      FT_Set_Transform(face, &f.matrix, nullptr);
      flags |= FT_LOAD_NO_BITMAP;
    }
    const bool loaded = FT_Load_Glyph(face, index, flags) == 0;
    FT_Set_Transform(face, nullptr, nullptr);
    if (!loaded) return g;
    FT_GlyphSlot slot = face->glyph;
    if (!f.transformed) g.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
    if (f.emboldened) g.advance += 1;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return g;
    cutRuns(f, slot->bitmap, slot->bitmap_left, slot->bitmap_top);
    g.runCount = static_cast<uint32_t>(f.runs.size()) - g.firstRun;
    return g;
  }
};

FreetypeText::FreetypeText() : state_(std::make_unique<State>()) {}
FreetypeText::~FreetypeText() = default;

// The list is built on the first call and not changed afterwards, so the spans handed out stay
// good while this object lives.
std::span<const FontFace> FreetypeText::faces() {
  State& s = *state_;
  if (s.listed) return s.faceList;
  s.listed = true;
  for (const Alias& a : kAliases) s.faceList.push_back(FontFace{a.name, kCharsetShiftJis});

  std::map<std::string, uint8_t> families;  // byte order of the names
  s.startFontconfig();
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_LANG, FC_SYMBOL, static_cast<char*>(nullptr));
  if (pattern && objects) {
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
      for (int i = 0; i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        uint8_t charset = kCharsetAnsi;
        FcLangSet* langs = nullptr;
        FcBool symbol = FcFalse;
        if (FcPatternGetLangSet(font, FC_LANG, 0, &langs) == FcResultMatch &&
            FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual)
          charset = kCharsetShiftJis;
        else if (FcPatternGetBool(font, FC_SYMBOL, 0, &symbol) == FcResultMatch && symbol)
          charset = kCharsetSymbol;
        FcChar8* name = nullptr;
        for (int k = 0; FcPatternGetString(font, FC_FAMILY, k, &name) == FcResultMatch; ++k) {
          // A family keeps the charset of the first of its files met here; only a file that covers
          // Japanese changes it later.
          uint8_t& c = families.try_emplace(reinterpret_cast<const char*>(name), charset).first->second;
          if (charset == kCharsetShiftJis) c = kCharsetShiftJis;
        }
      }
      FcFontSetDestroy(set);
    }
  }
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);

  for (const auto& [name, charset] : families) {
    bool alias = false;
    for (const Alias& a : kAliases) alias = alias || sameName(name, a.name);
    if (!alias) s.faceList.push_back(FontFace{name, charset});
  }
  return s.faceList;
}

FontId FreetypeText::openFont(const FontSpec& spec) {
  State& s = *state_;
  int32_t height = std::clamp(spec.height, -kMaxFontHeight, kMaxFontHeight);
  if (height == 0) height = kDefaultFontHeight;
  const bool bold = spec.weight >= 600;
  // In C++ -900 % 3600 is -900; adding 3600 before the second remainder gives 2700.
  const int32_t escapement = ((spec.escapement % 3600) + 3600) % 3600;

  for (size_t i = 0; i < s.fonts.size(); ++i) {
    State::Font& f = s.fonts[i];
    if (f.used && f.height == height && f.bold == bold && f.italic == spec.italic && f.escapement == escapement &&
        f.face == spec.face) {
      f.lastUse = ++s.useClock;
      return State::idOf(i, f);
    }
  }
  if (!s.start()) return FontId{};
  const State::Resolved& r = s.resolve(spec.face, bold, spec.italic);
  if (r.file < 0) return FontId{};

  // A free place, or the one used longest ago.
  size_t slot = 0;
  for (size_t i = 0; i < s.fonts.size(); ++i) {
    if (!s.fonts[i].used) {
      slot = i;
      break;
    }
    if (s.fonts[i].lastUse < s.fonts[slot].lastUse) slot = i;
  }
  State::Font& f = s.fonts[slot];
  // Font has no destructor of its own, so the old size must go before the assignment below drops
  // its handle.
  if (f.size) FT_Done_Size(f.size);
  // Taken before the slot is reset: going on from the old number is what makes the replaced font's
  // ids fail in fontOf.
  const uint32_t generation = (f.generation + 1) & 0xFFFFFF;
  f = State::Font{};
  f.generation = generation;
  f.ftFace = s.files[r.file].face;
  if (FT_New_Size(f.ftFace, &f.size) != 0) {
    f.size = nullptr;
    return FontId{};
  }
  FT_Activate_Size(f.size);
  f.used = true;
  f.lastUse = ++s.useClock;
  f.face = std::string(spec.face);
  f.height = height;
  f.bold = bold;
  f.italic = spec.italic;
  f.escapement = escapement;
  f.emboldened = r.emboldened;
  State::size(f, height);
  State::transform(f, r.slanted);
  f.forgetGlyphs();
  return State::idOf(slot, f);
}

bool FreetypeText::metrics(FontId font, FontMetrics& out) {
  const State::Font* f = state_->fontOf(font);
  if (!f) return false;
  out = f->metrics;
  return true;
}

// Returns false only for an id that fontOf refuses; a character that could not be rendered gives
// true with no runs. The pointer in out leads into the font's own vector and holds until glyph
// next renders for this font or the slot is reused.
bool FreetypeText::glyph(FontId font, char32_t code, Glyph& out) {
  State& s = *state_;
  State::Font* f = s.fontOf(font);
  if (!f) return false;
  int32_t at = -1;
  if (code < 128) {
    at = f->ascii[code];
  } else {
    auto it = f->index.find(code);
    if (it != f->index.end()) at = static_cast<int32_t>(it->second);
  }
  if (at < 0) {
    // Checked before rendering, so the glyph about to be made is not thrown away with the rest;
    // the vector can pass the limit by that glyph's runs.
    if (f->runs.size() > kMaxRunsPerFont) f->forgetGlyphs();
    const State::CachedGlyph g = s.render(*f, code);
    at = static_cast<int32_t>(f->glyphs.size());
    f->glyphs.push_back(g);
    if (code < 128) f->ascii[code] = at;
    else f->index.emplace(code, static_cast<uint32_t>(at));
  }
  const State::CachedGlyph& g = f->glyphs[static_cast<size_t>(at)];
  out.advance = g.advance;
  out.runs = g.runCount ? f->runs.data() + g.firstRun : nullptr;
  out.runCount = g.runCount;
  return true;
}

FreetypeText& freetypeText() {
  static FreetypeText text;
  return text;
}

}  // namespace platform
