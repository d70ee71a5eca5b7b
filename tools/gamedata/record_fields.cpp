/*
 * Resolves a field name to a byte offset and type from two constant tables. Single words are
 * looked up first by exact name; what is left is tried as a letter and a decimal index into an
 * array of four-byte words. No state is kept, and a name that fits neither gives nullopt.
 */
#include "gamedata/record_fields.h"

#include <charconv>

namespace gamedata {
namespace {

struct NamedField {
  std::string_view name;
  int32_t offset;
  FieldType type;
};

constexpr FieldType I = FieldType::Int;
constexpr FieldType F = FieldType::Float;

// Offsets rise through the record, and the last word ends at 0x400, the full 1024 bytes. The jumps
// after 0x0DC and 0x144 leave room for the lettered arrays below.
constexpr NamedField kFields[] = {
    {"cInitX", 0x000, I},      {"cInitY", 0x004, I},      {"initZ", 0x008, I},
    {"cHitRan", 0x00C, I},     {"cParent", 0x010, I},     {"cMAngle", 0x014, I},
    {"cMSpeed", 0x018, F},     {"layerLink", 0x01C, I},   {"dLayer", 0x020, I},
    {"cHitDir", 0x024, I},     {"cActEvt", 0x028, I},     {"waveSign", 0x02C, I},
    {"fxPhase", 0x030, F},     {"tileScrollX", 0x034, F}, {"tileScrollY", 0x038, F},
    {"cDataCp", 0x03C, I},     {"prevAnim", 0x040, I},    {"cXpos", 0x044, F},
    {"cYpos", 0x048, F},       {"cZpos", 0x04C, F},       {"cXnpos", 0x050, F},
    {"cYnpos", 0x054, F},      {"cZnpos", 0x058, F},      {"dSXsiz", 0x05C, I},
    {"dSYsiz", 0x060, I},      {"initSrcX1", 0x064, I},   {"initSrcY1", 0x068, I},
    {"initSrcX2", 0x06C, I},   {"initSrcY2", 0x070, I},   {"animDef", 0x074, I},
    {"cNowAnm", 0x078, I},     {"cNowFrm", 0x07C, I},     {"cAnimSp", 0x080, I},
    {"dAngle", 0x084, I},      {"dDwType", 0x088, I},     {"dFallSp", 0x08C, I},
    {"dWaveWt", 0x090, I},     {"dWaveSz", 0x094, I},     {"dWaveSp", 0x098, I},
    {"dWaveMd", 0x09C, I},     {"dTilXSp", 0x0A0, I},     {"dTilYSp", 0x0A4, I},
    {"dDwSize", 0x0A8, I},     {"dLineIv", 0x0AC, I},     {"dGapSz", 0x0B0, I},
    {"dBlend", 0x0B4, I},      {"dZoom", 0x0B8, F},       {"dDrawFn", 0x0BC, I},
    {"dBMPID", 0x0C0, I},      {"sheetCols", 0x0C4, I},   {"cellW", 0x0C8, I},
    {"cellH", 0x0CC, I},       {"motionMode", 0x0D0, I},  {"cXadd", 0x0D4, F},
    {"cYadd", 0x0D8, F},       {"cZadd", 0x0DC, F},       {"programEvent", 0x118, I},
    {"pc", 0x11C, I},          {"cRetVal", 0x120, I},     {"attachFrame", 0x124, I},
    {"cAnmCnt", 0x128, I},     {"cHitEvt", 0x12C, I},     {"cHitX1", 0x130, I},
    {"cHitY1", 0x134, I},      {"cHitX2", 0x138, I},      {"cHitY2", 0x13C, I},
    {"cScrCnt", 0x140, I},     {"cNowFlg", 0x144, I},     {"centerX", 0x3D8, I},
    {"centerY", 0x3DC, I},     {"dDrawX1", 0x3E0, I},     {"dDrawY1", 0x3E4, I},
    {"dDrawX2", 0x3E8, I},     {"dDrawY2", 0x3EC, I},     {"cXaddcp", 0x3F0, F},
    {"cYaddcp", 0x3F4, F},     {"dXdwpos", 0x3F8, F},     {"dYdwpos", 0x3FC, F},
};

struct NamedArray {
  char prefix;
  int32_t offset;
  int32_t count;
  FieldType type;
};

// The extents must not run into the plain fields: twelve words from 0x0E8 end at 0x118, where
// programEvent starts. The other three arrays lie end to end from 0x148 to 0x3C8.
constexpr NamedArray kArrays[] = {
    {'f', 0x0E8, 12, F},
    {'b', 0x148, 64, I},
    {'i', 0x248, 64, I},
    {'l', 0x348, 32, I},
};

}  // namespace

std::optional<FieldInfo> findField(std::string_view name) {
  for (const NamedField& f : kFields)
    if (f.name == name) return FieldInfo{f.offset, f.type};
  // A letter plus one or two digits is enough while no array has more than 100 elements; a larger
  // one would need this limit raised.
  if (name.size() < 2 || name.size() > 3) return std::nullopt;
  for (const NamedArray& a : kArrays) {
    // The prefixes are all different, so once one matches, a bad index can end the search at once.
    if (name[0] != a.prefix) continue;
    std::string_view digits = name.substr(1);
    if (digits.size() > 1 && digits[0] == '0') return std::nullopt;  // "b01" is no name
    int k = -1;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), k);
    // The whole rest must be used up by the number: "b1x" stops early and fails, while "b64"
    // parses but lies past the last element.
    if (ec != std::errc() || end != digits.data() + digits.size() || k < 0 || k >= a.count)
      return std::nullopt;
    // "b10" gives 0x148 + 40 = 0x170.
    return FieldInfo{a.offset + 4 * k, a.type};
  }
  return std::nullopt;
}

}  // namespace gamedata
