// Car-shadow decals.
#include "carShadows.h"

#include "gameScene.h"

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dBuffers.h>
#include <3d/mvu_drv3dTex.h>
#include <3d/mvu_baseTexture.h>
#include <3d/mvu_texMgr.h>
#include <dataBlock/mvu_dataBlock.h>
#include <debug/mvu_fatal.h>
#include <scene/mvu_staticSceneRayTracer.h>
#include <d3d9.h>
#include <math.h>

namespace
{
constexpr uint32_t SHADOW_FVF = 0x302;
constexpr int STRIDE = sizeof(ShadowVertex);
// 1024 faces * 3 vertices * 28 bytes = 86016 bytes.
constexpr int BUFFER_BYTES = CarShadows::BUFFER_FACES * 3 * STRIDE;
constexpr int ADDRESS_CLAMP = 3;

bool shadows_on = false;
// Height by which decals are raised above the collision faces, so that they do not fight the road
// for depth; init replaces it from the config.
float ground = 0.1f;
BaseTexture *shadow_tex = nullptr, *gradient_tex = nullptr;
TextureId shadow_tex_id = BAD_TEXTUREID, gradient_tex_id = BAD_TEXTUREID;
Vbuffer *vbuffer = nullptr;
// Scratch list reused for each caster to save allocations; its content means nothing between
// casters.
Tab<int32_t> faces;

[[noreturn]] void driver_fatal()
{
  MVU_FATAL("Driver3d error:\n%s", Driver3d::get_last_error());
}

// Leaves id at BAD_TEXTUREID when the name cannot be added, which is what release_named tests
// before giving the texture back.
BaseTexture *acquire_named(const char *name, TextureId &id)
{
  id = texmgr_add(name);
  return id != BAD_TEXTUREID ? texmgr_acquire(id) : nullptr;
}

void release_named(BaseTexture *&tex, TextureId &id)
{
  if (id != BAD_TEXTUREID)
    texmgr_release(id);
  tex = nullptr;
  id = BAD_TEXTUREID;
}

// Returns a writable pointer to the whole buffer or does not return at all, so callers need no
// null check.
ShadowVertex *lock_all()
{
  void *p = nullptr;
  if (!vbuffer->lock(0, BUFFER_BYTES, &p, 0) || !p)
    driver_fatal();
  return static_cast<ShadowVertex *>(p);
}

void unlock_all()
{
  if (!vbuffer->unlock())
    driver_fatal();
}
} // namespace

bool CarShadows::init()
{
  DataBlock file;
  file.load("config/car_common.blk");
  const DataBlock *blk = file.getBlockByName("carshadows");
  // Stands in for a missing block, so the read below falls back to its default and shadows stay
  // off.
  const DataBlock empty;
  if (!blk)
    blk = &empty;
  shadows_on = blk->getBool("enable", false);
  // Leaves before any texture or buffer is taken, which is why release can return at once when
  // shadows are off.
  if (!shadows_on)
    return false;
  ground = blk->getReal("ground", 0.1f);
  // A missing texture is tolerated and leaves a null pointer; a missing vertex buffer further down
  // is fatal.
  if (const char *name = blk->getStr("texture", nullptr))
    if ((shadow_tex = acquire_named(name, shadow_tex_id)) != nullptr)
    {
      shadow_tex->setAddress(ADDRESS_CLAMP);
      shadow_tex->setAnisotropy(4);
    }
  if (const char *name = blk->getStr("gradient_texture", nullptr))
    if ((gradient_tex = acquire_named(name, gradient_tex_id)) != nullptr)
      gradient_tex->setAddress(ADDRESS_CLAMP);
  vbuffer = Driver3d::create_vb(SHADOW_FVF, BUFFER_BYTES, VBCF_DYNAMIC | VBCF_NOBACKUP);
  if (!vbuffer)
    driver_fatal();
  return true;
}

bool CarShadows::enabled() { return shadows_on; }

void CarShadows::release()
{
  if (!shadows_on)
    return;
  shadows_on = false;
  release_named(gradient_tex, gradient_tex_id);
  release_named(shadow_tex, shadow_tex_id);
  if (vbuffer)
    vbuffer->destroy();
  vbuffer = nullptr;
}

// Builds a box matrix from the car's side, the world's up and the car's forward axis, then inverts
// it, so a world point comes out in fractions of the car's size. With size.x = 2, a point 1 unit
// to the side gets x = 0.5, the edge of the shadow. As the middle column is straight up, moving a
// point vertically changes neither x nor z.
TMatrix &CarShadows::calcProjectionTm(const TMatrix &objTm, const Point3 &size, TMatrix &result)
{
  const Point3 f = objTm.col[2];
  const float h = sqrtf(f.x * f.x + f.z * f.z);
  // A car standing on its nose has no horizontal heading: take the world's X as its side.
  const Point3 side = h > 1e-6f ? Point3{-f.z / h, 0, f.x / h} : Point3{1, 0, 0};
  // The forward axis keeps its slope, so a pitched car casts a shorter shadow: at 60 degrees its
  // horizontal part is 0.5, and a size.z of 4 covers 2 units of ground. For a vertical car that
  // axis would be parallel to the up column and the box could not be inverted, hence the fixed
  // axis.
  const Point3 length = h > 1e-6f ? f : Point3{0, 0, 1};
  TMatrix box;
  box.col[0] = side * size.x;
  box.col[1] = {0, 1, 0};
  box.col[2] = length * size.z;
  box.col[3] = objTm.col[3];
  result = inverse(box);
  return result;
}

bool CarShadows::make_face_vertices(const StaticSceneRayTracer &mesh, int face, const CarShadowRecord &caster,
  float lift, ShadowVertex out[3])
{
  // A vertical face has normal.y = 0 and still passes.
  if (mesh.getFaceRecords()[face].normal.y < 0)
    return false;
  const int32_t *fv = mesh.getFaceVerts() + 3 * face;
  for (int i = 0; i < 3; i++)
  {
    const Point3 &p = mesh.getVerts()[fv[i]];
    const Point3 lifted{p.x, p.y + lift, p.z};
    const Point3 box = caster.projection * p;
    // Box coordinates run from -0.5 to 0.5 across the car, and adding 0.5 makes them 0 to 1.
    // Texture u follows the car's length and v its width: a point at box.z = 0.5 gets u = 1.
    // Points outside the box go beyond that range, where clamped addressing repeats the texture's
    // edge.
    out[i] = {lifted, 0.5f + box.z, 0.5f + box.x, (caster.gradient * lifted).x, 0.f};
  }
  return true;
}

void CarShadows::renderObjectShadow(StaticSceneRayTracer *mesh, const Tab<CarShadowRecord> &casters)
{
  if (!shadows_on || !vbuffer || !mesh || !casters.size())
    return;
  beginRender();
  Driver3d::setvsrc(0, vbuffer, STRIDE);
  ShadowVertex *out = lock_all();
  int room = BUFFER_FACES;
  for (const CarShadowRecord &c : casters)
  {
    faces.clear();
    mesh->getFacesInBox(faces, c.box);
    for (int32_t face : faces)
    {
      // A rejected face does not advance out, so the next face takes the same three slots.
      if (!make_face_vertices(*mesh, face, c, ground, out))
        continue;
      out += 3;
      // A full buffer is unlocked, drawn and locked again to be refilled from the start. 2500
      // accepted faces thus give draws of 1024, 1024 and 452.
      if (--room == 0)
      {
        unlock_all();
        Driver3d::draw(Driver3d::PRIM_TRILIST, 0, BUFFER_FACES);
        out = lock_all();
        room = BUFFER_FACES;
      }
    }
  }
  // The buffer is locked here on every path, even right after a flush. In that case room equals
  // BUFFER_FACES and there is nothing left to draw.
  unlock_all();
  if (room < BUFFER_FACES)
    Driver3d::draw(Driver3d::PRIM_TRILIST, 0, BUFFER_FACES - room);
  endRender();
}

void CarShadows::beginRender()
{
  IDirect3DDevice9 *d = Driver3d::get_device();
  Driver3d::set_pixel_shader(-1);
  Driver3d::set_vertex_shader(-1);
  // The collision faces do not keep the drawn faces' winding; those facing down are already left
  // out by their normals, so culling would only lose the road.
  Driver3d::set_cull(D3DCULL_NONE);
  Driver3d::set_z_write(false);
  Driver3d::set_fvf_vdecl(SHADOW_FVF);
  // Stage 0 reads the shadow coordinates and stage 1 the fade coordinates, both as written in the
  // vertices, with no texture transform left over from earlier drawing.
  for (DWORD s = 0; s < 2; s++)
  {
    d->SetTextureStageState(s, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    d->SetTextureStageState(s, D3DTSS_TEXCOORDINDEX, s);
  }
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  // Multiplies the shadow texel from stage 0 by the gradient texel, so the shadow fades where the
  // gradient is dark. Disabling stage 2 ends the chain.
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  d->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  d->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
  d->SetTextureStageState(2, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  Driver3d::set_alpha_blend(true);
  // The result is what is on screen times (1 - source): a source of 0.4 leaves 60 percent of the
  // road's colour, and black leaves it unchanged.
  Driver3d::set_blend(D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR);
  Driver3d::set_alpha_test(true);
  Driver3d::set_alpha_test_func(D3DCMP_GREATER, 0);
  Driver3d::settex(0, shadow_tex);
  Driver3d::settex(1, gradient_tex);
  // The vertices are already in world space, so the world matrix must be identity.
  Driver3d::settm43(Driver3d::TM_WORLD, TMatrix::IDENT);
}

void CarShadows::endRender()
{
  // What is drawn after the decals sets no blend or alpha test of its own: left on, the darkening
  // blend would make every dark surface drawn later vanish.
  Driver3d::set_alpha_blend(false);
  Driver3d::set_alpha_test(false);
  Driver3d::set_z_write(true);
  Driver3d::set_fog_color(current_fog_color);
}
