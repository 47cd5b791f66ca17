// One lit light: its world matrix and bounds, its record match, its shader variables and its
// shadow-map request.
#include "islLight_local.h"

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <debug/mvu_fatal.h>
#include <fx/mvu_islLightRender.h>
#include <shaders/mvu_shaders.h>

#include <algorithm>
#include <math.h>
#include <stdio.h>

// Places one light in the world and derives from that its bounds, direction, cone and shader
// values. setTm feeds all the geometry, and requestShadowMap obtains the pool entry that
// setShaderVars later publishes, so the request comes first in a shadowed frame.
// look_up_isl_light_vars has to run before any setShaderVars, which does nothing while the shared
// variable table is still zeroed.
IslLightVars isl_light_vars = {};
TextureId isl_white_spot_texture = BAD_TEXTUREID;

namespace
{
// Ids count up from 0, so they do not meet the -1 that requestShadowMap takes as "no solo light".
int next_light_id = 0;
constexpr uint32_t WHITE = 0xFFFFFFFF;
const char *const VAR_NAMES[IslLightVars::COUNT] = {"light_pos", "light_diffuse", "light_specular", "light_attenuation",
  "light_proj_tm_x", "light_proj_tm_y", "light_proj_tm_z", "light_proj_tm_shadow_x", "light_proj_tm_shadow_y",
  "light_proj_tm_shadow_z", "light_type", "light_proj_tex", "light_shadow_map", "light_penumbra_map",
  "light_shininess_and_shadow_map_offsets", "light_shadow_map_size"};

// A zero vector stays zero instead of dividing by its length, so degenerate axes come out as zero.
Point3 safe_normalize(const Point3 &p)
{
  const float len = p.length();
  return len > 0 ? p * (1.0f / len) : Point3();
}

// Points are row vectors here: the axes fill rows 0 to 2 and the translation row 3.
Matrix44 to44(const TMatrix &tm)
{
  Matrix44 m = Matrix44::IDENT;
  for (int r = 0; r < 4; r++)
  {
    m.m[r][0] = tm.col[r].x;
    m.m[r][1] = tm.col[r].y;
    m.m[r][2] = tm.col[r].z;
    m.m[r][3] = r == 3 ? 1.0f : 0.0f;
  }
  return m;
}

// (x, y, z, w) times m, without the division by w.
Point4 transform4(const Point4 &p, const Matrix44 &m)
{
  float out[4];
  for (int j = 0; j < 4; j++)
    out[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + p.w * m.m[3][j];
  return {out[0], out[1], out[2], out[3]};
}

Point3 xyz(const Point4 &p) { return {p.x, p.y, p.z}; }

// The dot product of column j with (x, y, z, 1) is component j of the transformed point, so a
// shader needs one dot per component.
Color4 column(const Matrix44 &m, int j) { return {m.m[0][j], m.m[1][j], m.m[2][j], m.m[3][j]}; }

// Maps clip x and y of -1..1 to texture coordinates 0..1 with y flipped: at w = 1, (-1, 1) becomes
// (0, 0) and (1, -1) becomes (1, 1).
const Matrix44 TEX_SCALE = {{{0.5f, 0, 0, 0}, {0, -0.5f, 0, 0}, {0, 0, 1, 0}, {0.5f, 0.5f, 0, 1}}};

void set_color(int var, const Color4 &c)
{
  if (var >= 0)
    set_shader_global_color4(var, c);
}
} // namespace

// Names carry the slot number from 1, as in "light_pos1". The first slot must be complete or the
// program stops; a gap in a later slot just disables that slot.
void look_up_isl_light_vars()
{
  IslLightVars &v = isl_light_vars;
  for (int s = 0; s < IslLightVars::MAX_SLOTS; s++)
  {
    v.slotValid[s] = true;
    for (int i = 0; i < IslLightVars::COUNT; i++)
    {
      char name[96];
      snprintf(name, sizeof(name), "%s%d", VAR_NAMES[i], s + 1);
      v.id[s][i] = get_shader_variable_id(name);
      if (v.id[s][i] < 0 && s == 0)
        MVU_FATAL("Shader variable '%s' not found.", name);
      if (v.id[s][i] < 0)
        v.slotValid[s] = false;
    }
  }
  v.ready = true;
}

IslLightObject::IslLightObject(const IslLight &resource, const TMatrix &m, SceneVisibility *visibility) :
  res(resource), id(next_light_id++)
{
  // The local sphere has to be set before setTm, which derives the world sphere from it.
  localSphere.c = Point3();
  localSphere.r = res.radius;
  localSphere.r2 = res.radius * res.radius;
  setTm(m);
  if (res.projTex != BAD_TEXTUREID)
    texture = texmgr_acquire(res.projTex);
  if (texture)
  {
    texture->setAddress(3);
    if (!res.omni)
    {
      texture->setAddress(4);
      texture->setBorderColor(E3DCOLOR(0));
    }
  }
  if (res.omni && res.shadows)
  {
    const DriverDesc *desc = Driver3d::get_driver_desc();
    // res is this object's own copy, so dropping shadows here does not alter the light it was made
    // from.
    if (!desc || desc->psVersionMask < 16 || isl_white_spot_texture == BAD_TEXTUREID)
      res.shadows = false;
  }
  // Made last, when the bounds that the visibility query may ask for are in place.
  query = visibility ? visibility->createQuery(this) : nullptr;
}

IslLightObject::~IslLightObject()
{
  // Before the lookup the ids are all 0, which would pass for a real variable.
  if (isl_light_vars.ready)
    for (int i : {IslLightVars::PROJ_TEX, IslLightVars::SHADOW_MAP, IslLightVars::PENUMBRA_MAP})
      set_shader_global_texture(isl_light_vars.id[0][i], BAD_TEXTUREID);
  if (texture)
    texmgr_release(res.projTex);
  if (query)
    query->release();
  // A pool entry must not keep a dead light as its owner.
  if (maps && maps == shadow_maps)
    maps->releaseOwner(this);
}

void IslLightObject::getBoundingBox(BBox3 &out)
{
  out.setEmpty();
  if (worldSphere.r < 0)
    return;
  const Point3 r(worldSphere.r, worldSphere.r, worldSphere.r);
  out.lim[0] = worldSphere.c - r;
  out.lim[1] = worldSphere.c + r;
}

void IslLightObject::getBoundingSphere(BSphere3 &out) { out = worldSphere; }

void IslLightObject::beginShadowPass()
{
  if (isl_light_render)
    isl_light_render->setShadowLight(this);
}

void IslLightObject::endShadowPass()
{
  if (isl_light_render)
    isl_light_render->setShadowLight(nullptr);
}

// Rebuilds an orthonormal basis from the first two axes; the incoming third axis and any scale are
// discarded. Axes (2, 0, 0) and (1, 3, 0) become (1, 0, 0) and (0, 1, 0), with (0, 0, 1) as the
// third. Parallel axes collapse all three to zero.
void IslLightObject::setTm(const TMatrix &m)
{
  tm = m;
  tm.col[2] = safe_normalize(tm.col[0] % tm.col[1]);
  tm.col[1] = safe_normalize(tm.col[2] % tm.col[0]);
  tm.col[0] = safe_normalize(tm.col[1] % tm.col[2]);
  if (localSphere.r < 0)
    return;
  // The axes are already normalized, so k2 is about 1 and the world radius equals the local one,
  // or 0 for a collapsed basis.
  float k2 = 0;
  for (int i = 0; i < 3; i++)
    k2 = std::max(k2, tm.col[i] * tm.col[i]);
  worldSphere.r = localSphere.r * sqrtf(k2);
  worldSphere.r2 = localSphere.r2 * k2;
  worldSphere.c = tm * localSphere.c;
}

Matrix44 IslLightObject::worldMatrix() const { return to44(tm); }

Matrix44 IslLightObject::inverseWorldMatrix() const { return to44(inverse(tm)); }

Point3 IslLightObject::getWorldDir() const
{
  if (res.omni)
    return Point3();
  // Clip point (0, 0, 1) scaled by w = radius is the centre of the far plane when projTm puts the
  // view depth in w, so no division is needed afterwards.
  const Point4 p = transform4({0, 0, res.radius, res.radius}, res.invProjTm * worldMatrix());
  return safe_normalize(xyz(p) - tm.col[3]);
}

// The distance is held against the record's margin, the angle against this light's own. With
// margin 1 and radius 10 the directions may differ by 0.1 x 18 = 1.8 degrees.
bool IslLightObject::coversRecord(const SceneLightRecord &r) const
{
  if (r.id == -1 || r.margin < 0)
    return false;
  const Point3 d = tm.col[3] - r.pos;
  if (d * d > r.margin * r.margin)
    return false;
  if (res.omni)
    return true;
  // Guards the division by the radius below.
  if (res.radius <= 0)
    return false;
  return getWorldDir() * r.dir >= cosf(res.margin / res.radius * 3.14159265f * 0.1f);
}

bool IslLightObject::getFrustum(Frustum &out) const
{
  const Matrix44 a = res.invProjTm * worldMatrix();
  const float r = res.radius;
  const Point3 c1 = xyz(transform4({-r, -r, r, r}, a)), c2 = xyz(transform4({-r, r, r, r}, a));
  const Point3 cf = xyz(transform4({0, 0, r, r}, a)), cr = xyz(transform4({r, 0, r, r}, a));
  const Point3 cu = xyz(transform4({0, r, r, r}, a));
  const Point3 o = tm.col[3];
  // The half extent at the near distance is 0.1 times the tangent of the half angle: the far plane's
  // half edge over the distance to its centre.
  const float h = (c2 - c1).length() / 2, d = (cf - o).length();
  // Written as a negation so that a NaN distance is refused too; out is still unwritten at this
  // point.
  if (!(d > 0) || r <= 0)
    return false;
  const float e = 0.1f * h / d;
  out.dir = safe_normalize(cf - o);
  out.side1 = safe_normalize(cr - cf);
  out.side2 = safe_normalize(cu - cf);
  out.origin = o;
  out.extent1 = out.extent2 = e;
  out.nearDist = 0.1f;
  out.farDist = r;
  return true;
}

void IslLightObject::setShaderVars(int slot)
{
  // A valid slot has all its ids, which is why the int and texture setters below can go without
  // the check in set_color.
  if (slot < 0 || slot >= IslLightVars::MAX_SLOTS || !isl_light_vars.slotValid[slot])
    return;
  const int *v = isl_light_vars.id[slot];
  const Point3 p = tm * res.pos;
  set_color(v[IslLightVars::POS], {p.x, p.y, p.z, 0});
  const Point3 dif = res.diffuse * res.intensity, spec = res.specular * res.intensity;
  set_color(v[IslLightVars::DIFFUSE], {dif.x, dif.y, dif.z, 0});
  set_color(v[IslLightVars::SPECULAR], {spec.x, spec.y, spec.z, 0});
  set_color(v[IslLightVars::ATTENUATION], {res.attenuation[0], res.attenuation[1], res.attenuation[2], res.attenuation[3]});
  if (texture)
  {
    const Matrix44 inv = inverseWorldMatrix();
    const Matrix44 r = inv * res.projTm * TEX_SCALE;
    // An omni light looks its texture up by the position in light space, columns 0 to 2. A spot
    // light takes x, y and w of the projected position, columns 0, 1 and 3, for a projective
    // divide.
    const Matrix44 &proj = res.omni ? inv : r;
    const int projCols[3] = {0, 1, res.omni ? 2 : 3};
    for (int i = 0; i < 3; i++)
    {
      set_color(v[IslLightVars::PROJ_X + i], column(proj, projCols[i]));
      set_color(v[IslLightVars::PROJ_SHADOW_X + i], column(r, i == 2 ? 3 : i));
    }
  }
  // Bit 0 is shadows and 2 marks omni, so a shadowed omni light gives 3.
  set_shader_global_int(v[IslLightVars::TYPE], (res.omni ? 2 : 0) + (res.shadows ? 1 : 0));
  set_shader_global_texture(v[IslLightVars::PROJ_TEX], res.projTex);
  // Without an entry the shadow textures are cleared, so a map left by another light in this slot
  // is not sampled.
  if (!shadowEntry)
  {
    set_shader_global_texture(v[IslLightVars::SHADOW_MAP], BAD_TEXTUREID);
    set_shader_global_texture(v[IslLightVars::PENUMBRA_MAP], BAD_TEXTUREID);
    set_color(v[IslLightVars::SHININESS_AND_OFFSETS], {res.shininess, 0, 0, 0});
    return;
  }
  TextureInfo info;
  if (!static_cast<Tex *>(shadowEntry->shadowTex)->getinfo(&info, 0))
    MVU_FATAL("Driver3d error:\n%s", Driver3d::get_last_error());
  const float w = info.width, h = info.height;
  if (res.omni)
  {
    shadowEntry->shadowTex->setBorderColor(E3DCOLOR(WHITE));
    if (shadowEntry->penumbraTex)
    {
      shadowEntry->penumbraTex->setAddress(4);
      shadowEntry->penumbraTex->setBorderColor(E3DCOLOR(WHITE));
    }
  }
  // The offsets are half a texel: 0.5 / 512, about 0.00098, for a map 512 wide.
  set_color(v[IslLightVars::SHININESS_AND_OFFSETS], {res.shininess, 0.5f / w, 0.5f / h, -0.5f / w});
  set_color(v[IslLightVars::SHADOW_MAP_SIZE], {w, h, 0, 0});
  set_shader_global_texture(v[IslLightVars::SHADOW_MAP], shadowEntry->shadowTexId);
  set_shader_global_texture(v[IslLightVars::PENUMBRA_MAP], shadowEntry->penumbraTexId);
}

void IslLightObject::requestShadowMap(ShadowMaps &pool)
{
  if (!res.shadows || res.shadowMapWidth == 0 || res.shadowMapHeight == 0)
    return;
  if (isl_light_render && isl_light_render->getSoloId() != -1 && isl_light_render->getSoloId() != id)
    return;
  // Takes world space to the light's clip space, the same path setShaderVars uses before
  // TEX_SCALE.
  const Matrix44 m = inverseWorldMatrix() * res.projTm;
  const int size[2] = {res.shadowMapWidth, res.shadowMapHeight};
  // Remembered so that the destructor can withdraw this light as an owner.
  maps = &pool;
  shadowEntry = pool.request(this, m, tm * res.pos, size, res.shadowDepthOffset, pool.softShadowsEnabled());
}
