// Fuzz target of the effect loaders: any bytes as the data of an "Effect" resource (uint16 name
// length, class name, int32 blob size, blob). A class of this library loads the blob, then a clone
// is moved through a few frames and its quads are built on the headless device. Fatal errors are
// the expected end of a bad input.
#include "animPlanesFx.h"
#include "bakedScriptedFx.h"
#include "commonFxFactories.h"
#include "bloodPs.h"
#include "flowPs.h"
#include "insectsPs.h"
#include "leavesPs.h"
#include "rainPs.h"
#include "lensFlareFx.h"
#include "trailFlowFx.h"
#include "trailFx.h"

#include <3d/mvu_drv3d.h>
#include <fx/mvu_flareFx.h>
#include <testing/mvu_headlessDriver.h>

#include <fx/mvu_commonFx.h>
#include <fx/mvu_fxInterface.h>
#include <fx/mvu_effectFactory.h>
#include <gameRes/mvu_gameResFactories.h>
#include <testing/mvu_testing.h>

#include <sanitizer/lsan_interface.h>

#include <memory>
#include <string>

namespace
{
// A floor at y = -1 and a wall at x = 1.
class FuzzTracer final : public FxRayTracer
{
public:
  bool traceRay(const Point3 &o, const Point3 &d, float &t, Point3 *normal) override
  {
    const float floor = d.y < 0 ? (-1 - o.y) / d.y : t, wall = d.x > 0 ? (1 - o.x) / d.x : t;
    const float hit = floor < wall ? floor : wall;
    if (!(hit >= 0 && hit < t))
      return false;
    t = hit;
    if (normal)
      *normal = floor < wall ? Point3(0, 1, 0) : Point3(-1, 0, 0);
    return true;
  }
} tracer;

// Reference 0 is a texture, the others are empty.
class FuzzResolver final : public EffectRefResolver
{
public:
  GameResource *getReference(int index) override { return index == 0 ? reinterpret_cast<GameResource *>(7) : nullptr; }
  uint32_t getReferenceClassId(int index) override { return index == 0 ? TEXTURE_GAMERES_CLASS : 0; }
  const char *resourceName() override { return "fuzz"; }
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  if (!open_headless_driver("fuzz_effectLoad"))
    return 1;
  Driver3d::settm(Driver3d::TM_VIEW, &Matrix44::IDENT);
  Driver3d::settm(Driver3d::TM_PROJ, &Matrix44::IDENT);
  frame_camera_itm.col[3] = Point3(0.5f, 0.25f, -2);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size < 2)
    return 0;
  const size_t nameLen = data[0] | size_t(data[1]) << 8;
  if (size < 2 + nameLen + 4)
    return 0;
  const std::string name(reinterpret_cast<const char *>(data + 2), nameLen);
  EffectFactory *factory = find_common_fx_factory(name.c_str());
  if (!factory)
    return 0;
  const size_t at = 2 + nameLen + 4;
  mvu::FatalThrowScope fatalThrows;
  FuzzResolver resolver;
  try
  {
    // Lens flares without their occlusion resources: the fuzz target has no shader dump.
    std::unique_ptr<BaseEffectObject> proto(name == "LensFlareFx" ? new LensFlareFx : factory->create());
    if (!proto)
      return 0;
    {
      // Baked effects name effect materials from the data; the material table keeps every name for
      // the process, which is no leak of the input.
      std::unique_ptr<__lsan::ScopedDisabler> tableGrows;
      if (name == "BakedScriptedFx")
        tableGrows = std::make_unique<__lsan::ScopedDisabler>();
      proto->loadParamsData(data + at, int(size - at), &resolver);
    }
    std::unique_ptr<BaseEffectObject> fx(proto->clone());
    TMatrix tm = TMatrix::IDENT;
    fx->setParam(HUID_TM, &tm);
    fx->setParam(HUID_EMITTER_TM, &tm);
    if (name == "BloodPs" || name == "Blood2Ps" || name == "RainPs" || name == "LeavesPs")
      fx->setParam(HUID_RAYTRACER, &tracer);
    Point3 dir(1, 0.5f, 0);
    if (name == "BloodPs" || name == "Blood2Ps")
      fx->setParam(HUID_SPAWN_DIR, &dir);
    FxQuad quad;
    const float color[4] = {1, 1, 1, 1};
    for (int i = 0; i < 8; i++)
    {
      if (auto *ps = dynamic_cast<BaseParticleEffect *>(fx.get()))
        ps->spawnParticles(static_cast<BaseParticleEmitter *>(ps->getParam(HUID_EMITTER, nullptr)), 3);
      if (auto *blood = dynamic_cast<BloodFx *>(fx.get()))
        blood->burst(2.5f);
      if (auto *trails = dynamic_cast<TrailFx *>(fx.get()))
        trails->addTrailPoint(trails->getNewTrailId(color, i), Point3(float(i), 0, 1), Point3(0, 1, 0), Point3(0, 0.1f, 0));
      fx->update(0.25f);
      if (auto *flare = dynamic_cast<FlareFx *>(fx.get()))
        flare->buildQuad(quad);
      else if (auto *planes = dynamic_cast<AnimPlanesFx *>(fx.get()))
        planes->buildQuads();
      else if (auto *lens = dynamic_cast<LensFlareFx *>(fx.get()))
      {
        Point3 light;
        float fade = 0;
        if (lens->lightFade(light, fade))
          lens->buildQuads(light, fade, 0.5f);
      }
      else if (auto *blood = dynamic_cast<BloodFx *>(fx.get()))
        blood->buildQuads();
      else if (auto *rain = dynamic_cast<RainPs *>(fx.get()))
        rain->buildQuads();
      else if (auto *baked = dynamic_cast<BakedScriptedFx *>(fx.get()))
      {
        E3DCOLOR color;
        for (const BakedFxTrack &t : baked->tracks)
          baked->trackMatrix(t, color);
      }
      else if (auto *insects = dynamic_cast<InsectsPs *>(fx.get()))
        insects->buildQuads();
      else if (auto *leaves = dynamic_cast<LeavesPs *>(fx.get()))
        leaves->buildQuads();
      else if (auto *flow = dynamic_cast<FlowPs *>(fx.get()))
        flow->buildQuads();
      else if (auto *trailFlow = dynamic_cast<TrailFlowFx *>(fx.get()))
      {
        for (const FlowTrail &t : trailFlow->trails)
          if (t.ring.count > 1)
            trailFlow->buildStrip(t, Point3(0, 0, -2));
      }
      else if (auto *trail = dynamic_cast<TrailFx *>(fx.get()))
      {
        for (const TrailFxTrail &t : trail->trails)
          if (t.ring.count > 1)
            trail->buildStrip(t);
      }
    }
  }
  catch (const mvu::FatalError &)
  {
  }
  return 0;
}
