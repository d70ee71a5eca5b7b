#include "render/layers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/event_table.h"
#include "core/globals.h"
#include "core/motion.h"
#include "media/draw/soft_primitives.h"
#include "render/draw_types.h"
#include "render/render_state.h"

namespace ObjDraw {

void SetClip(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const SceneViewRecord& v = Event::SceneView;
  x1 = std::max(x1, v.viewX1);
  y1 = std::max(y1, v.viewY1);
  x2 = std::min(x2, v.viewX2);
  y2 = std::min(y2, v.viewY2);
  elDraw::SetClipRect(x1, y1, x2, y2);
  if (Engine::s3DFlg != 0 && device3D.setViewport != nullptr) device3D.setViewport(x1, y1, x2, y2);
}

void RestoreClip() {
  const SceneViewRecord& v = Event::SceneView;
  elDraw::SetClipRect(v.viewX1, v.viewY1, v.viewX2, v.viewY2);
  if (Engine::s3DFlg != 0 && device3D.setViewport != nullptr)
    device3D.setViewport(v.viewX1, v.viewY1, v.viewX2, v.viewY2);
}

}  // namespace ObjDraw

namespace Layer {

namespace {

// The 3D draw types that zoom about their hot spot: a layer zooms their distance from its own.
bool ZoomsAboutHotSpot(int32_t drawFn) {
  switch (drawFn) {
    case 35: case 36: case 41: case 42: case 43: case 48: return true;
    default: return false;
  }
}

// The layer's scroll as a whole pixel: negative positions go to the next lower pixel.
int32_t ScrollPixel(float pos) {
  return Num::TruncToInt(pos < 0.0f ? static_cast<double>(pos) - 0.99 : static_cast<double>(pos));
}

struct LayerView {
  const ObjectRecord* layer;
  float zoom;  // the layer's dZoom as a factor
  int32_t scrollX, scrollY;
};

// Places one child for this frame and draws it.
void PlaceAndDraw(const LayerView& v, int32_t childIndex, ObjectRecord& c) {
  const ObjectRecord& l = *v.layer;
  c.cXpos = c.cXnpos;
  c.cYpos = c.cYnpos;
  c.cZpos = c.cZnpos;
  if (ZoomsAboutHotSpot(c.dDrawFn)) {
    const float m = l.dFallSp != 0 ? ObjDraw::ZoomFactor(v.zoom * c.dZoom) : v.zoom;
    c.dXdwpos = static_cast<float>(l.centerX) +
                m * ((c.cXnpos + static_cast<float>(c.centerX)) - (static_cast<float>(l.centerX) + l.cXnpos)) -
                static_cast<float>(c.centerX);
    c.dYdwpos = static_cast<float>(l.centerY) +
                m * ((c.cYnpos + static_cast<float>(c.centerY)) - (static_cast<float>(l.centerY) + l.cYnpos)) -
                static_cast<float>(c.centerY);
    const float ownZoom = c.dZoom;
    c.dZoom = v.zoom * ownZoom;
    ObjDraw::Draw(childIndex);
    c.dZoom = ownZoom;
    return;
  }
  c.dXdwpos = ObjDraw::LowerNegative(c.cXnpos - static_cast<float>(v.scrollX));
  c.dYdwpos = ObjDraw::LowerNegative(c.cYnpos - static_cast<float>(v.scrollY));
  ObjDraw::Draw(childIndex);
}

// A child of the layer: a sprite of the child range, active, in this layer.
inline const ObjectRecord* Child(const EventEntry& e, int32_t layerId) {
  return (e.EventKind == Event::Kind::Sprite && e.EventState == Event::State::Active &&
          e.body.obj.dLayer == layerId)
             ? &e.body.obj
             : nullptr;
}

enum class Order { Index, Depth, Bottom };

struct Keyed {
  int32_t index;
  float depth;     // Order::Depth
  int64_t bottom;  // Order::Bottom: a sum of two data words, so it cannot wrap
};

// Scratch for the sorting layers; grows to the largest child count seen and is then reused.
std::vector<Keyed>& SortScratch() {
  static std::vector<Keyed> scratch;
  return scratch;
}

// The sorting layers' draw order: each child, taken in ascending index, goes before the first
// earlier-placed child whose key is strictly greater, else at the end. With keys that order strictly
// that is a sort by key and then index. A NaN depth compares greater than nothing and nothing compares
// greater than it, which no sort expresses, so then the children are placed one at a time as described.
void OrderByDepth(std::vector<Keyed>& list) {
  const bool anyNaN = std::any_of(list.begin(), list.end(), [](const Keyed& k) { return std::isnan(k.depth); });
  if (!anyNaN) {
    // Ties broken by index give the stable order without the buffer a stable sort would allocate.
    std::sort(list.begin(), list.end(), [](const Keyed& a, const Keyed& b) {
      return a.depth < b.depth || (a.depth == b.depth && a.index < b.index);
    });
    return;
  }
  for (size_t i = 1; i < list.size(); ++i) {
    const Keyed k = list[i];
    size_t at = 0;
    while (at < i && !(list[at].depth > k.depth)) ++at;
    std::move_backward(list.begin() + static_cast<std::ptrdiff_t>(at), list.begin() + static_cast<std::ptrdiff_t>(i),
                       list.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    list[at] = k;
  }
}

template <Order order>
void Run(int32_t n) {
  // The child range is read before the layer's own mode runs.
  const Event::IndexRange children = Event::ChildRange();
  Event::RunMotion(n);
  const EventEntry* le = Event::At(n);
  if (le == nullptr || le->EventState != Event::State::Active || ObjDraw::skipDraw != 0) return;
  const ObjectRecord& l = le->body.obj;

  if (l.dDwType != 0) ObjDraw::SetClip(l.dDrawX1, l.dDrawY1, l.dDrawX2, l.dDrawY2);
  if (Engine::s3DFlg != 0) {
    ObjDraw::texMinFilter = l.dTilXSp != 0 ? 2 : 1;
    ObjDraw::texMagFilter = l.dTilYSp != 0 ? 2 : 1;
    if (ObjDraw::device3D.setTextureFilter != nullptr)
      ObjDraw::device3D.setTextureFilter(ObjDraw::texMinFilter, ObjDraw::texMagFilter);
  }
  const LayerView view{&l, ObjDraw::ZoomFactor(l.dZoom), ScrollPixel(l.cXnpos), ScrollPixel(l.cYnpos)};
  const int32_t layerId = l.dLayer;

  if constexpr (order == Order::Index) {
    for (int32_t i = children.begin; i < children.end; ++i) {
      EventEntry& e = Event::EventTable[i];
      if (Child(e, layerId) != nullptr) PlaceAndDraw(view, i, e.body.obj);
    }
  } else {
    std::vector<Keyed>& list = SortScratch();
    list.clear();
    // Index 0 is left out: a link of 0 ends the draw chain, so entry 0 can never be drawn by a sorting
    // layer, and taking it in would cut the chain short.
    for (int32_t i = std::max(children.begin, 1); i < children.end; ++i) {
      const ObjectRecord* c = Child(Event::EventTable[i], layerId);
      if (c == nullptr) continue;
      if constexpr (order == Order::Depth)
        list.push_back({i, c->cZnpos, 0});
      else
        list.push_back({i, 0.0f, static_cast<int64_t>(Num::TruncToInt(c->cYnpos)) + c->cHitY2});
    }
    if constexpr (order == Order::Depth)
      OrderByDepth(list);
    else
      std::sort(list.begin(), list.end(), [](const Keyed& a, const Keyed& b) {
        return a.bottom < b.bottom || (a.bottom == b.bottom && a.index < b.index);
      });
    for (const Keyed& k : list) {
      ObjectRecord& c = Event::EventTable[k.index].body.obj;
      PlaceAndDraw(view, k.index, c);
      c.layerLink = 0;
    }
  }

  ObjDraw::RestoreClip();
}

}  // namespace

void Update(int32_t n) { Run<Order::Index>(n); }
void UpdateZSorted(int32_t n) { Run<Order::Depth>(n); }
void UpdateYSorted(int32_t n) { Run<Order::Bottom>(n); }

}  // namespace Layer
