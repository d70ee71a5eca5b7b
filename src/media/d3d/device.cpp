/*
 * Picks a rasteriser, records its abilities in the shared `device` record and turns the engine's
 * render settings into changes of that record. Init needs elDraw::drawTarget, the screen format
 * and the screen size beforehand; it then publishes the texture limits to elDraw::textureRule,
 * clears FlatTable and applies the starting states. Of the calls here only Clear writes pixels:
 * the setters store values that Flat::Draw reads when it runs, so a change affects later draws and
 * not earlier ones. Flat slot 0 is no quad but the camera record, whose world matrix SetView moves
 * into the view transform.
 */
#include "media/d3d/device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/numeric.h"
#include "media/draw/draw_state.h"
#include "media/draw/error_box.h"
#include "media/draw/sprites.h"

namespace el4D {

namespace {

// What a device tells about itself when the devices are listed. There is one: the software rasteriser.
struct DeviceDescription {
  bool hardware;     // rasterises in hardware
  bool reference;    // the reference rasteriser
  bool transform;    // transforms and lights in hardware
  uint32_t renderDepths, zDepths;  // bit depths it renders and buffers depth in, as bits (16 -> 1 << 16 ...)
  uint16_t textureCaps;
  uint32_t minWidth, minHeight, maxWidth, maxHeight;
};

// The mask keeps the shift below 32, so a depth of 32 wraps to bit 0: 16 gives 0x10000, 24 gives
// 0x1000000 and 32 gives 1. Both the table and the test against it must go through this function
// to agree.
constexpr uint32_t depthBit(int bits) { return 1u << (bits & 31); }

constexpr DeviceDescription kDevices[] = {
    {false, false, false, depthBit(16) | depthBit(32), depthBit(16) | depthBit(24) | depthBit(32), 0, 1, 1,
     platform::kMaxTextureSide, platform::kMaxTextureSide},
};

int32_t displayBpp() { return elDraw::screenFormat.bytesPerPixel == 4 ? 32 : 16; }

// One pass over the devices with the current selection flags: the first accepted sets the device
// values and ends the pass.
bool enumerateDevices() {
  Device& d = device;
  for (const DeviceDescription& dev : kDevices) {
    // Cleared before the tests, so a pass that accepts nothing leaves no flags of an earlier
    // choice behind.
    d.deviceFlags = 0;
    d.textureCaps = 0;
    const uint16_t sel = d.deviceSelectFlags;
    // With bits 0 and 1 both clear only hardware passes; bit 0 demands a software device, bit 1
    // the reference one.
    if ((sel & 3) == 0 && !dev.hardware) continue;
    if ((sel & 1) != 0 && dev.hardware) continue;
    if ((sel & 2) != 0 && !dev.reference) continue;
    // The display's depth has to be among both the render depths and the depth-buffer depths.
    if ((sel & 4) != 0 && ((dev.renderDepths & depthBit(displayBpp())) == 0 || (dev.zDepths & depthBit(displayBpp())) == 0))
      continue;
    d.deviceFlags = kDeviceChosen | (dev.hardware ? kDeviceHardware : 0) | (dev.transform ? kDeviceTransform : 0);
    d.textureCaps = dev.textureCaps;
    // Every factor pair of the engine's blend modes is there.
    d.canAlpha = d.canAdd = d.canDarken = d.canNegative = d.canMultiply = 1;
    d.textureMinWidth = dev.minWidth;
    d.textureMinHeight = dev.minHeight;
    d.textureMaxWidth = dev.maxWidth;
    d.textureMaxHeight = dev.maxHeight;
    return true;
  }
  return false;
}

// The first device that rasterises in hardware, else the first that does not (with the selection
// flags at 0); a depth demand (bit 2) is dropped before falling back.
bool chooseDevice() {
  // Flags of 0 fail the first pass, since the one device is software; they become 1 and the last
  // pass accepts it. Flags of 3 demand the reference device and end in failure, because bit 0
  // already rules out the fallback. The altered flags stay in `device`, so a later Init starts
  // from them.
  Device& d = device;
  if (enumerateDevices()) return true;
  if ((d.deviceSelectFlags & 4) != 0) {
    d.deviceSelectFlags &= static_cast<uint16_t>(~4u);
    if (enumerateDevices()) return true;
  }
  if ((d.deviceSelectFlags & 1) != 0) return false;
  d.deviceSelectFlags = static_cast<uint16_t>((d.deviceSelectFlags & ~2u) | 1u);
  return enumerateDevices();
}

uint32_t packColor(float r, float g, float b) {
  return 0xFF000000u + static_cast<uint32_t>(Num::TruncToInt(r * 255.0f)) * 65536u +
         static_cast<uint32_t>(Num::TruncToInt(g * 255.0f)) * 256u + static_cast<uint32_t>(Num::TruncToInt(b * 255.0f));
}

}  // namespace

// Three passes, each with a looser demand, so list order only decides between formats that meet
// the same one. From kDeviceTextureFormats, 16 bits gives index 0 (A1R5G5B5) and 32 bits gives
// index 3 (A8R8G8B8).
int32_t ChooseTextureFormat(const platform::PixelFormat* formats, int32_t count, int32_t bpp) {
  auto bits = [](const platform::PixelFormat& f) { return static_cast<int32_t>(f.bytesPerPixel * 8); };
  auto hasAlpha = [](const platform::PixelFormat& f) { return f.mask[platform::kAlpha] != 0; };
  for (int32_t i = 0; i < count; ++i)
    if (hasAlpha(formats[i]) && formats[i].mask[platform::kAlpha] != 0xF000 && bits(formats[i]) == bpp) return i;
  for (int32_t i = 0; i < count; ++i)
    if (hasAlpha(formats[i]) && bits(formats[i]) == bpp) return i;
  for (int32_t i = 0; i < count; ++i)
    if (hasAlpha(formats[i])) return i;
  return -1;
}

int32_t Init() {
  Device& d = device;
  if (elDraw::drawTarget == nullptr) return elDraw::ErrorBox("el4D::Init", "Direct3D IMが取得できません", 0);
  if (!chooseDevice()) return elDraw::ErrorBox("el4D::Init", "Direct3D IMが見つかりません", 0);
  // No depth is kept (every z is 0 and draw order decides), so the depth buffer takes nothing. A new
  // device draws without blending, texture times diffuse.
  d.ready = true;
  // Has to come before SetViewport and the other setters below, whose values live in this
  // structure.
  d.raster = platform::RasterState{};

  d.textureFormatCount = 0;
  for (const platform::PixelFormat& f : kDeviceTextureFormats)
    if (f.bytesPerPixel >= 2 && d.textureFormatCount < kTextureFormatSlots) d.textureFormats[d.textureFormatCount++] = f;
  d.textureFormatIndex = ChooseTextureFormat(d.textureFormats, d.textureFormatCount, displayBpp());
  elDraw::textureRule.powerOfTwo = (d.textureCaps & kTexturePowerOfTwo) != 0;
  elDraw::textureRule.square = (d.textureCaps & kTextureSquare) != 0;
  elDraw::textureRule.minWidth = static_cast<int32_t>(d.textureMinWidth);
  elDraw::textureRule.minHeight = static_cast<int32_t>(d.textureMinHeight);
  elDraw::textureRule.maxWidth = static_cast<int32_t>(d.textureMaxWidth);
  elDraw::textureRule.maxHeight = static_cast<int32_t>(d.textureMaxHeight);

  // Every slot free. A slot already free is left unwritten: the table starts free (its start value is
  // part of the program's image), and writing all of it would copy each of its pages at start-up.
  static const FlatSlot kFree{};
  // The comparison covers padding bytes too; a slot that differs only there is merely rewritten.
  for (FlatSlot& f : FlatTable)
    if (std::memcmp(&f, &kFree, sizeof f) != 0) f = FlatSlot{};
  // Being above 0xFFFF, this value keeps slot 0 out of the range that Release and the flat
  // operations treat as a flat in use.
  FlatTable[0].fvf = kFvfCamera;

  SetViewport(0, 0, elDraw::screenWidth, elDraw::screenHeight);
  const int32_t vw = elDraw::screenWidth, vh = elDraw::screenHeight;
  // The aspect is height over width, 0.75 for 640 x 480, and a zero width gives 0 instead of a
  // division by zero. The angle is 60 degrees in radians.
  SetProjection(1.0f, 1000.0f, vw != 0 ? static_cast<float>(vh) / static_cast<float>(vw) : 0.0f, 1.0471976f);
  FlatSlot& camera = FlatTable[0];
  Matrix scale;
  scale.m[0][0] = camera.scaleX;
  scale.m[1][1] = camera.scaleY;
  scale.m[2][2] = camera.scaleZ;
  Matrix world = camera.world;
  MultiplyMatrix(&camera.world, world, scale);
  // Must follow the scaling, because it takes the camera's world matrix and resets it.
  SetView();

  d.fogEnabled = false;
  SetShadeMode(1);
  SetAlphaSource(2);
  SetTextureFilter(2, 2);

  d.textureManage = 1;
  d.clearColor = 0xFF000000u;
  SetAmbient(0.5f, 0.5f, 0.5f);
  return 1;
}

// The range test skips free slots and the camera record. Clearing `ready` is what makes
// BeginScene, Clear and Flat::Draw refuse from here on; the other settings stay until the next
// Init.
void Release() {
  for (FlatSlot& f : FlatTable)
    if (f.fvf > 0 && f.fvf < 0xFFFF) f = FlatSlot{};
  device.ready = false;
}

bool BeginScene() { return device.ready && elDraw::drawTarget != nullptr && !elDraw::drawTarget->busy(); }

void EndScene() {}

void Clear() {
  platform::Surface* target = elDraw::drawTarget;
  if (!device.ready || target == nullptr) return;
  // SetViewport stores its corners unchecked, so they are cut to the surface here: 800 x 600 on a
  // 640 x 480 target fills 640 x 480, and an empty rectangle fills nothing.
  const platform::Rect& v = device.raster.viewport;
  const platform::Rect r{std::max(v.left, 0), std::max(v.top, 0), std::min(v.right, target->width()),
                         std::min(v.bottom, target->height())};
  if (r.left < r.right && r.top < r.bottom)
    platform::fill(*target, r, platform::argbToPixel(target->format(), device.clearColor));
}

void SetClearColor(float r, float g, float b) { device.clearColor = packColor(r, g, b); }

void SetViewport(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  device.raster.viewport = platform::Rect{x1, y1, x2, y2};
  device.viewportRect[0] = x1;
  device.viewportRect[1] = y1;
  device.viewportRect[2] = x2;
  device.viewportRect[3] = y2;
}

// Depth runs from 0 at nearZ to 1 at farZ after the division by w, which m[2][3] sets to the
// incoming z. The two distances must differ and fov must not be 0, as both end up in divisors.
void SetProjection(float nearZ, float farZ, float aspect, float fov) {
  const float h = std::cos(fov / 2) / std::sin(fov / 2);
  const float q = farZ / (farZ - nearZ);
  Matrix p;
  p.m[0][0] = aspect * h;
  p.m[1][1] = h;
  p.m[2][2] = q;
  p.m[2][3] = 1;
  p.m[3][2] = -q * nearZ;
  p.m[3][3] = 0;
  device.projection = p;
}

// A second call without a new camera matrix in between makes the view identity.
void SetView() {
  device.view = FlatTable[0].world;
  FlatTable[0].world = Matrix{};
}

void SetAmbient(float r, float g, float b) { device.ambient = packColor(r, g, b); }

void SetTextureFilter(int32_t minFilter, int32_t magFilter) {
  if (magFilter == -1) magFilter = minFilter;
  auto apply = [](int32_t value, platform::TextureFilter& filter) {
    if (value == 1) filter = platform::TextureFilter::point;
    if (value == 2) filter = platform::TextureFilter::linear;
  };
  apply(minFilter, device.raster.minFilter);
  apply(magFilter, device.raster.magFilter);
}

// Shading and fill change together, so going from 3 back to 1 also restores solid fill. Fill is
// kept outside the raster state because DrawFilled, not the rasteriser, carries it out.
void SetShadeMode(int32_t mode) {
  if (mode < 1 || mode > 4) return;
  device.raster.shade = mode == 1 ? platform::ShadeMode::gouraud : platform::ShadeMode::flat;
  device.fill = mode == 3 ? FillMode::wireframe : mode == 4 ? FillMode::points : FillMode::solid;
}

void SetBlendMode(int32_t mode) {
  using platform::BlendFactor;
  Device& d = device;
  switch (mode) {
    case kBlendNone: d.raster.blend = false; break;
    case kBlendAlpha: SetBlendStates(d.canAlpha, BlendFactor::srcAlpha, BlendFactor::invSrcAlpha); break;
    case kBlendAdd: SetBlendStates(d.canAdd, BlendFactor::srcAlpha, BlendFactor::one); break;
    // The source colour drops out: a source alpha of 0.25 leaves 75% of the destination.
    case kBlendDarken: SetBlendStates(d.canDarken, BlendFactor::zero, BlendFactor::invSrcAlpha); break;
    // Source times (1 - destination), so a white source inverts the picture: 0.2 becomes 0.8.
    case kBlendNegative: SetBlendStates(d.canNegative, BlendFactor::invDestColor, BlendFactor::zero); break;
    // The sum is destination times (source colour + source alpha), so white with alpha 0 leaves
    // the destination as it is.
    case kBlendMultiply: SetBlendStates(d.canMultiply, BlendFactor::destColor, BlendFactor::srcAlpha); break;
    default: break;
  }
}

// The factors are stored even when `enable` is 0.
void SetBlendStates(int32_t enable, platform::BlendFactor src, platform::BlendFactor dest) {
  device.raster.blend = enable != 0;
  device.raster.srcBlend = src;
  device.raster.destBlend = dest;
}

void SetAlphaSource(int32_t mode) {
  device.raster.alphaSource = mode == 1 ? platform::AlphaSource::texture : platform::AlphaSource::modulate;
}

void DisableFog() { device.fogEnabled = false; }

// The product is built in a local matrix, so `out` may be the same object as `a` or `b`. With row
// vectors, a x b applies `a` first.
Matrix* MultiplyMatrix(Matrix* out, const Matrix& a, const Matrix& b) {
  Matrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  *out = r;
  return out;
}

}  // namespace el4D
