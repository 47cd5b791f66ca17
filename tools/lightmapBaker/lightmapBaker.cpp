/*
 * Lays quads out in a square atlas, then lights each of their texels by tracing rays against the
 * occluders. pack_bake_quads has to run first: it checks the atlas size and density and sets each
 * quad's rectangle, which the other two functions take as they find it. bake_lightmap builds one
 * Baker, which keeps the ray tracer for the whole bake, asks it for the light at each texel's
 * point and stores the clamped sums as bytes.
 */
#include "lightmapBaker.h"

#include <ioSys/mvu_memIo.h>
#include <scene/mvu_staticSceneRayTracer.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace
{
// Rays start this far off the surface, clear of the face they leave.
constexpr float SURFACE_OFFSET = 0.02f;

Point3 lerp(const Point3 &a, const Point3 &b, float t) { return a + (b - a) * t; }

// Bilinear: s runs from corner 0 to 1 and t from corner 0 to 3, the sides that give w and h; (1,
// 1) lands on corner 2.
Point3 quad_point(const BakeQuad &q, float s, float t)
{
  return lerp(lerp(q.corner[0], q.corner[1], s), lerp(q.corner[3], q.corner[2], s), t);
}

// Cosine-weighted directions over the hemisphere of +z, on a golden-angle spiral, turned by a per-texel
// angle so that neighbouring texels do not band alike.
Point3 hemisphere_dir(int k, int n, float turn)
{
  // The square root spreads the points evenly over the unit disc, so the directions above them
  // already carry the cosine and texel() takes a plain mean. A single ray (k = 0, n = 1) has r =
  // 0.707 and leans 45 degrees.
  const float r = std::sqrt((float(k) + 0.5f) / float(n)), phi = float(k) * 2.39996323f + turn;
  return {r * std::cos(phi), r * std::sin(phi), std::sqrt(std::max(0.f, 1 - r * r))};
}

class Baker
{
public:
  Baker(const RtSoup &occluders, const LightmapBakeSettings &s) : s(s)
  {
    // Without occluders, loaded stays false and blocked() answers no for every ray.
    if (occluders.faces.empty())
      return;
    const std::vector<uint8_t> stream = rt_dump_stream(build_rt_image(occluders));
    MemoryLoadStream in(stream.data(), int(stream.size()));
    loaded = tracer.loadDump(in);
    tracer.forcedSides = int32_t(rtdump::FACE_FRONT_SOLID | rtdump::FACE_BACK_SOLID);
  }

  Point3 texel(const Point3 &p, const Point3 &n, float turn)
  {
    const Point3 from = p + n * SURFACE_OFFSET;
    Point3 sum(0, 0, 0);
    const float sunCos = n * s.sunDir;
    if (sunCos > 0 && !blocked(from, s.sunDir, 1e4f))
      sum = sum + s.sunColor * sunCos;
    // The helper axis changes when n is nearly vertical, because parallel vectors have a zero
    // cross product. n = (0, 1, 0) gives t = (0, 0, 1) and b = (1, 0, 0).
    const Point3 t = std::fabs(n.y) < 0.9f ? (Point3(0, 1, 0) % n).normalized() : (Point3(1, 0, 0) % n).normalized();
    const Point3 b = n % t;
    Point3 sky(0, 0, 0);
    for (int k = 0; k < s.skyRays; k++)
    {
      const Point3 h = hemisphere_dir(k, s.skyRays, turn), d = t * h.x + b * h.y + n * h.z;
      sky = sky + (d.y > 0 && !blocked(from, d, s.skyDistance) ? s.skyColor : s.bounceColor);
    }
    sum = sum + sky * (1.f / float(s.skyRays));
    for (const BakeLight &l : s.lights)
    {
      const Point3 to = l.pos - from;
      const float d2 = to * to, d = std::sqrt(d2), fade = 1 - d2 / (l.radius * l.radius);
      // Leaves before the division by d, and at or beyond the radius, where a negative fade would
      // take light away.
      if (d < 1e-4f || fade <= 0)
        continue;
      const Point3 dir = to * (1 / d);
      const float cosine = n * dir, falloff = l.attenuation.x + l.attenuation.y * d + l.attenuation.z * d2;
      if (cosine > 0 && falloff > 0 && !blocked(from, dir, d - SURFACE_OFFSET))
        sum = sum + l.color * (cosine * fade / falloff);
    }
    return sum;
  }

private:
  const LightmapBakeSettings &s;
  StaticSceneRayTracer tracer;
  bool loaded = false;

  bool blocked(const Point3 &from, const Point3 &dir, float dist) { return loaded && tracer.rayHit(from, dir, dist); }
};

uint8_t channel(float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }
} // namespace

void pack_bake_quads(std::vector<BakeQuad> &quads, const LightmapBakeSettings &settings)
{
  const int size = settings.size;
  if (size < 1 || size > 4096)
    throw std::invalid_argument("bake size out of 1..4096");
  // Negated so that NaN, which fails both comparisons, is refused too.
  if (!(settings.texelsPerUnit > 0 && settings.texelsPerUnit <= 64))
    throw std::invalid_argument("bake texelsPerUnit out of 0..64");
  auto texels = [&](const Point3 &a, const Point3 &b) {
    // At 2 texels a unit, 10 units take 20 texels and 0.1 takes the minimum of 2, which keeps w -
    // 1 and h - 1 above zero for bake_lightmap. A side too long for the atlas gets coarser texels.
    return int(std::clamp(std::ceil((b - a).length() * settings.texelsPerUnit), 2.f, float(size)));
  };
  for (BakeQuad &q : quads)
    q.w = texels(q.corner[0], q.corner[1]), q.h = texels(q.corner[0], q.corner[3]);
  // Tallest first, each shelf filled left to right.
  std::vector<size_t> order(quads.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return quads[a].h > quads[b].h; });
  int x = 0, y = 0, shelf = 0;
  for (size_t i : order)
  {
    BakeQuad &q = quads[i];
    // In a 48-texel atlas two 20-texel quads sit at x = 0 and 21; an 8-texel one next would end at
    // 42 + 8 = 50, so it opens a shelf at y = 21.
    if (x + q.w > size)
      x = 0, y += shelf + 1, shelf = 0;
    if (x + q.w > size || y + q.h > size)
      throw std::invalid_argument("the baked quads do not fit in a " + std::to_string(size) + " x " +
                                  std::to_string(size) + " lightmap");
    q.x = x, q.y = y;
    x += q.w + 1;
    shelf = std::max(shelf, q.h);
  }
}

Point2 baked_lightmap_uv(const BakeQuad &q, Point2 c, int size)
{
  // The same spacing as s and t in bake_lightmap, so interpolated coordinates meet the points that
  // were lit.
  return {(float(q.x) + 0.5f + c.x * float(q.w - 1)) / float(size), (float(q.y) + 0.5f + c.y * float(q.h - 1)) / float(size)};
}

std::vector<uint8_t> bake_lightmap(const RtSoup &occluders, const std::vector<BakeQuad> &quads, const LightmapBakeSettings &settings)
{
  if (settings.skyRays < 1 || settings.skyRays > 1024)
    throw std::invalid_argument("bake skyRays out of 1..1024");
  const int size = settings.size;
  std::vector<uint8_t> px(size_t(size) * size_t(size) * 4, 0);
  for (size_t i = 3; i < px.size(); i += 4)
    px[i] = 255;
  Baker baker(occluders, settings);
  for (const BakeQuad &q : quads)
    for (int j = 0; j < q.h; j++)
      for (int i = 0; i < q.w; i++)
      {
        const float s = float(i) / float(q.w - 1), t = float(j) / float(q.h - 1);
        const Point3 c = baker.texel(quad_point(q, s, t), q.normal, float((i * 7 + j * 13) % 16) * 0.3927f);
        uint8_t *p = &px[(size_t(q.y + j) * size_t(size) + size_t(q.x + i)) * 4];
        p[0] = channel(c.z), p[1] = channel(c.y), p[2] = channel(c.x);
      }
  return px;
}
