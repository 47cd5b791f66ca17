// The pool of light shadow maps: entries matched by owner, then by requested size; the per-frame
// choice of the maps to redraw; drawing one map with the light's transforms.
#include <fx/mvu_shadowMaps.h>

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <debug/mvu_fatal.h>
#include <fx/mvu_gameView.h>
#include <shaders/mvu_shaders.h>

#include <stdio.h>

namespace
{
// The test order in shadow_map_flags decides between these; the third format is probed there as
// evidence and is not returned.
constexpr uint32_t SHADOW_R16F = 0x9001006, SHADOW_R32F = 0xA001006, SHADOW_G16R16F = 0x7001006;
constexpr uint32_t PENUMBRA_FLAGS = 0xF6;

[[noreturn]] void driver_fatal() { MVU_FATAL("Driver3d error:\n%s", Driver3d::get_last_error()); }

uint32_t shadow_map_flags()
{
  if (Driver3d::check_texformat(SHADOW_R16F))
    return SHADOW_R16F;
  // A device with two-channel half floats also renders single-channel full floats.
  if (Driver3d::check_texformat(SHADOW_G16R16F) && Driver3d::check_texformat(SHADOW_R32F))
    return SHADOW_R32F;
  MVU_FATAL("Shadow maps are not supported");
}

// The format must take exactly one pointer. Two live textures cannot share an address, so the
// pointer in the name keeps the registered names apart.
TextureId register_texture(const char *format, BaseTexture *tex)
{
  char name[64];
  snprintf(name, sizeof(name), format, static_cast<void *>(tex));
  return texmgr_add_texture(name, tex);
}

// Each member is tested on its own because an entry can hold a shadow map without a penumbra map.
// An id is evicted before the texture it names is destroyed.
void delete_entry(ShadowMapEntry *e)
{
  if (e->shadowTexId != BAD_TEXTUREID)
    texmgr_evict(e->shadowTexId);
  if (e->shadowTex)
    e->shadowTex->destroy();
  if (e->penumbraTexId != BAD_TEXTUREID)
    texmgr_evict(e->penumbraTexId);
  if (e->penumbraTex)
    e->penumbraTex->destroy();
  delete e;
}

// Holds what draw changes on the device and in the game_view_tm and game_camera_tm globals. There
// is no destructor to put it back, so the owner of the object has to call restore.
struct SavedView
{
  RenderTarget target;
  int x, y, w, h;
  float minz, maxz;
  TMatrix viewTm, cameraTm;
  bool hasPersp;
  float wk, hk, zn, zf;
  Matrix44 proj;

  SavedView()
  {
    Driver3d::get_render_target(target);
    Driver3d::getview(x, y, w, h, minz, maxz);
    viewTm = game_view_tm;
    cameraTm = game_camera_tm;
    // The projection is kept in one of two forms: the perspective parameters when the driver has
    // them, otherwise the matrix. hasPersp tells restore which half was filled.
    hasPersp = Driver3d::getpersp(wk, hk, zn, zf);
    if (!hasPersp)
      Driver3d::gettm(Driver3d::TM_PROJ, &proj);
  }
  void restore() const
  {
    game_view_tm = viewTm;
    game_camera_tm = cameraTm;
    Driver3d::settm43(Driver3d::TM_VIEW, viewTm);
    if (hasPersp)
      Driver3d::setpersp(wk, hk, zn, zf);
    else
      Driver3d::settm(Driver3d::TM_PROJ, &proj);
    // Direct3D 9 resets the viewport when a render target is set, so the target goes back first
    // and the saved view rectangle after it.
    Driver3d::restore_render_target(target);
    Driver3d::setview(x, y, w, h, minz, maxz);
  }
};
} // namespace

ShadowMaps::ShadowMaps(bool soft, int maxUpdates, float slope, float dynamic, float dynamicSlope) :
  maxUpdatesPerFrame(maxUpdates), softShadows(soft), slopeBias(slope), dynamicBias(dynamic), dynamicSlopeBias(dynamicSlope)
{
  renderModelVar = get_required_shader_variable_id("renderModelForShadow");
  passTypeVar = get_required_shader_variable_id("pass_type");
  zVectorVar = get_required_shader_variable_id("isl_shadow_z_vector");
  biasesVar = get_required_shader_variable_id("isl_shadow_biases");
  lightPosVar = get_required_shader_variable_id("isl_shadow_light_pos");
  penumbra.init("isl_calc_penumbra_map");
  texVar = get_required_shader_variable_id("tex");
  texSzXVar = get_required_shader_variable_id("texSzX");
  texSzYVar = get_required_shader_variable_id("texSzY");
  shadow_maps = this;
}

ShadowMaps::~ShadowMaps() noexcept(false)
{
  // A later instance may have replaced the global pointer, so it is cleared just while it still
  // names this object.
  if (shadow_maps == this)
    shadow_maps = nullptr;
  for (ShadowMapEntry *e : entries)
    delete_entry(e);
  entries.clear();
  penumbra.clear();
}

// Creates the textures of one entry and adds it to the pool. The caller sets the owner, the
// matrices and the flags.
ShadowMapEntry *ShadowMaps::makeEntry(const int size[2], bool withPenumbra)
{
  const uint32_t flags = shadow_map_flags();
  ShadowMapEntry *e = new ShadowMapEntry;
  e->requestedWidth = size[0];
  e->requestedHeight = size[1];
  e->shadowTex = Driver3d::create_tex(nullptr, size[0], size[1], flags, 1, "shadowMap");
  if (!e->shadowTex)
  {
    // The entry is not in the pool yet, so the destructor would not find it and it is freed here
    // by hand.
    delete e;
    driver_fatal();
  }
  e->shadowTex->setFilter(withPenumbra ? TEXFILTER_POINT : TEXFILTER_LINEAR);
  e->shadowTex->setAddress(4);
  e->shadowTex->setBorderColor(E3DCOLOR(0));
  e->shadowTexId = register_texture("shmap@%p", e->shadowTex);
  TextureInfo info;
  // The real size is read back because the device may change it. If 100 became 128, requestedWidth
  // would stay 100 for matching, while width would be 128 for the drawing maths.
  static_cast<Tex *>(e->shadowTex)->getinfo(&info, 0);
  e->width = info.width;
  e->height = info.height;
  entries.append(e); // from here on the pool owns it, whatever fails next
  if (!withPenumbra)
    return e;
  // Made from the real size rather than the requested one, so both maps cover the same texels.
  e->penumbraTex = Driver3d::create_tex(nullptr, e->width, e->height, PENUMBRA_FLAGS, 1, "penumbraMap");
  if (!e->penumbraTex)
    driver_fatal();
  e->penumbraTex->setAddress(3);
  e->penumbraTexId = register_texture("penumbraMap@%p", e->penumbraTex);
  return e;
}

// Gives the owner its existing entry if it has one, then an unused entry of the same requested
// size, then a new one. The light's values are overwritten on each call, so a moving light just
// asks again.
ShadowMapEntry *ShadowMaps::request(ShadowOwner *owner, const Matrix44 &viewProj, const Point3 &pos, const int size[2],
  float depthOffset, bool soft)
{
  ShadowMapEntry *e = nullptr;
  // Released entries have a null owner, so without the null test a request with no owner would
  // match one of them.
  for (ShadowMapEntry *c : entries)
    if (owner && c->owner == owner)
    {
      e = c;
      break;
    }
  if (!e)
  {
    // Matched by what was asked for: a device that adjusted the size still reuses the entry.
    for (ShadowMapEntry *c : entries)
      if (!c->used && c->requestedWidth == size[0] && c->requestedHeight == size[1])
      {
        e = c;
        break;
      }
    if (!e)
      e = makeEntry(size, softShadows);
    e->owner = owner;
    // The map may still show the previous owner's light. The dirty mark makes renderAll draw it
    // whatever the budget.
    e->dirty = true;
  }
  // endFrame clears this mark, so a light must ask every frame to keep its entry from being taken
  // by another.
  e->used = true;
  e->lightViewProj = viewProj;
  e->hasMatrix = true;
  e->lightPos = pos;
  e->depthOffset = depthOffset;
  e->slopeBias = slopeBias;
  e->dynamicBias = dynamicBias;
  e->dynamicSlopeBias = dynamicSlopeBias;
  e->soft = soft;
  return e;
}

// Makes the owner's map eligible for redrawing again. Stopping at the first match is enough for a
// non-null owner, because request finds its entry before it would claim a second one.
void ShadowMaps::resetUpdated(ShadowOwner *owner)
{
  for (ShadowMapEntry *e : entries)
    if (e->owner == owner)
    {
      e->updated = false;
      return;
    }
}

// Call this before the owner is destroyed, since draw calls methods through the stored pointer.
// The textures stay in the pool for the next request of that size.
void ShadowMaps::releaseOwner(ShadowOwner *owner)
{
  for (ShadowMapEntry *e : entries)
    if (e->owner == owner)
    {
      e->owner = nullptr;
      e->used = false;
    }
}

void ShadowMaps::renderAll(ShadowCasterRenderer &renderer)
{
  const int budget = maxUpdatesPerFrame;
  int drawn = 0;
  // Dirty maps count towards drawn but are not limited by it: three new maps with a budget of 2
  // give drawn = 3, and both later steps are skipped.
  for (ShadowMapEntry *e : entries)
    if (e->used && e->dirty)
    {
      draw(*e, renderer);
      drawn++;
    }
  // With a budget of 1 this step could give the single slot to the nearest light frame after
  // frame, leaving none for the others.
  if (budget > 1 && drawn < budget && entries.size())
  {
    ShadowMapEntry *nearest = nullptr;
    // This is a squared distance, so lights 100000 units or more from the camera are not
    // candidates here; the stalest step can still pick them.
    float best = 1e10f;
    for (ShadowMapEntry *e : entries)
    {
      const Point3 d = e->lightPos - game_camera_pos;
      if (e->used && d * d < best)
      {
        best = d * d;
        nearest = e;
      }
    }
    // A nearest map already drawn as dirty has updated set. It is not drawn twice, and its slot
    // passes to the stalest step.
    if (nearest && !nearest->updated)
    {
      draw(*nearest, renderer);
      drawn++;
    }
  }
  // draw sets updated, so each pass finds a different entry, and the loop ends early when none is
  // left.
  while (drawn < budget)
  {
    ShadowMapEntry *stalest = nullptr;
    unsigned gap = 0;
    // With >= a later entry wins a tie: for gaps of 3, 1 and 3 the third entry is taken.
    for (ShadowMapEntry *e : entries)
      if (e->used && !e->updated && (!stalest || frame - e->lastFrame >= gap))
      {
        gap = frame - e->lastFrame;
        stalest = e;
      }
    if (!stalest)
      break;
    draw(*stalest, renderer);
    drawn++;
  }
}

void ShadowMaps::draw(ShadowMapEntry &e, ShadowCasterRenderer &renderer)
{
  // Must come before the first state change below, or restore would bring back the shadow pass's
  // own state.
  const SavedView saved;
  Driver3d::set_tex_render_target(e.shadowTex, 0, true);
  set_shader_global_color4(biasesVar, Color4{e.slopeBias, e.dynamicBias, e.dynamicSlopeBias, 0});
  set_shader_global_color4(lightPosVar, Color4{e.lightPos.x, e.lightPos.y, e.lightPos.z, 0});

  // Row 3 is scaled by w, so after the divide the offset is the same at every depth. For a 128 by
  // 128 map it is -0.00390625 in x and +0.00390625 in y.
  Matrix44 shift = Matrix44::IDENT;
  shift.m[3][0] = -0.5f / float(e.width);
  shift.m[3][1] = 0.5f / float(e.height);
  const Matrix44 proj = e.lightViewProj * shift;
  // lightViewProj already contains the light's view, so the whole transform goes in as the
  // projection and the view stays identity, in the driver and in the globals alike.
  Driver3d::settm(Driver3d::TM_VIEW, &Matrix44::IDENT);
  Driver3d::settm(Driver3d::TM_PROJ, &proj);
  game_view_tm = TMatrix::IDENT;
  game_camera_tm = TMatrix::IDENT;
  // Column 2 dotted with (x, y, z, 1) gives the light-space depth, and the offset joins the
  // constant term. With an identity matrix and an offset of 0.5, a point at z = 3 gets 3.5.
  const Matrix44 &m = e.lightViewProj;
  set_shader_global_color4(zVectorVar, Color4{m.m[0][2], m.m[1][2], m.m[2][2], m.m[3][2] + e.depthOffset});

  set_shader_global_int(renderModelVar, 1);
  set_shader_global_int(passTypeVar, 1);
  // A toggle, not a set: the second call after the casters must stay paired with it, or culling
  // remains inverted for later drawing.
  Driver3d::toggle_cull_invert();
  if (e.owner)
    e.owner->beginShadowPass();
  renderer.renderShadowCasters(e.owner);
  if (e.owner)
    e.owner->endShadowPass();
  Driver3d::toggle_cull_invert();
  set_shader_global_int(renderModelVar, 0);
  set_shader_global_int(passTypeVar, 2);

  // Both conditions count: the texture exists just when the pool was made with soft shadows, and
  // soft comes from the latest request.
  if (e.penumbraTex && e.soft)
  {
    // The target changes before the shadow map is bound as a texture, since Direct3D 9 does not
    // support sampling a texture that is also the current target.
    Driver3d::set_tex_render_target(e.penumbraTex, 0, false);
    penumbra.material->setTextureVariable(texVar, e.shadowTexId);
    penumbra.material->setRealVariable(texSzXVar, float(e.width));
    penumbra.material->setRealVariable(texSzYVar, float(e.height));
    penumbra.render();
  }
  saved.restore();
  // These marks drive renderAll: the map is no longer forced, is not picked again until
  // resetUpdated, and its gap is counted from this frame.
  e.dirty = false;
  e.updated = true;
  e.lastFrame = frame;
}

// Owners are kept, so a light that asks again gets its old map back, not dirty, unless another
// light took it meanwhile. Passing n above 1 widens all the gaps by the same amount.
void ShadowMaps::endFrame(unsigned n)
{
  for (ShadowMapEntry *e : entries)
    e->used = false;
  frame += n;
}
