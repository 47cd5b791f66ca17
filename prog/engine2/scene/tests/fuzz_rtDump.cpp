// Fuzz target of the ray-tracer section: any bytes through the registry's section reader (the
// "RTdump" image, its checks, the material names), then queries over what loaded. Fatal errors are
// the expected end of a bad input.
#include <ioSys/mvu_memIo.h>
#include <scene/mvu_physMat.h>
#include <scene/mvu_sceneRayTracers.h>
#include <testing/mvu_testing.h>

#include <stddef.h>
#include <stdint.h>

#include <cstring>

namespace
{
// Grids of vast cell ranges make every query walk them cell by cell: slow, not unsafe. The image
// header starts 16 bytes into the section.
bool small_grid(const uint8_t *section, const StaticSceneRayTracer &rt)
{
  const BBox3 &b = rt.getBox();
  for (int a = 0; a < 3; a++)
  {
    float cell;
    int32_t lo, hi;
    memcpy(&cell, section + 16 + 44 + 4 * a, 4);
    memcpy(&lo, section + 16 + 56 + 4 * a, 4);
    memcpy(&hi, section + 16 + 68 + 4 * a, 4);
    if (!(b.lim[1][a] - b.lim[0][a] < 256 * cell) || int64_t(hi) - lo > 256)
      return false;
  }
  return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static const bool materials = (PhysMat::init(nullptr), true);
  (void)materials;
  mvu::FatalThrowScope fatalThrows;
  MemoryLoadStream stream(data, int(size));
  SceneRayTracers rts;
  try
  {
    if (rts.addFromStream(stream, 1) < 0)
      return 0;
  }
  catch (const mvu::FatalError &)
  {
    return 0;
  }
  StaticSceneRayTracer &rt = *rts.getEntry(0).tracer;
  if (!small_grid(data, rt))
    return 0;
  const Point3 c = rt.getBox().center();
  const Point3 dirs[] = {{0, -1, 0}, {1, 0, 0}, {0.6f, 0.48f, 0.64f}, {-0.36f, -0.48f, 0.8f}};
  for (const Point3 &d : dirs)
  {
    float t = 1e3f;
    rts.traceRay(c - d * 50, d, t);
    rts.rayHitNormalized(c, d, 100);
  }
  CapsuleQuery q;
  q.set(c - Point3(1, 1, 1), c + Point3(1, 2, 3), 1.5f);
  Point3 sp, fp;
  float sep = 1;
  rts.clipCapsule(q, sp, fp, sep, {0, -1, 0});
  Tab<int32_t> faces;
  rt.getFacesInBox(faces, q.box);
  for (int32_t f : faces)
    if (f < 0 || f >= rt.getFaceCount())
      __builtin_trap();
  return 0;
}
