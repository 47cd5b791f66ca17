// Private to the effects library: what the particle classes share to turn curves into packed
// colours, place their quads in depth order and draw triangle strips into the shared buffer.
#pragma once
#include <fx/mvu_fxInterface.h>
#include <math/mvu_math3d.h>

#include <stddef.h>
#include <stdint.h>
#include <vector>

inline float fx_clamp01(float v) { return v < 0 ? 0.f : v > 1 ? 1.f : v; }
// floor(256 v) inside (0, 1), 0 at or below 0 (and for NaN), 255 at or above 1.
inline uint32_t fx_byte(float v) { return !(v > 0) ? 0u : v >= 1 ? 255u : uint32_t(256.f * v); }
inline E3DCOLOR fx_argb(float r, float g, float b, float a)
{
  return E3DCOLOR(fx_byte(a) << 24 | fx_byte(r) << 16 | fx_byte(g) << 8 | fx_byte(b));
}
// The clip-space depth of a point (row vectors: column 2 of the view-projection matrix).
inline float fx_depth_key(const Point3 &p, const Matrix44 &vp)
{
  return p.x * vp.m[0][2] + p.y * vp.m[1][2] + p.z * vp.m[2][2] + vp.m[3][2];
}
// The order array of a sorted quad list: kept while its length matches, else 0, 1, 2, ...
void fx_keep_order(std::vector<int> &order, size_t count);
// Draws a built quad list with a blend mode and a texture, through the order array when sorted.
void fx_draw_quads(int blendMode, TextureId texture, std::vector<FxQuad> &quads, bool sorted, std::vector<int> &order);
// Frames of an atlas of the blob's columns and rows (each at least 1), kept within an int.
inline int fx_atlas_frames(int columns, int rows)
{
  const int64_t n = int64_t(columns) * rows;
  return n > (1 << 30) ? 1 << 30 : int(n);
}
// The atlas frame nearest to x - 0.5 (ties to even), wrapped into 0 .. frames - 1.
int fx_atlas_frame(float x, int frames);

// A vertex of the shared effect buffer.
struct FxVertex
{
  Point3 pos;
  E3DCOLOR color;
  Point2 tc;
};
static_assert(sizeof(FxVertex) == 24);

// Vertices and strip indices for ribbons of up to a given number of points; one per class, grown
// by loads and never shrunk, so drawing allocates nothing.
struct FxStripScratch
{
  std::vector<FxVertex> verts;
  std::vector<int> indices; // (2k, 2k + 1, 2k + 2), (2k + 1, 2k + 3, 2k + 2) for quad k

  void grow(int segments);
  // The first 2 n vertices as a strip of 2 n - 2 triangles into the shared buffer.
  void draw(int points);
};
