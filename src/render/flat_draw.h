// The 3D draw types (DrawFnTable slots 35, 36 and 41 to 48): a sprite event drawn by the 3D device as
// a textured screen-space quad of its flat (Scene::EventFlat), turned by `dAngle`, zoomed by `dZoom`
// about the cell's centre, blended by the device at `dBlend` percent; as digits or text made of quads;
// or stretched onto four free corners with perspective-correct texturing. The same handlers serve
// 16-bit and 32-bit back buffers (the device converts); they take their slots only while 3D drawing is
// on, and an event without a flat draws nothing.
#pragma once

#include <cstdint>
#include <span>

namespace ObjDraw {

// The ten handlers, as DrawFnTable holds them while 3D drawing is on.
void FlatAlpha(int32_t n);
void FlatAdd(int32_t n);
void FlatMultiply(int32_t n);
void FlatNumberAlpha(int32_t n);
void FlatNumberAdd(int32_t n);
void FlatQuadAlpha(int32_t n);
void FlatQuadAdd(int32_t n);
void FlatTextAlpha(int32_t n);
void FlatTextAdd(int32_t n);
void FlatTwoPass(int32_t n);

// The ten handlers with their DrawFnTable slots, in ascending order.
struct FlatType {
  int32_t slot;
  void (*draw)(int32_t n);
};
std::span<const FlatType> FlatTypes();

struct Point {
  float x = 0, y = 0;
};

// Whether the line through a1, a2 crosses the line through b1, b2 (false when they are parallel); the
// crossing goes to *out when out is given.
bool LineIntersect(Point* out, Point a1, Point a2, Point b1, Point b2);
// The distance of p from the line through a and b, signed by the side of a -> b it lies on:
// ((p.y - a.y)(b.x - a.x) - (p.x - a.x)(b.y - a.y)) / |b - a|; 0 when a and b coincide.
float SignedLineDistance(Point a, Point b, Point p);
float LineDistance(Point a, Point b, Point p);
// The reciprocal-w of the corners top-left, top-right, bottom-left, bottom-right (out[0..3]) that make
// a texture follow the quad in perspective: in proportion to the reciprocal depths of a flat rectangle
// seen so; a parallelogram gives four equal weights.
void QuadWeights(float (&out)[4], Point topLeft, Point topRight, Point bottomLeft, Point bottomRight);

// Gives the render layer its 3D device (device3D) when those entries are empty.
void Connect3D();

}  // namespace ObjDraw
