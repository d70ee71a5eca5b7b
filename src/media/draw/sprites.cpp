#include "media/draw/sprites.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/runtime.h"
#include "media/draw/bmp_reader.h"
#include "media/draw/draw_state.h"
#include "media/draw/error_box.h"
#include "media/draw/image_file.h"
#include "media/draw/png_reader.h"
#include "media/draw/resources.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/services.h"

namespace elDraw {

namespace {

// The generic failure code of a surface that could not be made or drawn on.
constexpr int32_t kFailCode = static_cast<int32_t>(0x80004005u);

int32_t FindFreeSlot() {
  for (int32_t i = kWorkSprites; i < kSpriteSlots; ++i)
    if (SpriteTable[i].name[0] == '\0') return i;
  return 0;
}

void ClearSlot(SpriteSlot& s) { s = SpriteSlot{}; }

void NameSlot(SpriteSlot& s, std::string_view name) {
  const size_t n = std::min(name.size(), sizeof s.name - 1);
  std::memcpy(s.name, name.data(), n);
  s.name[n] = '\0';
  s.fromPack = 0;
  s.reloadKind = 2;
}

std::unique_ptr<platform::Surface> MakeSurface(int32_t w, int32_t h, int32_t kind) {
  if (kind == 3) {
    // A picture larger than the device's texture limit is refused (the load reports its failure)
    // rather than squeezed into a texture that shows it at a fraction of its size.
    if (w > textureRule.maxWidth || h > textureRule.maxHeight) return nullptr;
    TextureSize(textureRule, w, h);
  }
  if (screenFormat.bytesPerPixel == 0) return nullptr;  // no display yet
  if (kind == 3) return platform::Surface::createTexture(w, h, textureRule.useFormat ? textureRule.format : screenFormat);
  return platform::Surface::create(w, h, screenFormat);
}

// One picture onto a new surface sized for the kind; the picture size goes to the slot's image size.
int32_t PictureToSlot(int32_t slot, const Bitmap& bmp, int32_t kind) {
  SpriteImageWidth[slot] = bmp.width;
  SpriteImageHeight[slot] = bmp.height;
  std::unique_ptr<platform::Surface> surface = MakeSurface(bmp.width, bmp.height, kind);
  if (!surface) return kFailCode;
  if (!CopyBitmapToSurface(surface.get(), &bmp, 0, 0, 0, 0)) return kFailCode;
  SpriteTable[slot].surface = std::move(surface);
  return 0;
}

// Fills a named slot with its picture, trying the sources in order:
//   1. a built-in bitmap named by the full name (program folder + name),
//   2. a BMP file of that full name,
//   3. a file of that full name made of the marker "T" and a BMP file image,
//   4. a built-in bitmap named by the bare name,
//   5. a PNG file of the bare name, optionally behind the marker "T".
// Returns 0 on success, else the code for the failure message (0 when no picture was found at all).
int32_t LoadInto(int32_t slot, std::string_view name, int32_t kind, int32_t* outFlag, bool& found) {
  found = false;
  const std::string full = MediaName(name);
  if (const Bitmap* res = FindBitmapResource(full)) {
    found = true;
    if (PictureToSlot(slot, *res, kind) == 0) return 0;
  }
  std::optional<std::vector<uint8_t>> fullBytes = ReadImageFile(full);
  if (!SpriteTable[slot].surface && fullBytes) {
    std::optional<Bitmap> bmp = DecodeBmp(*fullBytes);
    if (!bmp) bmp = DecodeMarkedBmp(*fullBytes);
    if (bmp) {
      found = true;
      if (PictureToSlot(slot, *bmp, kind) == 0) return 0;
    }
  }

  std::optional<Bitmap> decoded;
  const Bitmap* picture = FindBitmapResource(name);
  if (picture == nullptr) {
    if (full == name && fullBytes) decoded = DecodePng(*fullBytes);
    else decoded = LoadPngBitmap(name);
    if (decoded) picture = &*decoded;
  }
  if (picture == nullptr) return 0;
  found = true;
  const int32_t code = PictureToSlot(slot, *picture, kind);
  if (code == 0 && picture->bitsPerPixel == 32 && outFlag != nullptr) *outFlag = 1;
  return code;
}

std::string HexCode(int32_t code) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(code));
  return buf;
}

// Loads into a slot that already holds the name; on failure the message and false.
bool FillSlot(int32_t slot, std::string_view name, int32_t kind, int32_t* outFlag, const char* location) {
  bool found = false;
  const int32_t code = LoadInto(slot, name, kind, outFlag, found);
  SpriteSlot& s = SpriteTable[slot];
  if (!s.surface) {
    ErrorBox(location, "BMPファイルを読み込めません。:" + platform::cp932ToUtf8(name) + ":code:" +
                           HexCode(found ? (code != 0 ? code : kFailCode) : 0),
             code);
    return false;
  }
  SetSurfaceColorKey(*s.surface, loadColorKey);
  s.colorKey = loadColorKey;
  s.width = static_cast<uint16_t>(s.surface->width());
  s.height = static_cast<uint16_t>(s.surface->height());
  return true;
}

void PutRaw(uint8_t* p, uint32_t bytes, uint32_t raw) {
  p[0] = static_cast<uint8_t>(raw);
  p[1] = static_cast<uint8_t>(raw >> 8);
  if (bytes == 4) {
    p[2] = static_cast<uint8_t>(raw >> 16);
    p[3] = static_cast<uint8_t>(raw >> 24);
  }
}

}  // namespace

std::string MediaName(std::string_view name) {
  const std::string& dir = Engine::GetProgramDir();
  if (dir == "./" || dir.empty()) return std::string(name);
  if (platform::Files* files = platform::services().files) {
    std::string base = files->base();
    if (!base.empty() && base.back() != '/') base.push_back('/');
    if (base == dir) return std::string(name);
  }
  return dir + std::string(name);
}

void TextureSize(const TextureRule& rule, int32_t& w, int32_t& h) {
  auto pow2 = [](int32_t v) {
    int32_t p = 1;
    while (p < v && p < platform::Surface::kMaxSide) p <<= 1;
    return p;
  };
  if (rule.powerOfTwo) {
    w = pow2(w);
    h = pow2(h);
  }
  w = std::min(std::max(w, rule.minWidth), rule.maxWidth);
  h = std::min(std::max(h, rule.minHeight), rule.maxHeight);
  if (rule.square) w = h = std::max(w, h);
}

bool IsSlot(int32_t slot) { return slot >= 0 && slot < kSpriteSlots; }

platform::Surface* ObjectSurface(int32_t slot) {
  return IsSlot(slot) ? SpriteTable[slot].surface.get() : nullptr;
}

platform::Surface* DrawSource(int32_t slot) { return slot == 0 ? nullptr : ObjectSurface(slot); }

int32_t LoadObject(std::string_view name, int32_t kind, int32_t* outFlag) {
  if (outFlag != nullptr) *outFlag = 0;
  if (name.size() > kSpriteNameMax)
    return ErrorBox("elDraw::LoadObject", "ファイル名またはリソース名が長すぎます。:" + platform::cp932ToUtf8(name), 0);
  const int32_t slot = FindFreeSlot();
  if (slot == 0) return ErrorBox("elDraw::LoadObject", "オブジェクト数が多過ぎます", 0);
  NameSlot(SpriteTable[slot], name);
  if (!FillSlot(slot, name, kind, outFlag, "elDraw::LoadObject")) {
    ClearSlot(SpriteTable[slot]);
    return 0;
  }
  return slot;
}

int32_t CreateObject(int32_t width, int32_t height, int32_t kind) {
  const int32_t slot = FindFreeSlot();
  if (slot == 0) return ErrorBox("elDraw::CreateObject", "オブジェクト数が多過ぎます", 0);
  SpriteSlot& s = SpriteTable[slot];
  NameSlot(s, "*");
  s.surface = MakeSurface(width, height, kind);
  if (!s.surface) {
    ClearSlot(s);
    return ErrorBox("elDraw::CreateObject", "スプライトを作成できません", 0);
  }
  s.width = static_cast<uint16_t>(s.surface->width());
  s.height = static_cast<uint16_t>(s.surface->height());
  SetSurfaceColorKey(*s.surface, loadColorKey);
  s.colorKey = loadColorKey;
  return slot;
}

void ReleaseObject(int32_t slot) {
  // Work sprites belong to the display; a scene's image entry of 0 (a failed load) must not free them.
  if (slot < kWorkSprites || slot >= kSpriteSlots) return;
  SpriteSlot& s = SpriteTable[slot];
  // A slot whose reload failed holds its name without surface; releasing it frees the name too.
  if (!s.surface && s.name[0] == '\0') return;
  ClearSlot(s);
}

int32_t SwapObject(std::string_view name, int32_t slot, int32_t kind) {
  if (name.size() > kSpriteNameMax)
    return ErrorBox("elDraw::SwapObject", "ファイル名またはリソース名が長すぎます", 0);
  if (slot < kWorkSprites || slot >= kSpriteSlots) return 0;
  SpriteSlot& s = SpriteTable[slot];
  s.surface.reset();
  NameSlot(s, name);
  return FillSlot(slot, name, kind, nullptr, "elDraw::SwapObject") ? 1 : 0;
}

uint32_t MatchColor(platform::Surface& surface, int32_t colorref) {
  platform::SurfaceLock lock;
  if (surface.lock(lock) != platform::SurfaceResult::ok) return 0xFFFFFFFFu;
  uint32_t raw = 0;
  if (colorref == -1) {
    for (uint32_t i = 0; i < surface.format().bytesPerPixel; ++i) raw |= uint32_t{lock.bits[i]} << (8 * i);
  } else {
    raw = platform::colorToPixel(surface.format(), static_cast<uint32_t>(colorref));
  }
  surface.unlock();
  return raw;
}

void SetSurfaceColorKey(platform::Surface& surface, int32_t colorref) {
  surface.setColorKey(MatchColor(surface, colorref));
}

void SetObjectColorKey(int32_t slot, int32_t colorref) {
  platform::Surface* s = ObjectSurface(slot);
  if (s == nullptr) return;
  SpriteTable[slot].colorKey = colorref;
  SetSurfaceColorKey(*s, colorref);
}

void SetObjectColorKeyFromPixel(int32_t slot) {
  platform::Surface* s = ObjectSurface(slot);
  if (s == nullptr) return;
  SpriteTable[slot].colorKey = -1;
  s->setColorKey(MatchColor(*s, -1));
}

void ClearTarget() {
  if (drawTarget != nullptr) platform::fill(*drawTarget, platform::Rect{0, 0, screenWidth, screenHeight}, 0);
}

void ClearObject(int32_t slot) {
  if (platform::Surface* s = ObjectSurface(slot))
    platform::fill(*s, platform::Rect{0, 0, SpriteTable[slot].width, SpriteTable[slot].height}, 0);
}

void FillTargetWhite() {
  if (drawTarget != nullptr)
    platform::fill(*drawTarget, platform::Rect{0, 0, screenWidth, screenHeight}, fullColorMask);
}

void FillTargetRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value) {
  if (drawTarget == nullptr) return;
  // A 16-bit target takes the low half of the value; a 32-bit one keeps the whole colour.
  const uint32_t mask = drawTarget->format().bytesPerPixel == 4 ? 0xFFFFFFFFu : 0xFFFFu;
  platform::fill(*drawTarget, platform::Rect{x1, y1, x2, y2}, value & mask);
}

bool CopyBitmapToSurface(platform::Surface* surface, const Bitmap* bmp, int32_t sx, int32_t sy, int32_t w,
                         int32_t h) {
  if (surface == nullptr || bmp == nullptr) return false;
  if (w == 0) w = bmp->width;
  if (h == 0) h = bmp->height;
  platform::SurfaceLock lock;
  if (surface->lock(lock) != platform::SurfaceResult::ok) return false;
  const platform::PixelFormat& f = surface->format();
  // Indexed pictures convert their table once.
  std::vector<uint32_t> table(256, 0);
  for (size_t i = 0; i < std::min(table.size(), bmp->colorTable.size()); ++i) {
    const uint32_t rgb = bmp->colorTable[i];
    table[i] = platform::colorToPixel(f, ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
  }
  const int64_t dw = lock.width, dh = lock.height;
  for (int32_t y = 0; y < lock.height; ++y) {
    const int32_t srcY = sy + static_cast<int32_t>(y * static_cast<int64_t>(h) / dh);
    uint8_t* out = lock.bits + static_cast<ptrdiff_t>(y) * lock.pitch;
    if (srcY < 0 || srcY >= bmp->height) continue;
    const uint8_t* row = bmp->Row(srcY);
    for (int32_t x = 0; x < lock.width; ++x) {
      const int32_t srcX = sx + static_cast<int32_t>(x * static_cast<int64_t>(w) / dw);
      if (srcX < 0 || srcX >= bmp->width) continue;
      uint32_t raw = 0;
      switch (bmp->bitsPerPixel) {
        case 1: raw = table[(row[srcX >> 3] >> (7 - (srcX & 7))) & 1]; break;
        case 4: raw = table[(row[srcX >> 1] >> ((srcX & 1) ? 0 : 4)) & 0xF]; break;
        case 8: raw = table[row[srcX]]; break;
        case 24:
        case 32: {
          const uint8_t* p = row + srcX * (bmp->bitsPerPixel / 8);
          raw = platform::colorToPixel(f, (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]);
          if (bmp->bitsPerPixel == 32) raw |= platform::channelToField(f, platform::kAlpha, p[3]);
          break;
        }
        default: break;
      }
      PutRaw(out + static_cast<ptrdiff_t>(x) * f.bytesPerPixel, f.bytesPerPixel, raw);
    }
  }
  surface->unlock();
  return true;
}

void EmptySlots(int32_t first) {
  for (int32_t i = std::max(first, 0); i < kSpriteSlots; ++i) ClearSlot(SpriteTable[i]);
}

void ResetSprites() {
  EmptySlots(0);
  std::fill(std::begin(SpriteImageWidth), std::end(SpriteImageWidth), 0);
  std::fill(std::begin(SpriteImageHeight), std::end(SpriteImageHeight), 0);
  loadColorKey = 0;
  textureRule = TextureRule{};
}

}  // namespace elDraw
