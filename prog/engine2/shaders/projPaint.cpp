// Projective painting of one render element: preparation, triangle culling by box, facing and the
// projector's footprint, sampling of the source and blending into the destination.
#include <shaders/mvu_projPaint.h>

#include <3d/mvu_baseTexture.h>
#include <3d/mvu_drv3dBuffers.h>
#include <3d/mvu_drv3dTex.h>
#include <image/mvu_image.h>
#include <memory/mvu_mem.h>
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_vertexChannels.h>
#include <win32/w32_window.h>

#include <math.h>

#include <algorithm>

namespace
{
// The locked source image at four bytes per texel. The part that may be sampled is held twice:
// left to bottom as fractions of the image for the mapping, x0 to y1 as whole texels for the
// bounds test. texel() checks nothing, so inside() has to pass first.
struct Source
{
  const uint8_t *pixels;
  int pitch, width, height;
  float left, top, right, bottom;
  int x0, y0, x1, y1; // texel rectangle, exclusive ends

  bool inside(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
  const uint8_t *texel(int x, int y) const { return pixels + y * pitch + x * 4; }
};

// What paint_texel() needs, handed through the raster as an untyped context. uv and pos are
// rewritten for each triangle, the rest stays fixed for the whole element, and projector points at
// the caller's matrix.
struct Job
{
  Source src;
  uint8_t *dst;
  int dstPitch, width, height;
  const TMatrix *projector;
  Color4 colour;
  bool modulate, replace, tint, invertAlpha, single, nearest;
  float uv[3][2];
  Point3 pos[3];
};

bool is_rgba32(BaseTexture *tex, TextureInfo *info)
{
  Tex *t = static_cast<Tex *>(tex);
  if (!t->getinfo(info, 0))
    return false;
  return (info->flags & 0xC0) == 0xC0 && (info->flags & 0x0F) == 0 && info->flags < 0x1000000;
}

// (s, t, depth) of the triangle's point under texture-space point (px, py).
Point3 project_point(const Job &job, float px, float py)
{
  const float(&uv)[3][2] = job.uv;
  const float d = (uv[1][0] - uv[0][0]) * (uv[2][1] - uv[0][1]) - (uv[2][0] - uv[0][0]) * (uv[1][1] - uv[0][1]);
  float wB = 0, wC = 0;
  // A triangle without area in texture space leaves both weights at zero, so the point falls back
  // to the first vertex instead of being divided by almost nothing.
  if (fabsf(d) >= 1e-10f)
  {
    wB = ((px - uv[0][0]) * (uv[2][1] - uv[0][1]) - (uv[2][0] - uv[0][0]) * (py - uv[0][1])) / d;
    wC = ((uv[1][0] - uv[0][0]) * (py - uv[0][1]) - (px - uv[0][0]) * (uv[1][1] - uv[0][1])) / d;
  }
  const Point3 p = job.pos[0] + (job.pos[1] - job.pos[0]) * wB + (job.pos[2] - job.pos[0]) * wC;
  return *job.projector * p;
}

void source_xy(const Source &src, const Point3 &stq, float &sx, float &sy)
{
  sx = (src.left + (src.right - src.left) * stq.x) * float(src.width);
  sy = (src.top + (src.bottom - src.top) * stq.y) * float(src.height);
}

// Adds one supersample's bytes; the number of source texels it took.
int add_sample(const Job &job, float px, float py, unsigned sum[4])
{
  const Point3 stq = project_point(job, px, py);
  // The range test is negated so that a NaN depth is rejected as well.
  if (!(stq.z >= 0.f && stq.z <= 1.f))
    return 0;
  float sx, sy;
  source_xy(job.src, stq, sx, sy);
  // Texel centres lie at half coordinates: sx = 10.75 gives fx = 10.25, so columns 10 and 11 are
  // mixed with weights 0.75 and 0.25.
  const float fx = sx - 0.5f, fy = sy - 0.5f;
  const int x0 = int(floorf(fx)), y0 = int(floorf(fy));
  if (job.nearest && job.src.inside(x0, y0))
  {
    const uint8_t *t = job.src.texel(x0, y0);
    for (int c = 0; c < 4; c++)
      sum[c] += t[c];
    return 1;
  }
  if (job.nearest)
    return 0;
  const float ax = fx - float(x0), ay = fy - float(y0);
  const float weights[4] = {(1 - ax) * (1 - ay), ax * (1 - ay), (1 - ax) * ay, ax * ay};
  int taken = 0;
  for (int k = 0; k < 4; k++)
  {
    const int x = x0 + (k & 1), y = y0 + (k >> 1);
    if (!job.src.inside(x, y))
      continue;
    const uint8_t *t = job.src.texel(x, y);
    // Each product is floored before it is added: a byte of 255 under four weights of 0.25 adds 4
    // * 63 = 252.
    for (int c = 0; c < 4; c++)
      sum[c] += unsigned(floorf(float(t[c]) * weights[k]));
    taken++;
  }
  return taken;
}

// Scaling by 256 and flooring returns a byte that was divided by 255 to itself: 100 / 255 * 256 is
// about 100.4, which gives 100. A blend factor of zero therefore leaves the destination bytes as
// they were.
uint8_t to_byte(float x)
{
  if (x <= 0.f)
    return 0;
  if (x >= 1.f)
    return 255;
  return uint8_t(floorf(x * 256.f));
}

// Paints one destination texel. The unwrapped x and y drive the projection, while wx and wy
// address the memory. False means that nothing was written, and the raster then leaves the texel
// open for another triangle of the same paint.
bool paint_texel(void *context, int x, int y, int wx, int wy)
{
  const Job &job = *static_cast<const Job *>(context);
  uint8_t bgra[4];
  if (job.single)
  {
    const Point3 stq = project_point(job, float(x) / float(job.width), float(y) / float(job.height));
    if (!(stq.z >= 0.f && stq.z <= 1.f))
      return false;
    float sx, sy;
    source_xy(job.src, stq, sx, sy);
    const int tx = int(floorf(sx)), ty = int(floorf(sy));
    if (!job.src.inside(tx, ty))
      return false;
    std::copy_n(job.src.texel(tx, ty), 4, bgra);
  }
  else
  {
    unsigned sum[4] = {0, 0, 0, 0};
    int taken = 0;
    for (float dy : {-0.5f, 0.5f})
      for (float dx : {-0.5f, 0.5f})
        taken += add_sample(job, (float(x) + dx) / float(job.width), (float(y) + dy) / float(job.height), sum);
    if (taken == 0)
      return false;
    // The divisor stays at four samples however many hit the source, so the paint fades out at its
    // border: two samples of 200 and two misses give 100.
    for (int c = 0; c < 4; c++)
      bgra[c] = uint8_t(std::min(sum[c] / 4, 255u));
  }

  uint8_t *d = job.dst + wy * job.dstPitch + wx * 4;
  const float db = d[0] / 255.f, dg = d[1] / 255.f, dr = d[2] / 255.f, da = d[3] / 255.f;
  float sa = bgra[3] / 255.f, r = bgra[2] / 255.f, g = bgra[1] / 255.f, b = bgra[0] / 255.f;
  // The source alpha is kept when the colour is replaced, so the source still acts as a stencil.
  if (job.replace)
    r = job.colour.r, g = job.colour.g, b = job.colour.b;
  if (job.tint)
    r *= job.colour.r, g *= job.colour.g, b *= job.colour.b;
  // The strength is fixed before modulation, so the destination's alpha can change sa but not f.
  const float f = sa * job.colour.a;
  if (job.modulate)
    sa *= da, r *= dr, g *= dg, b *= db;
  d[0] = to_byte(db * (1 - f) + b * f);
  d[1] = to_byte(dg * (1 - f) + g * f);
  d[2] = to_byte(dr * (1 - f) + r * f);
  // Without invertAlpha both terms use da and the destination alpha is kept; with it the alpha
  // moves towards 1 - sa, where sa may already be modulated.
  d[3] = to_byte(da * (1 - f) + (job.invertAlpha ? 1 - sa : da) * f);
  return true;
}

// Where the segment s0-s1 meets the plane of p, q, r, placed in texture space by the triangle's
// coordinates (inside the triangle or not).
bool intersect_segment_triangle(const Point3 &s0, const Point3 &s1, const Point3 (&pos)[3], const float (&uv)[3][2],
  float &u, float &v)
{
  const Point3 e1 = pos[1] - pos[0], e2 = pos[2] - pos[0], n = e1 % e2;
  // Between points, % is the cross product and * the dot product. A denominator near zero means
  // that the segment runs along the plane and has no single meeting point.
  const float denom = n * (s0 - s1);
  if (fabsf(denom) < 1e-5f)
    return false;
  const float t = n * (s0 - pos[0]) / denom;
  if (!(t > 0.f && t < 1.f))
    return false;
  const Point3 h = s0 + (s1 - s0) * t - pos[0];
  const float d11 = e1 * e1, d12 = e1 * e2, d22 = e2 * e2, h1 = h * e1, h2 = h * e2;
  const float den = d11 * d22 - d12 * d12;
  if (den == 0.f)
    return false;
  // The weights come from the dot products of the two edges and are not limited to 0..1, so the
  // result can lie outside the triangle; the caller only needs it to bound a rectangle.
  const float wQ = (d22 * h1 - d12 * h2) / den, wR = (d11 * h2 - d12 * h1) / den;
  u = uv[0][0] + (uv[1][0] - uv[0][0]) * wQ + (uv[2][0] - uv[0][0]) * wR;
  v = uv[0][1] + (uv[1][1] - uv[0][1]) * wQ + (uv[2][1] - uv[0][1]) * wR;
  return true;
}

// Boxes that merely touch count as overlapping. Only a can be empty here, since the caller builds
// b from three vertices.
bool boxes_overlap(const BBox3 &a, const BBox3 &b)
{
  if (a.isEmpty())
    return false;
  return a.lim[0].x <= b.lim[1].x && b.lim[0].x <= a.lim[1].x && a.lim[0].y <= b.lim[1].y && b.lim[0].y <= a.lim[1].y &&
         a.lim[0].z <= b.lim[1].z && b.lim[0].z <= a.lim[1].z;
}

// Byte offsets and encodings of the two channels the painter reads; an offset of -1 means not
// found, as 0 is a real offset.
struct Channels
{
  int posOfs = -1, posType = 0, posMode = 0, uvOfs = -1, uvType = 0, uvMode = 0, stride = 0;
};

// Accepts exactly the modes for which decode_vertex_channel() has a nonzero scale.
bool valid_mode(int mode) { return mode == 0 || (mode >= 3 && mode <= 7); }

// Uses the running stride as each channel's offset, and walks the whole list because the final
// stride is the vertex size. With a 12-byte position followed by two shorts, uvOfs is 12 and
// stride 16. Usage 0 is claimed by the position branch, so asking for it as the paint usage finds
// no coordinates.
bool find_channels(const ShaderVariantCode &variant, int usage, int usageIndex, Channels &out)
{
  for (int i = 0; i < variant.channelCount; i++)
  {
    const ShaderChannelDesc &c = variant.channels[i];
    const int size = get_channel_type_size(c.t);
    if (size == 0)
      return false;
    if (c.u == 0)
    {
      if ((c.t != CHANNEL_FLOAT3 && c.t != CHANNEL_SHORT4) || !valid_mode(c.mod))
        return false;
      out.posOfs = out.stride, out.posType = c.t, out.posMode = c.mod;
    }
    else if (c.u == usage && c.ui == usageIndex)
    {
      if ((c.t != CHANNEL_FLOAT2 && c.t != CHANNEL_SHORT2) || !valid_mode(c.mod))
        return false;
      out.uvOfs = out.stride, out.uvType = c.t, out.uvMode = c.mod;
    }
    out.stride += size;
  }
  return out.posOfs >= 0 && out.uvOfs >= 0;
}

// One mask serves all paints and grows to the largest destination. A paint expects to find it
// clear, and TexelRaster::finish() restores that.
Bitarray &coverage_mask()
{
  static Bitarray mask(main_allocator);
  return mask;
}
} // namespace

// Checks formats and sizes, locks the source, destination, indices and vertices, then takes the
// triangles one at a time: decode, cull, bound by the projector's footprint, sort by v and
// rasterise with paint_texel(). dest takes precedence over destImage, and rawPixels replaces the
// lock of dest. False comes only from the checks and locks; an element on which no triangle was
// hit still returns true.
bool project_paint_element(const BBox3 &box, const TMatrix &projector, const float sourceRect[4], BaseTexture *source,
  BaseTexture *dest, const ShaderMesh::RElem &elem, int paintUsage, int paintUsageIndex, bool modulateByDestination,
  bool replaceColour, bool tintColour, const Color4 &colour, bool invertAlpha, bool singleSample, bool wholeTriangles,
  bool noCoverageMask, bool nearest, uint8_t *rawPixels, int rawPitch, int faceSelection, TexImage32 *destImage,
  const Bitarray *paintMask)
{
  TextureInfo srcInfo, dstInfo;
  if (!source || (!dest && !destImage) || !is_rgba32(source, &srcInfo))
    return false;
  if (dest ? !is_rgba32(dest, &dstInfo) : false)
    return false;
  if (!dest)
    dstInfo = {destImage->width, destImage->height, 0};
  if (dstInfo.width == 0 || dstInfo.height == 0 || srcInfo.width == 0 || srcInfo.height == 0)
    return false;
  Channels ch;
  if (!elem.e || !elem.vertexData || !elem.vertexData->getVB() || !elem.vertexData->getIB() ||
      !find_channels(*elem.e->stc.variant, paintUsage, paintUsageIndex, ch))
    return false;

  Job job;
  Tex *srcTex = static_cast<Tex *>(source);
  void *srcBits = nullptr;
  bool changed = false;
  if (!srcTex->lockRectRgba(&srcBits, &job.src.pitch, 0, 0, 16, &changed))
    return false;
  if (changed)
    flush_shader_state_blocks();
  job.width = dstInfo.width, job.height = dstInfo.height;
  bool dstLocked = false;
  if (dest && rawPixels)
    job.dst = rawPixels, job.dstPitch = rawPitch;
  else if (dest)
  {
    void *bits = nullptr;
    changed = false;
    if (!static_cast<Tex *>(dest)->lockRectRgba(&bits, &job.dstPitch, 0, 0, 0x8000, &changed))
    {
      // From here on, each failure has to undo the locks already taken.
      srcTex->unlockRectRgba();
      return false;
    }
    if (changed)
      flush_shader_state_blocks();
    job.dst = static_cast<uint8_t *>(bits), dstLocked = true;
  }
  else
    job.dst = destImage->pixels(), job.dstPitch = destImage->width * 4;

  Ibuffer *ib = elem.vertexData->getIB();
  Vbuffer *vb = elem.vertexData->getVB();
  const bool index32 = ib->getFlags() & VBCF_INDEX32;
  uint16_t *idx16 = nullptr;
  uint32_t *idx32 = nullptr;
  uint8_t *verts = nullptr;
  // Offsets and lengths are in bytes, three indices per face: 6 bytes with 16-bit indices, 12 with
  // 32-bit ones.
  const bool ibOk = index32 ? ib->lock32(elem.startIndex * 4, elem.numFace * 12, &idx32, VBLOCK_READONLY)
                            : ib->lock(elem.startIndex * 2, elem.numFace * 6, &idx16, VBLOCK_READONLY);
  void *vbits = nullptr;
  const bool vbOk = vb->lock(ch.stride * elem.startVertex, ch.stride * elem.numVertex, &vbits, VBLOCK_READONLY);
  verts = static_cast<uint8_t *>(vbits);
  if (!ibOk || !vbOk)
  {
    if (ibOk)
      ib->unlock();
    if (vbOk)
      vb->unlock();
    srcTex->unlockRectRgba();
    if (dstLocked)
      static_cast<Tex *>(dest)->unlockRectRgba();
    return false;
  }

  job.src.pixels = static_cast<const uint8_t *>(srcBits);
  job.src.width = srcInfo.width, job.src.height = srcInfo.height;
  job.src.left = sourceRect[0], job.src.top = sourceRect[1], job.src.right = sourceRect[2], job.src.bottom = sourceRect[3];
  // Truncated to whole texels: fractions 0.25 to 0.75 of a 256-texel width allow columns 64 to
  // 191.
  job.src.x0 = int(job.src.left * float(job.src.width)), job.src.x1 = int(job.src.right * float(job.src.width));
  job.src.y0 = int(job.src.top * float(job.src.height)), job.src.y1 = int(job.src.bottom * float(job.src.height));
  job.projector = &projector;
  job.colour = colour;
  job.modulate = modulateByDestination, job.replace = replaceColour, job.tint = tintColour;
  job.invertAlpha = invertAlpha, job.single = singleSample, job.nearest = nearest;

  const TMatrix inv = inverse(projector);
  static const float CORNERS[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  Point3 seg[4][2];
  // The four edges of the projector's unit square, taken back to the space of the vertices. They
  // run from depth -1 to 2, beyond the painted range 0 to 1, so a surface near either end is still
  // crossed.
  for (int i = 0; i < 4; i++)
    seg[i][0] = inv * Point3(CORNERS[i][0], CORNERS[i][1], -1), seg[i][1] = inv * Point3(CORNERS[i][0], CORNERS[i][1], 2);

  TexelRaster raster(job.width, job.height, noCoverageMask ? nullptr : &coverage_mask(), paintMask);
  for (int f = 0; f < elem.numFace; f++)
  {
    Point3 pos[3];
    float uv[3][2];
    bool inRange = true;
    for (int k = 0; k < 3; k++)
    {
      // Indices count from the start of the buffer, but only this element's vertices are locked:
      // with startVertex 100, index 103 reads vertex 3. The 64-bit difference keeps a large index
      // from wrapping, and a triangle with an index out of range is skipped whole.
      const int64_t vi = int64_t(index32 ? idx32[f * 3 + k] : idx16[f * 3 + k]) - elem.startVertex;
      if (vi < 0 || vi >= elem.numVertex)
      {
        inRange = false;
        break;
      }
      const uint8_t *v = verts + vi * ch.stride;
      float p[3];
      // The results need no check, because find_channels() let through only types and modes the
      // decoder accepts.
      decode_vertex_channel(p, v + ch.posOfs, ch.posType, ch.posMode, 3);
      decode_vertex_channel(uv[k], v + ch.uvOfs, ch.uvType, ch.uvMode, 2);
      pos[k] = Point3(p[0], p[1], p[2]);
      uv[k][0] = wrap_paint_coord(uv[k][0]), uv[k][1] = wrap_paint_coord(uv[k][1]);
    }
    if (!inRange)
      continue;
    BBox3 triBox;
    for (const Point3 &p : pos)
      triBox += p;
    if (!boxes_overlap(box, triBox))
      continue;
    if (faceSelection == 2 || faceSelection == 3)
    {
      // The z of the triangle's normal in projector space gives its facing. Selection 2 drops
      // positive values and 3 drops negative ones, so an edge-on triangle with exactly 0 passes
      // both.
      const float depth = projector.transformDir((pos[1] - pos[0]) % (pos[2] - pos[0])).z;
      if (faceSelection == 2 ? depth > 0 : !(depth >= 0))
        continue;
    }
    // An inverted rectangle, so that the first hit sets all four sides.
    float clip[4] = {1e30f, 1e30f, -1e30f, -1e30f};
    if (!wholeTriangles)
    {
      bool hit = false;
      for (auto &s : seg)
      {
        float u, v;
        if (!intersect_segment_triangle(s[0], s[1], pos, uv, u, v))
          continue;
        hit = true;
        clip[0] = std::min(clip[0], u), clip[1] = std::min(clip[1], v);
        clip[2] = std::max(clip[2], u), clip[3] = std::max(clip[3], v);
      }
      // Without a hit, or with hits that fall on practically one point, the footprint has no
      // extent on this triangle.
      if (!hit || hypotf(clip[2] - clip[0], clip[3] - clip[1]) < 1e-5f)
        continue;
    }
    // The rasteriser needs its vertices in ascending v. Coordinates and positions are permuted
    // together, so project_point() still pairs each corner with its own position.
    int order[3];
    sort_paint_vertices_by_v(uv, order);
    for (int k = 0; k < 3; k++)
    {
      job.uv[k][0] = uv[order[k]][0], job.uv[k][1] = uv[order[k]][1];
      job.pos[k] = pos[order[k]];
    }
    raster.rasterize(job.uv, wholeTriangles ? nullptr : clip, paint_texel, &job);
  }

  PaintRect rect;
  // finish() has to stay the first operand: it also clears the coverage mask, which is needed when
  // painting into destImage, where there is no dirty rectangle to add.
  if (raster.finish(&rect) && dest)
  {
    RECT r = {rect.left, rect.top, rect.right, rect.bottom};
    static_cast<Tex *>(dest)->addDirtyRect(&r);
  }
  ib->unlock();
  vb->unlock();
  srcTex->unlockRectRgba();
  if (dstLocked)
    static_cast<Tex *>(dest)->unlockRectRgba();
  return true;
}
