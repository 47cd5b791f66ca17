// Object shadows: caster groups, their light direction and intensity, the shadow texture drawn
// along it, its blur, and the projection onto the receivers.
#include <fx/mvu_objectShadows.h>

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dBuffers.h>
#include <3d/mvu_drv3dTex.h>
#include <dataBlock/mvu_dataBlock.h>
#include <debug/mvu_fatal.h>
#include <fx/mvu_gameView.h>
#include <fx/mvu_islLightRender.h>
#include <mathExt/mvu_intersect.h>
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaderMesh.h>
#include <shaders/mvu_shaders.h>
#include <shaders/mvu_vertexChannels.h>

#include <algorithm>
#include <float.h>
#include <math.h>
#include <string.h>

// Turns lists of casters into textured shadows on the registered receivers. addCaster gathers
// casters into groups by bounding sphere; renderAll draws the groups and empties the list. For
// each group, drawGroup derives a direction and strength from the casters' lighting and makes up
// to two passes, one along the light and one straight down. A pass is drawTexture followed at once
// by project, since the next pass reuses the same textures, group fields and receiver results. The
// single reference-counted ObjectShadows owns the textures, blur geometry and receiver materials.
bool object_shadows_enabled = true;

namespace
{
ObjectShadows *instance = nullptr;
const bool *water_targets = nullptr;
constexpr uint32_t TARGET_FLAGS = 0xC6, BLUR_FLAGS = 0xC0;

[[noreturn]] void driver_fatal() { MVU_FATAL("Driver3d error:\n%s", Driver3d::get_last_error()); }

// The weights add up to 1, so a grey colour keeps its value.
float lum(const Color3 &c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

Point3 safe_normalize(const Point3 &p)
{
  const float len = p.length();
  return len > 0 ? p * (1.0f / len) : Point3();
}

// The smallest sphere holding both (grown by 1%), as the joined groups keep it.
BSphere3 merge_spheres(const BSphere3 &g, const BSphere3 &s)
{
  // A negative radius marks an empty sphere, which adds nothing to the other.
  if (s.r < 0)
    return g;
  if (g.r < 0)
    return s;
  const Point3 d = s.c - g.c;
  const float w = d.length();
  if (g.r >= s.r + w)
    return g;
  if (s.r > g.r + w)
    return s;
  // Neither sphere holds the other here, so w is above zero. p1 and p2 are the far ends along the
  // line of centres: radius 1 at x = 0 and at x = 4 gives ends -1 and 5, centre 2 and radius 3,
  // kept as 3.03.
  const Point3 u = d * (1.0f / w);
  const Point3 p1 = g.c - u * g.r, p2 = s.c + u * s.r;
  BSphere3 m;
  m.c = (p1 + p2) * 0.5f;
  m.r2 = ((p1 - p2) * (p1 - p2)) * 0.25f;
  m.r = sqrtf(m.r2) * 1.01f;
  return m;
}

// Any unit vector across f when the usual choice degenerates (eye on the light's line through 0).
Point3 shadow_right(const Point3 &c, const Point3 &dir, const Point3 &f)
{
  // c % c vanishes, so the inner product is just c % dir. It is zero when c is parallel to dir,
  // which the length test below catches.
  Point3 right = safe_normalize((c % (c + dir)) % f);
  if (right.length() > 0)
    return right;
  // The reference axis must not be near f, or this cross product would vanish too. For f = (0, -1,
  // 0) the x axis is taken and the result is (0, 0, -1).
  const Point3 reference = fabsf(f.y) < 0.9f ? Point3(0, 1, 0) : Point3(1, 0, 0);
  return safe_normalize(reference % f);
}

// Beyond this a receiver's bounds count as unknown.
constexpr float UNBOUNDED = 1e30f;
// The view's clip volume grown across the screen, so that Direct3D's half-pixel offset cannot bring in
// a pixel the test left out.
const Matrix44 CLIP_MARGIN = {{{1 / 1.02f, 0, 0, 0}, {0, 1 / 1.02f, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// The comparison is negated so that a NaN coordinate, which fails it, counts as unbounded too.
bool bounded(const BBox3 &b)
{
  for (const Point3 &p : b.lim)
    for (int a = 0; a < 3; a++)
      if (!(fabsf(p[a]) < UNBOUNDED))
        return false;
  return true;
}

// The part of bounds inside the prism the shadow texture projects: along f through the square of
// half-size r about c (right and up across it), taken over the depths bounds spans along f.
BBox3 prism_part(const BBox3 &bounds, const Point3 &c, const Point3 &right, const Point3 &up, const Point3 &f, float r)
{
  float t0 = FLT_MAX, t1 = -FLT_MAX;
  for (int i = 0; i < 8; i++)
  {
    const float t = (bounds.point(i) - c) * f;
    t0 = std::min(t0, t);
    t1 = std::max(t1, t);
  }
  const Point3 mid = c + f * ((t0 + t1) * 0.5f);
  BBox3 part;
  for (int a = 0; a < 3; a++)
  {
    // Half the prism's extent on this axis: its half-length along f plus the reach of the square's
    // two sides. With f straight down, r = 2 and depths 1 to 2, that is 0.5 on y and 2 on x and z.
    const float e = fabsf(f[a]) * (t1 - t0) * 0.5f + r * (fabsf(right[a]) + fabsf(up[a]));
    // When bounds and prism do not meet on an axis, the lower limit ends up above the upper one;
    // shadow_in_view reads that as no overlap.
    part.lim[0][a] = std::max(bounds.lim[0][a], mid[a] - e);
    part.lim[1][a] = std::min(bounds.lim[1][a], mid[a] + e);
  }
  return part;
}

// Whether the receivers' geometry prepared for the shadow can show any of it in the current view.
// Outside the texture's square the border colour leaves receivers as they are, so only the prism
// through the square counts (grown by a texel for the filter). Unknown bounds always count.
bool shadow_in_view(const Point3 &c, const Point3 &right, const Point3 &up, const Point3 &f, float r, int textureSize)
{
  // Without a positive radius or a direction there is no prism to test, so the shadow is drawn.
  if (!(r > 0) || f.length() == 0)
    return true;
  BBox3 bounds;
  for (int i = 0; i < shadow_receivers_count(); i++)
    if (const ShadowGeometry *geometry = shadow_receiver_get_result(i))
      bounds += geometry->bounds;
  if (!bounded(bounds))
    return true;
  // The square is 2r wide, so one texel is 2r / textureSize; at 256 the half-size grows by a
  // factor of about 1.008.
  const BBox3 part = prism_part(bounds, c, right, up, f, r * (1 + 2.0f / float(std::max(textureSize, 1))));
  for (int a = 0; a < 3; a++)
    if (part.lim[0][a] > part.lim[1][a])
      return false;
  // These are the scene's matrices only until drawTexture sets the light's own, so this test has
  // to run before that.
  Matrix44 view, proj;
  if (!Driver3d::gettm(Driver3d::TM_VIEW, &view) || !Driver3d::gettm(Driver3d::TM_PROJ, &proj))
    return true;
  return !box_outside_clip(part, view * proj * CLIP_MARGIN);
}

void load_settings(ShadowSettings &s)
{
  DataBlock params;
  // b points into params, which must outlive the reads below. If the file or the block is missing,
  // the empty block makes each setting take its default.
  const DataBlock *b = params.load("config/GameParams.blk") ? params.getBlockByName("shadows") : nullptr;
  const DataBlock empty;
  const DataBlock &blk = b ? *b : empty;
  s.textureSize = blk.getInt("textureSize", 256);
  s.jointEnabled = blk.getBool("jointEnabled", false);
  s.jointCasterRadius = blk.getReal("jointCasterRadius", 10);
  s.zbias = blk.getReal("zbias", 0.01f);
  s.distance = blk.getReal("distance", 5);
  s.minFadeY = blk.getReal("minFadeY", 0.5f);
  s.maxFadeY = blk.getReal("maxFadeY", 1.5f);
  s.minFade = blk.getReal("minFade", 0.15f);
  s.maxFade = blk.getReal("maxFade", 0.5f);
  s.localLightIntensity = blk.getReal("localLightIntensity", 0.7f);
  s.typicalGroundToCenter = blk.getReal("typicalGroundToCenter", 0.7f);
  s.blurEnabled = blk.getBool("blurEnabled", true);
  s.backProjectionOffset = blk.getReal("backProjectionOffset", 0.3f);
  s.intensityMultiplier = blk.getReal("intensityMultiplier", 1);
  s.ambientIntensityMultiplier = blk.getReal("ambientIntensityMultiplier", 1);
  s.ambBlur = blk.getReal("ambBlur", 3);
  s.minIntensity = blk.getReal("minIntensity", 0.2f);
  s.maxShadows = blk.getInt("maxShadows", 8);
  // The first call of shadow_settings overwrites whatever the flag held before.
  object_shadows_enabled = blk.getBool("enabled", true);
  const DriverDesc *desc = Driver3d::get_driver_desc();
  // Without a driver description this is false, which leaves the PostFxBlur uncreated and sends
  // the ambient pass through the blur quad as well.
  s.hasPs20 = desc && (desc->psVersionMask & 8);
}

// The constructor captures the driver's state, so an object must exist before the transforms are
// changed. A perspective is kept as its four parameters and set again through setpersp; proj is
// filled only when the driver reports none.
struct SavedTransforms
{
  Matrix44 view;
  bool hasPersp;
  float wk, hk, zn, zf;
  Matrix44 proj;
  SavedTransforms()
  {
    Driver3d::gettm(Driver3d::TM_VIEW, &view);
    hasPersp = Driver3d::getpersp(wk, hk, zn, zf);
    if (!hasPersp)
      Driver3d::gettm(Driver3d::TM_PROJ, &proj);
  }
  void restore() const
  {
    Driver3d::settm(Driver3d::TM_VIEW, &view);
    if (hasPersp)
      Driver3d::setpersp(wk, hk, zn, zf);
    else
      Driver3d::settm(Driver3d::TM_PROJ, &proj);
  }
};

// Each call adds a reference that has to be matched by a release.
IShadowReceiverMaterials *acquire_for_receiver() { return ObjectShadows::acquire(); }
// Whenever the object shadows are part of the program, a receiver that registers takes the
// singleton and its material through here.
[[maybe_unused]] const bool receivers_acquire_shadows = (set_shadow_receiver_materials(acquire_for_receiver), true);

// A failed creation ends in driver_fatal, so callers use the returned texture untested.
BaseTexture *make_target(int size, const char *name, TextureId &id)
{
  BaseTexture *tex = Driver3d::create_tex(nullptr, size, size, TARGET_FLAGS, 1, name);
  if (!tex)
    driver_fatal();
  tex->setFilter(TEXFILTER_LINEAR);
  tex->setAddress(4);
  tex->setBorderColor(E3DCOLOR(0));
  id = texmgr_add_texture(name, tex);
  return tex;
}
} // namespace

// The file is read on the first call only; later calls return the same object, so changes made
// through the reference last.
ShadowSettings &shadow_settings()
{
  static ShadowSettings settings;
  static bool loaded = false;
  if (!loaded)
  {
    load_settings(settings);
    loaded = true;
  }
  return settings;
}

ObjectShadows *ObjectShadows::acquire()
{
  if (instance)
    instance->refCount++;
  else
    instance = new ObjectShadows;
  return instance;
}

void ObjectShadows::release()
{
  // The last release destroys the object and the destructor clears instance, so a later acquire
  // builds everything anew.
  if (--refCount == 0)
    delete this;
}

// The address is kept, not the value: addCaster reads the flag on each call, so it must outlive
// its use here.
void ObjectShadows::watchWaterTargets(const bool *renderingTargets) { water_targets = renderingTargets; }

ObjectShadows::ObjectShadows()
{
  const ShadowSettings &s = shadow_settings();
  textureSize = s.textureSize;
  sharpTex = make_target(textureSize, "ShadowSharpRT", sharpId);
  blurTex = make_target(textureSize, "ShadowBlurRT", blurId);

  static const char *const W2T[3] = {"WorldToTexture0", "WorldToTexture1", "WorldToTexture2"};
  for (int i = 0; i < 3; i++)
    worldToTextureVar[i] = get_required_shader_variable_id(W2T[i]);
  blurOriginVar = get_required_shader_variable_id("BlurOrigin");
  blurAxisVar = get_required_shader_variable_id("BlurAxis");
  textureToBlurVar = get_required_shader_variable_id("ShadowTextureToBlur");
  shadowTextureVar = get_required_shader_variable_id("ShadowTexture");
  blurredTextureVar = get_required_shader_variable_id("BlurredShadowTexture");
  footPointVar = get_required_shader_variable_id("ShadowFootPoint");
  intensityVar = get_required_shader_variable_id("ShadowIntensity");
  blurnessVar = get_required_shader_variable_id("ShadowBlurness");
  fadeVar = get_required_shader_variable_id("ShadowFade");
  typeVar = get_required_shader_variable_id("ShadowType");
  renderModelVar = get_required_shader_variable_id("renderModelForShadow");
  backOffsetVar = get_required_shader_variable_id("ShadowBackProjectionOffset");
  zbiasVar = get_required_shader_variable_id("shadow_zbias");

  MaterialData data;
  data.setClassName("shadow_blur");
  blurMaterial = new_shader_material(data);
  // Three floats and two floats make 20 bytes, matching one row of five floats in quad below.
  const ShaderChannel channels[2] = {{CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0}, {CHANNEL_FLOAT2, CHANNEL_USAGE_TEXCOORD, 0}};
  if (!blurMaterial || !blurMaterial->checkChannels(channels, 2))
    MVU_FATAL("invalid channels for this material!");
  blurMaterial->addRef();
  blurElem = blurMaterial->makeElem();
  blurStride = get_channels_stride(channels, 2);
  blurVdecl = get_vdecl_for_channels(channels, 2, blurStride);

  // The corners span -1 to 1 in x and y, and v runs against y, so the top edge at y = 1 has v = 0.
  // The two triangles share the edge between vertices 1 and 2.
  const float quad[4][5] = {{-1, -1, 0, 0, 1}, {1, -1, 0, 1, 1}, {-1, 1, 0, 0, 0}, {1, 1, 0, 1, 0}};
  const uint16_t indices[6] = {2, 1, 0, 1, 2, 3};
  blurVb = Driver3d::create_vb(0, sizeof(quad), 0);
  blurIb = Driver3d::create_ib(sizeof(indices), 0);
  void *v = nullptr;
  uint16_t *ix = nullptr;
  if (!blurVb || !blurIb || !blurVb->lock(0, sizeof(quad), &v, 0))
    driver_fatal();
  memcpy(v, quad, sizeof(quad));
  blurVb->unlock();
  if (!blurIb->lock(0, sizeof(indices), &ix, 0))
    driver_fatal();
  memcpy(ix, indices, sizeof(indices));
  blurIb->unlock();

  // Tied to the same setting as inPlace in drawTexture, the one place that uses blur, so the
  // pointer is never followed while null.
  if (s.hasPs20)
  {
    blur = new PostFxBlur;
    blur->init(textureSize, textureSize, BLUR_FLAGS);
  }
  set_shader_global_int(typeVar, 0);
}

ObjectShadows::~ObjectShadows() noexcept(false)
{
  instance = nullptr;
  // The shader globals let go of the textures before these are evicted and destroyed.
  for (int v : {textureToBlurVar, shadowTextureVar, blurredTextureVar})
    set_shader_global_texture(v, BAD_TEXTUREID);
  texmgr_evict(sharpId);
  sharpTex->destroy();
  texmgr_evict(blurId);
  blurTex->destroy();
  // Holders handed out by createReceiverMaterial die here; each registered receiver keeps a
  // reference so that this cannot happen while it is listed.
  for (ShadowMaterialHolder *h : receiverMaterials)
  {
    if (h->material)
      h->material->delRef();
    delete[] h->name;
    delete h;
  }
  receiverMaterials.clear();
  blurMaterial->delRef();
  blurIb->destroy();
  blurVb->destroy();
  delete blur;
}

ShadowMaterialHolder *ObjectShadows::createReceiverMaterial(const char *name)
{
  // A null name and an empty one count as the same key and share one holder.
  const char *key = name ? name : "";
  for (ShadowMaterialHolder *h : receiverMaterials)
    if (strcmp(h->name ? h->name : "", key) == 0)
      return h;
  ShadowMaterialHolder *h = new ShadowMaterialHolder;
  if (*key)
  {
    h->name = new char[strlen(key) + 1];
    strcpy(h->name, key);
  }
  MaterialData data;
  data.setClassName(key);
  h->material = new_shader_material(data);
  // A holder is stored and returned even when no material could be made, so callers have to test
  // holder->material.
  if (h->material)
    h->material->addRef();
  receiverMaterials.append(h);
  return h;
}

void ObjectShadows::addCaster(ShadowCasterList &list, ShadowCaster *caster)
{
  if (!caster || !object_shadows_enabled || shadow_receivers_count() == 0 || (water_targets && *water_targets))
    return;
  if (!caster->castsShadow())
    return;
  const ShadowSettings &s = shadow_settings();
  BSphere3 sphere;
  caster->getBoundingSphere(sphere);
  BSphere3 test = sphere;
  // Grown by the shadow's reach, so that a receiver the caster itself does not touch still counts:
  // radius 1 with the default distance of 5 tests a sphere of radius 6.
  test.r += s.distance;
  test.r2 = test.r * test.r;
  if (!shadow_receivers_any_wants(test))
    return;
  ShadowCasterGroup *group = nullptr;
  if (s.jointEnabled)
    for (int i = list.groups.size() - 1; i >= 0 && !group; i--)
    {
      ShadowCasterGroup *g = list.groups[i];
      // The first caster can speak for the whole group, since this test keeps casters with a zero
      // jointClass apart from those with a nonzero one.
      if (g->casters.size() && (g->casters[0]->jointClass != 0) != (caster->jointClass != 0))
        continue;
      const BSphere3 merged = merge_spheres(g->sphere, sphere);
      // The limit applies to the merged sphere. The loop runs from the newest group back and stops
      // at the first that fits; a caster that fits none starts its own group.
      if (merged.r < s.jointCasterRadius)
      {
        group = g;
        group->sphere = merged;
      }
    }
  if (!group)
  {
    group = new ShadowCasterGroup;
    group->sphere = sphere;
    list.groups.append(group);
  }
  // Only the pointer is stored, so the caster must stay alive until renderAll has consumed the
  // list.
  group->casters.append(caster);
  group->casterCount++;
}

void ObjectShadows::renderAll(ShadowCasterList &list)
{
  const ShadowSettings &s = shadow_settings();
  if (object_shadows_enabled && shadow_receivers_count() > 0 && list.groups.size())
  {
    shadow_receivers_update();
    int n = list.groups.size();
    if (s.maxShadows > 0 && n > s.maxShadows)
    {
      const Point3 eye = game_camera_pos, forward = game_camera_tm.col[2];
      // Orders by depth along the camera's forward axis, so the limit drops the groups with the
      // greatest depth. A maxShadows of 0 or less sets no limit.
      std::sort(list.groups.begin(), list.groups.end(), [&](const ShadowCasterGroup *a, const ShadowCasterGroup *b) {
        return (a->sphere.c - eye) * forward < (b->sphere.c - eye) * forward;
      });
      n = s.maxShadows;
    }
    for (int i = 0; i < n; i++)
      drawGroup(*list.groups[i]);
  }
  // Runs even when nothing was drawn, so the list always comes back empty. The groups are owned by
  // the list, the casters are not.
  for (ShadowCasterGroup *g : list.groups)
    delete g;
  list.groups.clear();
}

void ObjectShadows::drawGroup(ShadowCasterGroup &g)
{
  if (g.casterCount == 0 || g.casters.size() == 0)
    return;
  const ShadowSettings &s = shadow_settings();
  Point3 d;
  float a = 0;
  for (ShadowCaster *c : g.casters)
  {
    SH3Lighting l;
    c->getLighting(l);
    // The linear SH coefficients are stored in the order y, z, x, so indices 3, 1, 2 give a vector
    // towards the dominant light.
    const Point3 v = safe_normalize(Point3(lum(l.sh[3]), lum(l.sh[1]), lum(l.sh[2])));
    const float e = lum(sh3_get_irradiance(l, v));
    // Subtracting makes d point away from the light, the way the shadow falls. The cap keeps one
    // strongly lit caster from ruling the group, and opposite lights cancel out.
    d = d - v * std::min(e, s.localLightIntensity);
    a += lum(l.sh[0]);
  }
  const float len = d.length();
  // With default settings, two casters that each add 0.7 in the same direction give 1.4 / 2 - 0.2
  // = 0.5. If they oppose each other, the result is -0.2 and the directional pass is skipped.
  float intensity = len / float(g.casterCount) * s.intensityMultiplier - s.minIntensity;
  const float ambient = a * s.ambientIntensityMultiplier / float(g.casterCount) - s.minIntensity;
  if (intensity > 0)
  {
    Point3 dir = len > 0 ? d * (1.0f / len) : Point3();
    intensity = std::min(intensity, 1.0f);
    const float r = g.sphere.r, t = s.typicalGroundToCenter;
    if (r > t)
    {
      // Limits how flat the shadow may fall for spheres larger than t. With r = 1.4 and t = 0.7, k
      // is about 0.866, so (0.8, -0.6, 0) becomes (0.5, -0.866, 0), still of unit length.
      const float k = sqrtf(g.sphere.r2 - t * t) / r;
      if (dir.y > -k)
      {
        // A vertical direction has no horizontal part to rescale; m = 0 then avoids dividing by
        // zero.
        const float q = 1 - dir.y * dir.y;
        const float m = q >= 5.42101086e-20f ? sqrtf((1 - k * k) / q) : 0; // 2^-64
        dir = Point3(dir.x * m, -k, dir.z * m);
      }
    }
    if (drawTexture(g, dir, intensity, false, 1.0f))
      project(g);
  }
  if (ambient > 0 && drawTexture(g, Point3(0, -1, 0), ambient, true, s.ambBlur))
    project(g);
}

// Returns false, before touching any render state, when no receiver has geometry in reach or the
// shadow cannot be seen. On true the texture is drawn and the group holds what project needs;
// ambient selects the in-place blur where available, and blurRadius matters only there.
bool ObjectShadows::drawTexture(ShadowCasterGroup &g, const Point3 &dir, float intensity, bool ambient, float blurRadius)
{
  const ShadowSettings &s = shadow_settings();
  const Point3 c = g.sphere.c;
  const float r = g.sphere.r;
  g.volume.setEmpty();
  if (r >= 0)
  {
    g.volume += c - Point3(r, r, r);
    g.volume += c + Point3(r, r, r);
  }
  // Stretches the sphere's box to where the shadow ends: centre (0, 1, 0), radius 1, straight down
  // over 5 gives y from -4 to 2.
  g.volume += c + dir * s.distance;
  // Besides answering, this stores the receivers' geometry that shadow_in_view and project read
  // afterwards.
  if (!shadow_receivers_prepare(g.volume, &dir))
    return false;
  g.lightDir = dir;
  const bool inPlace = s.hasPs20 && ambient;

  const Point3 f = safe_normalize(dir), right = shadow_right(c, dir, f), up = f % right;
  // Moves the sphere's centre to the origin and looks along the light, for row vectors with the
  // translation in the last row.
  const Matrix44 view = {{{right.x, up.x, f.x, 0}, {right.y, up.y, f.y, 0}, {right.z, up.z, f.z, 0},
    {-(right * c), -(up * c), -(f * c), 1}}};
  const float ir = r > 0 ? 1.0f / r : 0;
  // An orthographic projection that fits the sphere exactly: x and y from -r..r to -1..1, depth
  // from -r..r to 0..1. For r = 2, depth -2 becomes 0 and depth 2 becomes 1.
  const Matrix44 proj = {{{ir, 0, 0, 0}, {0, ir, 0, 0}, {0, 0, ir * 0.5f, 0}, {0, 0, 0.5f, 1}}};
  // Maps -1..1 to texture coordinates 0..1 and flips y, so y = 1 lands on v = 0.
  const Matrix44 texScale = {{{0.5f, 0, 0, 0}, {0, -0.5f, 0, 0}, {0, 0, 1, 0}, {0.5f, 0.5f, 0, 1}}};
  const Matrix44 m = view * proj * texScale;
  // Transposed, so that each row can be used as a dot product with (x, y, z, 1).
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      g.worldToTexture[i][j] = m.m[j][i];
  // A shadow no pixel of the frame can take is not worth its texture and blur.
  if (!shadow_in_view(c, right, up, f, r, textureSize))
    return false;

  RenderTarget saved;
  Driver3d::get_render_target(saved);
  Driver3d::set_tex_render_target(sharpTex, 0, false);
  Driver3d::set_z_enable(false);
  Driver3d::clearview(Driver3d::CLEAR_TARGET, E3DCOLOR(0), 1.0f, 0);
  // Has to be constructed before the two settm calls below, or restore would bring back the
  // light's matrices.
  const SavedTransforms transforms;
  Driver3d::settm(Driver3d::TM_VIEW, &view);
  Driver3d::settm(Driver3d::TM_PROJ, &proj);
  shadermesh_reset_state();
  set_shader_global_int(renderModelVar, 1);
  if (isl_light_render)
    isl_light_render->suspend();
  for (ShadowCaster *caster : g.casters)
    caster->renderShadowCaster();
  if (isl_light_render)
    isl_light_render->resume();
  set_shader_global_int(renderModelVar, 0);
  shadermesh_end_render();
  transforms.restore();
  Driver3d::set_z_enable(true);

  // Stays in force only for the in-place path; the other path computes its own value at the end.
  g.fade = 0.3f;
  g.intensity = intensity;
  // Bit 0 tells project that the blurred result is in sharpTex and blurTex was not written in this
  // pass.
  g.flags = inPlace ? 1 : 0;
  if (inPlace)
  {
    // The blur takes sharpTex as its source, so the texture must first stop being the render
    // target.
    Driver3d::restore_render_target(saved);
    blur->render(sharpTex, sharpId, blurRadius);
    return true;
  }
  Driver3d::set_tex_render_target(blurTex, 0, false);
  Driver3d::set_z_enable(false);
  set_shader_global_texture(textureToBlurVar, sharpId);
  // setEnabled returns the previous setting, which is put back once the quad is drawn.
  const bool cache = RElemCache::setEnabled(false);
  shadermesh_reset_state();
  Driver3d::setind(blurIb, 0);
  Driver3d::setvdecl(blurVdecl);
  Driver3d::setvsrc(0, blurVb, blurStride);
  blurElem->render(0, 4, 0, 2, Driver3d::PRIM_TRILIST);
  shadermesh_end_render();
  RElemCache::setEnabled(cache);
  Driver3d::restore_render_target(saved);
  Driver3d::set_z_enable(true);

  // Steeper light gives a larger fade. With the defaults, dir.y = -0.866 gives k = 0.366 and a
  // fade of about 0.28. maxFadeY must differ from minFadeY, and std::clamp needs minFade not above
  // maxFade.
  const float k = (fabsf(dir.y) - s.minFadeY) / (s.maxFadeY - s.minFadeY);
  g.fade = std::clamp(s.minFade + (s.maxFade - s.minFade) * k, s.minFade, s.maxFade);
  return true;
}

// Draws the texture of the latest drawTexture call onto each receiver that has geometry for it, so
// nothing may prepare the receivers again in between.
void ObjectShadows::project(ShadowCasterGroup &g)
{
  const ShadowSettings &s = shadow_settings();
  const bool cache = RElemCache::setEnabled(false);
  // Three rows are enough: the matrices multiplied in drawTexture are all affine, so the fourth
  // row is 0, 0, 0, 1.
  for (int i = 0; i < 3; i++)
    set_shader_global_color4(worldToTextureVar[i],
      Color4{g.worldToTexture[i][0], g.worldToTexture[i][1], g.worldToTexture[i][2], g.worldToTexture[i][3]});
  const Point3 c = g.sphere.c;
  set_shader_global_color4(footPointVar, Color4{c.x, c.y - s.typicalGroundToCenter, c.z, 0});
  set_shader_global_color4(blurOriginVar, Color4{c.x, c.y, c.z, 0});
  // Only the horizontal part of the light counts: (0.5, -0.866, 0) gives (1, 0, 0), and the
  // straight-down pass gives a zero axis.
  set_shader_global_color4(blurAxisVar, Color4{2 * g.lightDir.x, 0, 2 * g.lightDir.z, 0});
  set_shader_global_real(intensityVar, g.intensity);
  set_shader_global_real(blurnessVar, 0.02f);
  set_shader_global_real(fadeVar, g.fade);
  const bool inPlace = g.flags & 1;
  // An in-place pass binds sharpTex to both variables. Otherwise the blurred one gets blurTex, and
  // the first gets sharpTex or blurTex depending on blurEnabled.
  set_shader_global_texture(shadowTextureVar, inPlace || s.blurEnabled ? sharpId : blurId);
  set_shader_global_texture(blurredTextureVar, inPlace ? sharpId : blurId);
  set_shader_global_real(backOffsetVar, s.backProjectionOffset);
  set_shader_global_real(zbiasVar, s.zbias);
  for (int i = 0; i < shadow_receivers_count(); i++)
  {
    const ShadowGeometry *geometry = shadow_receiver_get_result(i);
    ShadowMaterialHolder *holder = shadow_receiver_get_data(i);
    ShaderElement *elem = holder ? holder->getElem() : nullptr;
    if (!geometry || !elem)
      continue;
    shadow_receiver_get(i)->setupTransform();
    for (const ShadowGeomPiece &piece : geometry->pieces)
    {
      Driver3d::setind(piece.ib, 0);
      Driver3d::setvdecl(piece.vdecl);
      Driver3d::setvsrc(0, piece.vb, piece.stride);
      // The vertex count covers the whole buffer, derived from its size in bytes, so a piece must
      // have a nonzero stride.
      elem->render(0, piece.vb->ressize() / piece.stride, 0, piece.faceCount, Driver3d::PRIM_TRILIST);
    }
  }
  RElemCache::setEnabled(cache);
}
