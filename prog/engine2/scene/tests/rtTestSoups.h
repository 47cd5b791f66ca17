// Soups and loading helpers shared by the ray-tracer tests.
#pragma once
#include <rtDumpBuilder.h>

#include <ioSys/mvu_memIo.h>
#include <scene/mvu_staticSceneRayTracer.h>

#include <cstring>
#include <memory>
#include <random>

namespace rttest
{
// Turns triangle soups into loaded tracers and makes repeatable random input for them. A soup is
// built into an image, the image is wrapped into a dump stream, and a tracer reads that stream
// from memory. A dump the tracer refuses gives a null pointer, so callers check the result before
// use. The image accessors let a test read or alter single words of an image before it is loaded.
inline std::unique_ptr<StaticSceneRayTracer> load_tracer(const std::vector<uint8_t> &image)
{
  const std::vector<uint8_t> stream = rt_dump_stream(image);
  MemoryLoadStream cb(stream.data(), int(stream.size()));
  auto rt = std::make_unique<StaticSceneRayTracer>();
  if (!rt->loadDump(cb))
    return nullptr;
  return rt;
}

inline std::unique_ptr<StaticSceneRayTracer> load_tracer(const RtSoup &soup, const RtBuildParams &params = {})
{
  return load_tracer(build_rt_image(soup, params));
}

inline Point3 random_point(std::mt19937 &rng, float lo, float hi)
{
  std::uniform_real_distribution<float> u(lo, hi);
  return {u(rng), u(rng), u(rng)};
}

inline Point3 random_unit(std::mt19937 &rng)
{
  std::normal_distribution<float> n;
  for (;;)
  {
    const Point3 p(n(rng), n(rng), n(rng));
    // Very short vectors are drawn again, since normalizing one near zero length would give no
    // dependable direction.
    if (p.length() > 1e-3f)
      return p.normalized();
  }
}

// Triangles of random size and orientation in [-span, span]^3 with random solid sides, and a few
// large ones that cross many cells.
inline RtSoup random_soup(uint32_t seed, int faces, float span)
{
  std::mt19937 rng(seed);
  RtSoup soup;
  for (int i = 0; i < faces; i++)
  {
    const Point3 c = random_point(rng, -span, span);
    // Faces 0, 25, 50 and so on take the full span as their size, so 100 faces include 4 large
    // ones.
    const float size = i % 25 == 0 ? span : std::uniform_real_distribution<float>(0.2f, 2.0f)(rng);
    const uint32_t flags = 1 + i % 3;
    soup.addTriangle(c + random_unit(rng) * size, c + random_unit(rng) * size, c + random_unit(rng) * size, flags);
  }
  return soup;
}

inline int32_t image_int(const std::vector<uint8_t> &image, int at)
{
  int32_t v;
  memcpy(&v, &image[at], 4);
  return v;
}

inline void set_image_int(std::vector<uint8_t> &image, int at, int32_t v) { memcpy(&image[at], &v, 4); }
} // namespace rttest
