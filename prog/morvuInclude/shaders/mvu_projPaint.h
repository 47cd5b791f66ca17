// Projective painting into mesh textures: a source image projected onto one render element's
// texture through its texture coordinates; the texel rasteriser that walks a triangle's texels in
// texture space with a one-texel border and a coverage mask (so adjacent triangles paint a shared
// texel once), the bit array behind the masks, and the decoding of painted vertex channels.
#pragma once
#include <math/mvu_math3d.h>
#include <shaders/mvu_shaderMesh.h>

#include <stdint.h>

class BaseTexture;
class IAllocator;
struct TexImage32;

struct Bitarray
{
  int32_t capacity = 0; // in 32-bit words
  int32_t count = 0;    // in bits
  uint32_t *words = nullptr;
  IAllocator *allocator;

  explicit Bitarray(IAllocator *allocator);
  ~Bitarray();
  Bitarray(const Bitarray &) = delete;
  Bitarray &operator=(const Bitarray &) = delete;

  // Bits between the old and the new count read clear.
  void resize(int bits);
  void clearAll();
  bool get(int bit) const { return (words[bit >> 5] >> (bit & 31)) & 1; }
  void set(int bit) { words[bit >> 5] |= 1u << (bit & 31); }
  void reset(int bit) { words[bit >> 5] &= ~(1u << (bit & 31)); }
};

// Types CHANNEL_FLOAT2..4 read floats, CHANNEL_SHORT2/4 int16 values; modes 3..7 scale by
// 1/1024..1/16384, mode 0 keeps the values. False for any other type or mode.
bool decode_vertex_channel(float *out, const uint8_t *src, int type, int mode, int count);

// Exclusive bounds in unwrapped texel coordinates.
struct PaintRect
{
  int left, top, right, bottom;
};

// Visits the texels of triangles in a width x height texture. Texels outside the texture wrap.
// With a coverage mask every texel is written once per paint (until finish): a visit that writes
// nothing (the point falls outside the projection) leaves the texel to a neighbouring triangle. A
// paint mask limits the visit to the texels whose bit is set.
class TexelRaster
{
public:
  // True when the texel was written.
  using Visit = bool (*)(void *context, int x, int y, int wrappedX, int wrappedY);

  // The coverage mask must start clear; it grows to width x height bits when short.
  TexelRaster(int width, int height, Bitarray *coverage, const Bitarray *paintMask);

  // uv: the triangle's texture coordinates sorted by v ascending (A, B, C); clip (umin, vmin, umax,
  // vmax) narrows the rows and spans to a footprint, null visits the whole triangle.
  void rasterize(const float uv[3][2], const float *clip, Visit visit, void *context);

  // The changed rectangle clamped to the texture (false when nothing was visited); clears exactly
  // the coverage bits this paint set, wrapped ones included.
  bool finish(PaintRect *changed);

private:
  void visitSpan(int y, int x0, int x1, const float *clip, Visit visit, void *context);

  int width, height;
  Bitarray *coverage;
  const Bitarray *paintMask;
  PaintRect bounds;
};

// Wraps a texture coordinate above 1 or below 0 into [0, 1); values in [0, 1] stay.
float wrap_paint_coord(float value);
// Orders the three vertices by v ascending.
void sort_paint_vertices_by_v(const float uv[3][2], int order[3]);

// Paints source (sourceRect: left, top, right, bottom in its texture coordinates) through projector
// (object space to s, t, depth) onto the element's texels of texture-coordinate set (paintUsage,
// paintUsageIndex), for triangles overlapping box. The destination is rawPixels (sized by dest) when
// given, else dest, else destImage. faceSelection 1 keeps every triangle, 2 and 3 pick by facing.
// False (nothing painted) for a texture not of the 32-bit format, an element without the painted
// channel, an unexpected channel type or mode, or a failed lock.
bool project_paint_element(const BBox3 &box, const TMatrix &projector, const float sourceRect[4], BaseTexture *source,
  BaseTexture *dest, const ShaderMesh::RElem &elem, int paintUsage, int paintUsageIndex, bool modulateByDestination,
  bool replaceColour, bool tintColour, const Color4 &colour, bool invertAlpha, bool singleSample, bool wholeTriangles,
  bool noCoverageMask, bool nearest, uint8_t *rawPixels, int rawPitch, int faceSelection, TexImage32 *destImage,
  const Bitarray *paintMask);
