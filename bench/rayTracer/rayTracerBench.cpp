// Time per ray of the static-scene ray tracer and of Embree 3 on one thread, on the same rays over
// three scenes: the demo level's collision (the ray-tracer section of levels/city.bin as the build
// writes it: 94 triangles, so mostly the cost per ray), a city-like level of 100,000 triangles (boxes
// on a ground) and a soup of a million triangles (traversal). Embree gets the tracer's own vertices
// and faces; faces are solid on both sides, as Embree's are. Nearest hits, and shadow rays (any hit
// within the length) on the same rays.
#include <rtDumpBuilder.h>
#include <fairRounds.h>

#include <ioSys/mvu_memIo.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <scene/mvu_binDump.h>
#include <scene/mvu_rayTracerSection.h>
#include <scene/mvu_staticSceneRayTracer.h>

#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

namespace
{
struct Ray
{
  Point3 origin, dir;
  float length;
};

// A ground of square cells and box buildings of random size and height on it.
RtSoup city_soup(float extent, int ground_cells, int buildings, uint32_t seed)
{
  RtSoup s;
  const uint32_t both = rtdump::FACE_FRONT_SOLID | rtdump::FACE_BACK_SOLID;
  const float step = extent / ground_cells;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> bump(-0.3f, 0.3f);
  std::vector<float> heights((ground_cells + 1) * (ground_cells + 1));
  for (float &h : heights)
    h = bump(rng);
  auto ground = [&](int i, int j) { return Point3(i * step, heights[i * (ground_cells + 1) + j], j * step); };
  for (int i = 0; i < ground_cells; i++)
    for (int j = 0; j < ground_cells; j++)
    {
      s.addTriangle(ground(i, j), ground(i, j + 1), ground(i + 1, j), both);
      s.addTriangle(ground(i + 1, j), ground(i, j + 1), ground(i + 1, j + 1), both);
    }
  std::uniform_real_distribution<float> at(0, extent), size(4, 20), height(3, 40);
  for (int b = 0; b < buildings; b++)
  {
    const float x = at(rng), z = at(rng), w = size(rng), d = size(rng), h = height(rng);
    const Point3 c[8] = {{x, 0, z}, {x + w, 0, z}, {x + w, 0, z + d}, {x, 0, z + d}, {x, h, z}, {x + w, h, z}, {x + w, h, z + d}, {x, h, z + d}};
    for (int k = 0; k < 4; k++)
    {
      const int n = (k + 1) % 4;
      s.addTriangle(c[k], c[n], c[k + 4], both);
      s.addTriangle(c[n], c[n + 4], c[k + 4], both);
    }
    s.addTriangle(c[4], c[5], c[6], both);
    s.addTriangle(c[4], c[6], c[7], both);
  }
  return s;
}

// The rays a level sees over the ground from lo to hi along X and Z: along the street at eye height,
// down to the ground, and any way from above.
std::vector<Ray> city_rays(float lo, float hi, int count, uint32_t seed)
{
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> at(lo, hi), unit(-1, 1), angle(0, 6.2831853f);
  std::vector<Ray> rays;
  for (int i = 0; i < count; i++)
  {
    const Point3 p(at(rng), 1.5f, at(rng));
    switch (i % 3)
    {
      case 0:
      {
        const float a = angle(rng);
        rays.push_back({p, Point3(std::cos(a), unit(rng) * 0.1f, std::sin(a)).normalized(), 150});
        break;
      }
      case 1: rays.push_back({p + Point3(0, 3, 0), Point3(unit(rng) * 0.2f, -1, unit(rng) * 0.2f).normalized(), 20}); break;
      default:
        rays.push_back({p + Point3(0, 60, 0), Point3(unit(rng), unit(rng), unit(rng)).normalized(), 300});
        break;
    }
  }
  return rays;
}

// The tracer of the level's ray-tracer section; every other section is refused unread.
class CollisionClient final : public BinDumpLoadClientBase, public IBinDumpSectionHandler
{
public:
  CollisionClient() { handlers.add(uint32_t(RAYTRACER_SECTION_TAG), this); }
  void addEnviScene(int, RenderScene *) override {}
  void addScene(int, RenderScene *) override {}
  bool acceptSection(int, uint32_t tag) override { return tag == uint32_t(RAYTRACER_SECTION_TAG); }
  bool loadSection(int, uint32_t, IGenLoad &stream, Tab<TextureId> &) override
  {
    tracer = std::make_unique<StaticSceneRayTracer>();
    return tracer->loadDumpBlock(stream);
  }
  void unloadDump(int) override {}
  void unloadAll() override {}

  std::unique_ptr<StaticSceneRayTracer> tracer;
};

std::unique_ptr<StaticSceneRayTracer> level_collision(const char *path)
{
  init_case_tables();
  add_base_path("");
  CollisionClient client;
  BinaryDump *dump = load_binary_dump(path, client, 0, nullptr);
  if (!dump || !client.tracer)
  {
    fprintf(stderr, "%s: no ray-tracer section\n", path);
    exit(1);
  }
  unload_binary_dump(dump, false);
  return std::move(client.tracer);
}

std::unique_ptr<StaticSceneRayTracer> soup_tracer(const RtSoup &soup)
{
  const std::vector<uint8_t> stream = rt_dump_stream(build_rt_image(soup));
  MemoryLoadStream cb(stream.data(), int(stream.size()));
  auto tracer = std::make_unique<StaticSceneRayTracer>();
  tracer->loadDump(cb);
  return tracer;
}

struct Scene
{
  std::unique_ptr<StaticSceneRayTracer> tracer;
  std::vector<Ray> rays;
  RTCDevice device = nullptr;
  RTCScene embree = nullptr;

  Scene(std::unique_ptr<StaticSceneRayTracer> t, std::vector<Ray> r) : tracer(std::move(t)), rays(std::move(r))
  {
    tracer->forcedSides = rtdump::FACE_FRONT_SOLID | rtdump::FACE_BACK_SOLID;
    // MVU_EMBREE_ISA=sse2 holds Embree to the instruction set our build targets; by default it
    // picks its widest kernels for the processor.
    std::string config = "threads=1";
    if (const char *isa = getenv("MVU_EMBREE_ISA"))
      config += std::string(",isa=") + isa;
    device = rtcNewDevice(config.c_str());
    embree = rtcNewScene(device);
    RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    const Point3 *verts = tracer->getVerts();
    const size_t vertCount = tracer->getFaceCount() ? size_t(max_vertex() + 1) : 0, faceCount = size_t(tracer->getFaceCount());
    auto *v = static_cast<float *>(rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 12, vertCount));
    for (size_t i = 0; i < vertCount; i++)
      for (int a = 0; a < 3; a++)
        v[3 * i + a] = verts[i][a];
    auto *t3 = static_cast<unsigned *>(rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 12, faceCount));
    for (size_t i = 0; i < 3 * faceCount; i++)
      t3[i] = unsigned(tracer->getFaceVerts()[i]);
    rtcCommitGeometry(g);
    rtcAttachGeometry(embree, g);
    rtcReleaseGeometry(g);
    rtcCommitScene(embree);
    reportAgreement();
  }

  int max_vertex() const
  {
    int top = 0;
    for (int i = 0; i < 3 * tracer->getFaceCount(); i++)
      top = std::max(top, int(tracer->getFaceVerts()[i]));
    return top;
  }

  float embreeRay(const Ray &r) const
  {
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRayHit hit{};
    hit.ray.org_x = r.origin.x, hit.ray.org_y = r.origin.y, hit.ray.org_z = r.origin.z;
    hit.ray.dir_x = r.dir.x, hit.ray.dir_y = r.dir.y, hit.ray.dir_z = r.dir.z;
    hit.ray.tnear = 0;
    hit.ray.tfar = r.length;
    hit.ray.mask = ~0u;
    hit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(embree, &context, &hit);
    return hit.hit.geomID == RTC_INVALID_GEOMETRY_ID ? -1 : hit.ray.tfar;
  }

  // Shadow rays: whether anything lies within the length, the first face found will do.
  bool embreeOccluded(const Ray &r) const
  {
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRay ray{};
    ray.org_x = r.origin.x, ray.org_y = r.origin.y, ray.org_z = r.origin.z;
    ray.dir_x = r.dir.x, ray.dir_y = r.dir.y, ray.dir_z = r.dir.z;
    ray.tnear = 0;
    ray.tfar = r.length;
    ray.mask = ~0u;
    rtcOccluded1(embree, &context, &ray);
    return ray.tfar < 0;
  }

  bool ourOccluded(const Ray &r) const { return tracer->rayHit(r.origin, r.dir, r.length); }

  float ourRay(const Ray &r) const
  {
    float dist = r.length;
    return tracer->traceRayNormalized(r.origin, r.dir, dist) >= 0 ? dist : -1;
  }

  // Both must see the same scene: rays whose answers differ by more than a millimetre.
  void reportAgreement() const
  {
    int differ = 0, hits = 0, occludedDiffer = 0;
    for (const Ray &r : rays)
    {
      const float a = ourRay(r), b = embreeRay(r);
      hits += a >= 0;
      differ += std::fabs(a - b) > 1e-3f;
      occludedDiffer += ourOccluded(r) != embreeOccluded(r);
    }
    fprintf(stderr, "%d triangles, %zu rays: %d hit, %d answers differ from Embree's, %d shadow answers differ\n", tracer->getFaceCount(),
      rays.size(), hits, differ, occludedDiffer);
  }

  ~Scene()
  {
    rtcReleaseScene(embree);
    rtcReleaseDevice(device);
  }
};

Scene &level_scene()
{
  static Scene s(level_collision(MVU_DEMO_LEVEL), city_rays(-60, 60, 30000, 11));
  return s;
}

Scene &city_scene()
{
  static Scene s(soup_tracer(city_soup(600, 100, 8000, 5)), city_rays(0, 600, 30000, 13));
  return s;
}

Scene &million_scene()
{
  static Scene s(soup_tracer(city_soup(2000, 500, 50000, 7)), city_rays(0, 2000, 30000, 11));
  return s;
}

// One query per ray of the scene, round after round of its rays.
template <Scene &(*get)(), class Query>
void each_ray(benchmark::State &state, Query query)
{
  Scene &s = get();
  size_t i = 0;
  double sum = 0;
  for (auto _ : state)
    sum += query(s, s.rays[i++ % s.rays.size()]);
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(int64_t(state.iterations()));
}

template <Scene &(*get)(), bool EMBREE>
void BM_Rays(benchmark::State &state)
{
  each_ray<get>(state, [](Scene &s, const Ray &r) { return EMBREE ? s.embreeRay(r) : s.ourRay(r); });
}

template <Scene &(*get)(), bool EMBREE>
void BM_ShadowRays(benchmark::State &state)
{
  each_ray<get>(state, [](Scene &s, const Ray &r) { return EMBREE ? s.embreeOccluded(r) : s.ourOccluded(r); });
}

BENCHMARK_TEMPLATE(BM_Rays, level_scene, false)->Name("demoLevel/StaticSceneRayTracer");
BENCHMARK_TEMPLATE(BM_Rays, level_scene, true)->Name("demoLevel/Embree3");
BENCHMARK_TEMPLATE(BM_Rays, city_scene, false)->Name("city100k/StaticSceneRayTracer");
BENCHMARK_TEMPLATE(BM_Rays, city_scene, true)->Name("city100k/Embree3");
BENCHMARK_TEMPLATE(BM_Rays, million_scene, false)->Name("million/StaticSceneRayTracer");
BENCHMARK_TEMPLATE(BM_Rays, million_scene, true)->Name("million/Embree3");
BENCHMARK_TEMPLATE(BM_ShadowRays, city_scene, false)->Name("city100kShadow/StaticSceneRayTracer");
BENCHMARK_TEMPLATE(BM_ShadowRays, city_scene, true)->Name("city100kShadow/Embree3");
BENCHMARK_TEMPLATE(BM_ShadowRays, million_scene, false)->Name("millionShadow/StaticSceneRayTracer");
BENCHMARK_TEMPLATE(BM_ShadowRays, million_scene, true)->Name("millionShadow/Embree3");

const bool compared = fair_compare("demoLevel/StaticSceneRayTracer", "demoLevel/Embree3") &&
                      fair_compare("city100k/StaticSceneRayTracer", "city100k/Embree3") &&
                      fair_compare("million/StaticSceneRayTracer", "million/Embree3") &&
                      fair_compare("city100kShadow/StaticSceneRayTracer", "city100kShadow/Embree3") &&
                      fair_compare("millionShadow/StaticSceneRayTracer", "millionShadow/Embree3");
} // namespace
