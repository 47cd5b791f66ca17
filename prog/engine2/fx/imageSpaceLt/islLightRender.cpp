// The renderer: the lights of the frame, the choice of lights per object box and the pass
// variables.
#include "islLight_local.h"

#include <3d/mvu_drv3d.h>
#include <dataBlock/mvu_dataBlock.h>
#include <fx/mvu_islLightRender.h>
#include <math/mvu_random.h>
#include <mathExt/mvu_intersect.h>
#include <osApiWrappers/mvu_timer.h>
#include <shaders/mvu_postFxRenderer.h>
#include <shaders/mvu_shaders.h>

#include <algorithm>
#include <math.h>

namespace
{
// Picks the lights that reach an object's box, spreads them over drawing passes and publishes each
// pass as global shader variables. The caller fills the list with addLight, asks preparePasses or
// preparePassesForRecord for a count, calls setPass for each index below it and finishes with
// endPasses. The prepare call leaves its choice in selected, which setPass reads, so the calls for
// two objects must not be interleaved. A shadow light, suspend and the solo id change or replace
// that choice. Lights are held as raw pointers and must outlive their place in the list.
constexpr uint32_t WHITE = 0xFFFFFFFF;

// Sums the squared gap per axis between the point and the box; an axis on which the point lies
// within the limits adds 0, so a point inside gives 0. For p = (0, 0, 0) and a box from z 1.5 to
// 3.5 around the origin in x and y, the result is 2.25.
float box_distance2(const Point3 &p, const BBox3 &box)
{
  float d2 = 0;
  for (int i = 0; i < 3; i++)
  {
    const float v = p[i] < box.lim[0][i] ? box.lim[0][i] - p[i] : p[i] > box.lim[1][i] ? p[i] - box.lim[1][i] : 0;
    d2 += v * v;
  }
  return d2;
}

// The squared radius comes apart from the sphere so that a caller can test a grown one. Touching
// counts as reaching.
bool sphere_reaches(const BSphere3 &s, float r2, const BBox3 &box) { return box_distance2(s.c, box) <= r2; }

// 5 to 10 seconds, staggered so that the lights do not all recheck in one frame.
int64_t recheck_time(int64_t now) { return now + 5000 + int64_t(draw_rand() & 0x7FFF) * 5000 / 32767; }

// An absolute tolerance, applied to each component by itself.
bool near(float a, float b) { return fabsf(a - b) < 0.05f; }

class IslLightRenderImpl final : public IslLightRender
{
public:
  explicit IslLightRenderImpl(const DataBlock &blk)
  {
    enabled = blk.getBool("enabled", true);
    allLights = blk.getBool("allLightsEnabled", true);
    lightsPerPass = blk.getInt("lightsPerPass", 1);
    if (lightsPerPass < 1)
      lightsPerPass = 1; // a pass count is divided by it
    softShadows = blk.getBool("softShadows", true);
    shadows = blk.getBool("shadows", true);
    firstPassZBias = blk.getReal("firstPassZBias", -0.01f);
    firstPassSlopeZBias = blk.getReal("firstPassSlopeZBias", -1.0f);
    shadowSlopeBias = blk.getReal("shadowSlopeBias", 0.05f);
    dynamicBias = blk.getReal("dynamicBias", 0.05f);
    dynamicSlopeBias = blk.getReal("dynamicSlopeBias", 0.05f);
    highlightDynamic = blk.getBool("highlightDynamic", false);
    const DriverDesc *desc = Driver3d::get_driver_desc();
    const uint32_t ps = desc ? desc->psVersionMask : 0;
    separateBasePass = ps > 4 && ps < 16;

    passTypeVar = get_required_shader_variable_id("pass_type");
    numLightsVar = get_required_shader_variable_id("num_lights");
    set_shader_global_int(get_required_shader_variable_id("soft_shadow"), softShadows ? 1 : 0);
    set_shader_global_int(get_required_shader_variable_id("supported_2_x"), desc && !desc->psArbitrarySwizzle ? 1 : 0);
    zBiasVar = get_required_shader_variable_id("first_pass_z_bias");
    slopeZBiasVar = get_required_shader_variable_id("first_pass_slope_z_bias");
    // Needs enabled, both bias settings and both variable ids, so it stays below them. Factor 1
    // holds until setDepthRange is called.
    setBiases(1.0f);
    // The variables above are set even when disabled; the light variables and the spot texture are
    // not needed then.
    if (!enabled)
      return;
    look_up_isl_light_vars();
    const int spotVar = get_required_shader_variable_id("white_spot_texture");
    isl_white_spot_texture = texmgr_add("fx/white_spot.dds");
    if (BaseTexture *spot = texmgr_acquire(isl_white_spot_texture))
    {
      spot->setAddress(3);
      spot->setAddress(4);
      spot->setBorderColor(E3DCOLOR(WHITE));
      // Records that the acquire succeeded, so that the destructor releases just what was taken.
      whiteSpot = true;
    }
    set_shader_global_texture(spotVar, isl_white_spot_texture);
  }
  ~IslLightRenderImpl() override
  {
    if (whiteSpot)
      texmgr_release(isl_white_spot_texture);
  }

  void clearLights() override { lights.clear(); }

  // Changes the caller's light in place: with shadows off in the settings its own shadow flag is
  // cleared. Without allLights, a priority below 2 keeps the light out of the list.
  void addLight(IslLightObject *light) override
  {
    if (!allLights && light->priority < 2)
      return;
    lights.append(light);
    if (!shadows)
      light->res.shadows = false;
    // Green marks a light that covers its own record at this moment, red one that does not; the
    // loaded colours are overwritten.
    if (highlightDynamic)
      light->res.diffuse = light->res.specular = light->coversRecord(light->record) ? Point3(0, 10, 0) : Point3(10, 0, 0);
  }

  void matchSceneLights(const SceneLightRecord *records, int count) override
  {
    const int64_t now = getCurTime();
    for (IslLightObject *light : lights)
    {
      if (now < light->recheckTime)
        continue;
      // A light that still covers its record keeps it without a search.
      if (light->record.id != -1 && light->coversRecord(light->record))
      {
        light->recheckTime = recheck_time(now);
        continue;
      }
      const Point3 pos = light->tm.col[3], dir = light->getWorldDir();
      // The search runs to the end, so the last of several matching records wins. Without a match
      // recheckTime stays in the past and the light is tried again on the next call.
      for (int i = 0; i < count; i++)
      {
        const SceneLightRecord &r = records[i];
        if (near(pos.x, r.pos.x) && near(pos.y, r.pos.y) && near(pos.z, r.pos.z) && near(light->res.radius, r.radius) &&
            near(light->res.margin, r.margin) && near(dir.x, r.dir.x) && near(dir.y, r.dir.y) && near(dir.z, r.dir.z))
        {
          light->record = r;
          light->recheckTime = recheck_time(now);
        }
      }
    }
  }

  // The factor is 1 for the range 0.1 to 1000: 999.9 * 100 / (100 * 999.9). For 1 to 1000 it drops
  // to about 0.1. Both distances are divisors and must not be zero.
  void setDepthRange(float znear, float zfar) override { setBiases((zfar - znear) * 100 / (znear * zfar * 999.9f)); }

  unsigned preparePasses(const BBox3 &box, bool skipRecordLights, bool basePass) override
  {
    // One pass without lights still draws the object; 0 is answered just for a shadow light that
    // leaves the box out.
    if (!enabled)
      return 1;
    selected.clear();
    if (shadowLight)
    {
      if (!shadows || !soloPasses(shadowLight) || (skipRecordLights && shadowLight->coversRecord(shadowLight->record)))
        return 0;
      return sphere_reaches(shadowLight->worldSphere, shadowLight->worldSphere.r2, box) ? 1 : 0;
    }
    if (suspended)
      return 1;
    for (IslLightObject *light : lights)
    {
      if (!soloPasses(light) || (skipRecordLights && light->coversRecord(light->record)))
        continue;
      if (!sphere_reaches(light->worldSphere, light->worldSphere.r2, box))
        continue;
      Frustum f;
      // A projector whose frustum can't be made is left out too; getFrustum has to run first
      // because it fills f.
      if (!light->res.omni && !(light->getFrustum(f) && test_bbox_frustum(box, f)))
        continue;
      selected.append(light);
    }
    // Kept so that setPass shifts its groups exactly when the count below includes a base pass.
    basePassRequested = basePass;
    const unsigned c = selected.size();
    if (c == 0)
      return 1;
    // Rounds up: 3 lights at 2 per pass give (3 - 1) / 2 + 1 = 2 passes, and a base pass makes 3.
    return (c - 1) / lightsPerPass + 1 + (separateBasePass || basePass ? 1 : 0);
  }

  void setPass(const BBox3 &, unsigned pass, bool additive) override
  {
    // Tested before suspended, so the variables of a shadow map being drawn stay untouched.
    if (shadowLight)
      return;
    if (suspended)
    {
      set_shader_global_int(passTypeVar, 1);
      return;
    }
    if (!enabled)
      return;
    int group = int(pass), n = lightsPerPass;
    if ((separateBasePass || basePassRequested) && !additive)
    {
      // Pass 0 is the unlit base; pass k binds group k - 1.
      group = pass == 0 ? 0 : int(pass) - 1;
      n = pass == 0 ? 0 : lightsPerPass;
    }
    // The last group may be part full or lie past the end: with 3 lights at 2 per pass, group 1
    // gets 3 - 2 = 1 light, and a group starting at 3 gets 0.
    if (group * lightsPerPass + n > selected.size())
      n = std::max(selected.size() - group * lightsPerPass, 0);
    set_shader_global_int(passTypeVar, pass > 0 || additive ? 3 : 2);
    set_shader_global_int(numLightsVar, n);
    for (int i = 0; i < n; i++)
      selected[group * lightsPerPass + i]->setShaderVars(i);
  }

  unsigned preparePassesForRecord(const SceneLightRecord &record, const BBox3 &box) override
  {
    if (!enabled)
      return 0;
    selected.clear();
    if (shadowLight)
      return shadowLight->coversRecord(shadowLight->record) && shadows && soloPasses(shadowLight) &&
          shadowLight->record.id == record.id ? 1 : 0;
    if (suspended)
      return 0;
    for (IslLightObject *light : lights)
    {
      if (!soloPasses(light) || light->record.id != record.id || !light->coversRecord(light->record))
        continue;
      // The margin widens the reach here, so the stored r2 can't be used: radius 5 and margin 1
      // compare against 36, not 25.
      const float r = light->worldSphere.r + light->res.margin;
      if (!sphere_reaches(light->worldSphere, r * r, box))
        continue;
      selected.append(light);
    }
    // A request left over from preparePasses would shift the groups by one, though no base pass is
    // counted here.
    basePassRequested = false;
    const unsigned c = selected.size();
    return c == 0 ? 0 : (c - 1) / lightsPerPass + 1;
  }

  bool isEnabled() override { return enabled; }
  bool allLightsEnabled() override { return allLights; }
  bool softShadowsEnabled() override { return softShadows; }
  float getShadowSlopeBias() override { return shadowSlopeBias; }
  float getDynamicBias() override { return dynamicBias; }
  float getDynamicSlopeBias() override { return dynamicSlopeBias; }

  void endPasses() override
  {
    if (!shadowLight)
      set_shader_global_int(passTypeVar, 2);
    // Later draws that don't call setPass then see no lights.
    set_shader_global_int(numLightsVar, 0);
  }

  void setShadowLight(IslLightObject *light) override { shadowLight = light; }
  void suspend() override { suspended = true; }
  void resume() override { suspended = false; }
  int getSoloId() override { return soloId; }
  void setSoloId(int id) override { soloId = id; }
  void setAuxFlag(bool on) override { auxFlag = on; }

private:
  bool enabled, allLights, softShadows, shadows, separateBasePass;
  float shadowSlopeBias, dynamicBias, dynamicSlopeBias, firstPassZBias, firstPassSlopeZBias;
  bool highlightDynamic, suspended = false;
  // clearLights leaves selected as it was, so a prepare call must come before the next setPass.
  Tab<IslLightObject *> lights, selected;
  bool basePassRequested = false;
  int lightsPerPass;
  int passTypeVar, numLightsVar, zBiasVar, slopeZBiasVar;
  IslLightObject *shadowLight = nullptr;
  // -1 lets every light through the filter.
  int soloId = -1;
  bool auxFlag = true;
  bool whiteSpot = false;

  bool soloPasses(const IslLightObject *light) const { return soloId == -1 || soloId == light->id; }
  void setBiases(float k)
  {
    set_shader_global_real(zBiasVar, enabled ? firstPassZBias * k : 0.0f);
    set_shader_global_real(slopeZBiasVar, enabled ? firstPassSlopeZBias * k : 0.0f);
  }
};
} // namespace

IslLightRender *create_isl_light_render(const DataBlock &settings) { return new IslLightRenderImpl(settings); }
