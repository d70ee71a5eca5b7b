#include "media/d3d/flats.h"

#include <algorithm>
#include <cmath>

#include "core/numeric.h"
#include "media/d3d/device.h"
#include "media/d3d/fill_modes.h"
#include "media/draw/draw_state.h"
#include "media/draw/error_box.h"
#include "media/draw/sprites.h"

namespace el4D {

namespace {

constexpr uint32_t kLockWait = 1;

FlatSlot* slotOf(int32_t flat) { return flat >= 0 && flat < kFlatSlots ? &FlatTable[flat] : nullptr; }

// A flat that was handed out: an id of 1..4095 (0 is the camera record), the slot in use. Ids reach
// here from scene data through the event flats, so every operation on a flat goes through this.
FlatSlot* flatOf(int32_t flat) {
  FlatSlot* f = flat != 0 ? slotOf(flat) : nullptr;
  return f != nullptr && f->fvf > 0 && f->fvf < 0xFFFF ? f : nullptr;
}

bool hasVertexFormat(const FlatSlot& f) { return f.fvf == kFvfScreen || f.fvf == kFvfVertex || f.fvf == kFvfLitVertex; }

// A corner's channel as the diffuse colour takes it: trunc(value * 255), held to 0..255 so that a value
// outside 0..1 (a blend percent above 100 or below 0 from the data) cannot spill into the next channel.
uint32_t channelValue(float v) { return static_cast<uint32_t>(std::clamp(Num::TruncToInt(v * 255.0f), 0, 255)); }

void packDiffuse(FlatSlot& f) {
  for (int k = 0; k < kFlatVertices; ++k)
    f.vertices[k].diffuse = channelValue(f.alpha[k]) * 16777216u + channelValue(f.red[k]) * 65536u +
                            channelValue(f.green[k]) * 256u + channelValue(f.blue[k]);
}

// The vertex writing every operation ends with: between a lock and its unlock, nothing when the lock
// is refused (the flat's own fields keep the new values for the next write that gets through).
template <class Write>
void writeVertices(int32_t flat, Write write) {
  if (Flat::Lock(flat, kLockWait) == 0) return;
  write(FlatTable[flat]);
  Flat::Unlock(flat);
}

// The rectangle (x, y, width, height): 0 (x, y + height), 1 (x, y), 2 (x + width, y + height), 3 (x + width, y).
void place(FlatSlot& f) {
  const float xs[4] = {f.x, f.x, f.x + f.width, f.x + f.width};
  const float ys[4] = {f.y + f.height, f.y, f.y + f.height, f.y};
  for (int k = 0; k < kFlatVertices; ++k) {
    f.vertices[k].x = xs[k];
    f.vertices[k].y = ys[k];
  }
}

void setTexCoords(FlatSlot& f, float uLeft, float uRight, float vTop, float vBottom) {
  const float us[4] = {uLeft, uLeft, uRight, uRight}, vs[4] = {vBottom, vTop, vBottom, vTop};
  for (int k = 0; k < kFlatVertices; ++k) {
    f.vertices[k].u = us[k];
    f.vertices[k].v = vs[k];
  }
}

// The texture coordinates of a source rectangle in a picture of iw x ih: (s + 0.5) / (size + 0.5).
void sourceCoords(FlatSlot& f, float sx1, float sy1, float sx2, float sy2, float iw, float ih) {
  setTexCoords(f, (sx1 + 0.5f) / (iw + 0.5f), (sx2 + 0.5f) / (iw + 0.5f), (sy1 + 0.5f) / (ih + 0.5f),
               (sy2 + 0.5f) / (ih + 0.5f));
}

// The picture size loaded into the flat's texture sprite (before the texture rule sized its surface).
void pictureSize(const FlatSlot& f, float& w, float& h) {
  const bool slot = f.texture >= 0 && f.texture < elDraw::kSpriteSlots;
  w = slot ? static_cast<float>(elDraw::SpriteImageWidth[f.texture]) : 0.0f;
  h = slot ? static_cast<float>(elDraw::SpriteImageHeight[f.texture]) : 0.0f;
}

// The placements' first step: the flat's rectangle := (x, y, width, height), and the picture size of
// its texture. false for a flat id outside the table.
bool takePlace(int32_t flat, float x, float y, float width, float height, float& iw, float& ih) {
  FlatSlot* f = flatOf(flat);
  if (f == nullptr) return false;
  f->x = x;
  f->y = y;
  f->width = width;
  f->height = height;
  pictureSize(*f, iw, ih);
  return true;
}

// Create and Load: the first free slot from 1, made; `texture` is the sprite slot or -1.
int32_t make(const char* location, int32_t texture) {
  int32_t id = 1;
  while (id < kFlatSlots && FlatTable[id].fvf != 0) ++id;
  if (id == kFlatSlots) return elDraw::ErrorBox(location, "オブジェクト数が多過ぎます", 0);
  Flat::Release(id);
  FlatSlot& f = FlatTable[id];
  f.fvf = kFvfScreen;
  f.vertexCount = kFlatVertices;
  f.indexCount = kFlatIndices;
  if (CreateVertexBuffer(id) == 0) {
    Flat::Release(id);
    return 0;
  }
  for (platform::ScreenVertex& v : f.vertices) {
    v = platform::ScreenVertex{};
    v.rhw = 0.99f;
    v.diffuse = 0xFFFFFFFFu;
    v.specular = 0xFF000000u;
  }
  f.indices = {0, 1, 2, 1, 3, 2};
  Flat::SetColor(id, 1, 1, 1);
  Flat::SetAlpha(id, 1);
  if (texture == -1) {
    Flat::SetUVs(id, 0, 0, 1, 0, 0, 1, 1, 1);
  } else {
    f.texture = texture;
    const bool slot = elDraw::IsSlot(texture);
    f.width = slot ? elDraw::SpriteTable[texture].width : 0;
    f.height = slot ? elDraw::SpriteTable[texture].height : 0;
    Flat::SetUVs(id, 0.01f, 0.01f, 0.99f, 0.01f, 0.01f, 0.99f, 0.99f, 0.99f);
  }
  return id;
}

}  // namespace

int32_t CreateVertexBuffer(int32_t flat) {
  FlatSlot* f = flatOf(flat);
  if (f == nullptr) return 0;
  if (f->vertexBuffer) return 1;
  // The buffers live in the slot; a flat asking for more than a quad cannot have them.
  if (f->vertexCount < 0 || f->vertexCount > kFlatVertices || f->indexCount < 0 || f->indexCount > kFlatIndices)
    return elDraw::ErrorBox("el4D::CreateVertexBuffer", "頂点バッファを生成できません", 0);
  f->vertexBuffer = true;
  return 1;
}

namespace Flat {

int32_t Create() { return make("el4D::Flat::Create", -1); }

int32_t Load(int32_t textureSlot) {
  // A slot outside the sprite table (-1 included, which would read as "no texture") is kept as one
  // past it: the flat then draws nothing, as for an empty slot.
  return make("el4D::Flat::Load", elDraw::IsSlot(textureSlot) ? textureSlot : elDraw::kSpriteSlots);
}

void Release(int32_t flat) {
  // The camera record (0) is never a flat: it stays.
  if (FlatSlot* f = flat != 0 ? slotOf(flat) : nullptr) *f = FlatSlot{};
}

int32_t Lock(int32_t flat, uint32_t) {
  FlatSlot* f = flatOf(flat);
  if (f == nullptr) return 0;
  f->lockCount += 1;
  if (f->lockCount == 0 && (!hasVertexFormat(*f) || !f->vertexBuffer)) {
    f->lockCount = -1;
    return 0;
  }
  return 1;
}

void Unlock(int32_t flat) {
  FlatSlot* f = flatOf(flat);
  if (f != nullptr && f->lockCount >= 0) f->lockCount -= 1;
}

void ResetMatrix(int32_t flat) {
  if (FlatSlot* f = slotOf(flat)) f->world = Matrix{};
}

void ApplyScale(int32_t flat) {
  FlatSlot* f = slotOf(flat);
  if (f == nullptr) return;
  Matrix scale;
  scale.m[0][0] = f->scaleX;
  scale.m[1][1] = f->scaleY;
  scale.m[2][2] = f->scaleZ;
  const Matrix world = f->world;
  MultiplyMatrix(&f->world, world, scale);
}

void SetPositions(int32_t flat, float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) {
  writeVertices(flat, [&](FlatSlot& f) {
    const float xs[4] = {x2, x0, x3, x1}, ys[4] = {y2, y0, y3, y1};
    for (int k = 0; k < kFlatVertices; ++k) {
      f.vertices[k].x = xs[k];
      f.vertices[k].y = ys[k];
    }
  });
}

void SetSourceRect(int32_t flat, float x1, float y1, float x2, float y2) {
  FlatSlot* f = flatOf(flat);
  if (f == nullptr) return;
  f->width = x2 - x1;
  f->height = y2 - y1;
  const bool slot = elDraw::IsSlot(f->texture);
  const float w = slot ? elDraw::SpriteTable[f->texture].width : 0.0f;
  const float h = slot ? elDraw::SpriteTable[f->texture].height : 0.0f;
  writeVertices(flat, [&](FlatSlot& s) {
    place(s);
    sourceCoords(s, x1, y1, x2, y2, w, h);
  });
}

void SetAlpha(int32_t flat, float alpha) {
  FlatSlot* f = flatOf(flat);
  if (f == nullptr) return;
  for (float& a : f->alpha) a = alpha;
  writeVertices(flat, packDiffuse);
}

void SetColor(int32_t flat, float r, float g, float b) {
  FlatSlot* f = flatOf(flat);
  if (f == nullptr) return;
  for (int k = 0; k < kFlatVertices; ++k) {
    f->red[k] = r;
    f->green[k] = g;
    f->blue[k] = b;
  }
  writeVertices(flat, packDiffuse);
}

void SetUVs(int32_t flat, float u0, float v0, float u1, float v1, float u2, float v2, float u3, float v3) {
  FlatSlot* f = flatOf(flat);
  if (f == nullptr) return;
  // Corners top-left, top-right, bottom-left, bottom-right are vertices 1, 3, 0, 2.
  const float us[4] = {u2, u0, u3, u1}, vs[4] = {v2, v0, v3, v1};
  for (int k = 0; k < kFlatVertices; ++k) {
    f->uv[k] = us[k];
    f->uv[4 + k] = vs[k];
  }
  writeVertices(flat, [](FlatSlot& s) {
    for (int k = 0; k < kFlatVertices; ++k) {
      s.vertices[k].u = s.uv[k];
      s.vertices[k].v = s.uv[4 + k];
    }
  });
}

void SetRhw(int32_t flat, float r0, float r1, float r2, float r3) {
  writeVertices(flat, [&](FlatSlot& f) {
    const float rhw[4] = {r0, r1, r2, r3};
    for (int k = 0; k < kFlatVertices; ++k) f.vertices[k].rhw = rhw[k];
  });
}

bool TexturePicture(int32_t flat, int32_t& width, int32_t& height) {
  const FlatSlot* f = slotOf(flat);
  if (f == nullptr || !hasVertexFormat(*f) || !f->vertexBuffer || elDraw::ObjectSurface(f->texture) == nullptr)
    return false;
  width = elDraw::SpriteImageWidth[f->texture];
  height = elDraw::SpriteImageHeight[f->texture];
  return true;
}

void Draw(int32_t flat) {
  FlatSlot* f = flatOf(flat);
  platform::Surface* target = elDraw::drawTarget;
  if (f == nullptr || !hasVertexFormat(*f) || !f->vertexBuffer || !device.ready || target == nullptr) return;
  if (f->texture != device.lastTexture) device.lastTexture = f->texture;
  // The texture is the sprite's surface as it is now; a texture slot whose sprite has gone draws nothing.
  const platform::Surface* texture = nullptr;
  if (f->texture != -1) {
    texture = elDraw::ObjectSurface(f->texture);
    if (texture == nullptr) return;
  }
  DrawFilled(*target, device.raster, texture, f->vertices.data(), f->vertexCount, f->indices.data(), f->indexCount,
             device.fill);
}

void DrawBlended(int32_t flat, int32_t mode) {
  SetBlendMode(mode);
  Draw(flat);
  device.raster.blend = false;
}

void Put(float x, float y, int32_t flat, float sx1, float sy1, float sx2, float sy2) {
  PutScaled(x, y, flat, sx1, sy1, sx2, sy2, sx2 - sx1, sy2 - sy1);
}

void PutScaled(float x, float y, int32_t flat, float sx1, float sy1, float sx2, float sy2, float width, float height) {
  float iw, ih;
  if (!takePlace(flat, x, y, width, height, iw, ih)) return;
  writeVertices(flat, [&](FlatSlot& s) {
    place(s);
    sourceCoords(s, sx1, sy1, sx2, sy2, iw, ih);
  });
  Draw(flat);
}

void PutRotated(float x, float y, float angle, int32_t flat, float sx1, float sy1, float sx2, float sy2, float width,
                float height) {
  float iw, ih;
  if (!takePlace(flat, x, y, width, height, iw, ih)) return;
  const float hw = width / 2, hh = height / 2, cx = x + hw, cy = y + hh;
  const float c = std::cos(angle), s = std::sin(angle);
  writeVertices(flat, [&](FlatSlot& slot) {
    const float dx[4] = {-hw, -hw, hw, hw}, dy[4] = {hh, -hh, hh, -hh};
    for (int k = 0; k < kFlatVertices; ++k) {
      slot.vertices[k].x = cx + dx[k] * c - dy[k] * s;
      slot.vertices[k].y = cy + dx[k] * s + dy[k] * c;
    }
    sourceCoords(slot, sx1, sy1, sx2, sy2, iw, ih);
  });
  Draw(flat);
}

}  // namespace Flat

}  // namespace el4D
