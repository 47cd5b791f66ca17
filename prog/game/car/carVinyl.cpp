// The vinyl stroke: an orthographic projector at the stroke point looking along the stroke, painting
// the vinyl texture into the paint texture of every slot's first level of detail, once more mirrored
// across the car's centre plane when the mirror flag is on.
#include "carPaint.h"
#include <3d/mvu_drv3dTex.h>
#include <3d/mvu_texMgr.h>
#include <debug/mvu_fatal.h>
#include <dynPaint/mvu_dynPaint.h>
#include <image/mvu_image.h>
#include <phys/mvu_physResource.h>
#include <memory/mvu_mem.h>
#include <shaders/mvu_projPaint.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaderMesh.h>
#include <vehiclePhys/mvu_carInterfaces.h>
#include <math.h>

namespace
{
// The least |y| of a stroke direction that counts as steep; for a unit direction this is a slope
// of about 44 degrees from the horizontal.
constexpr float STEEP = 0.7f;

// Zero stays zero.
Point3 unit(const Point3 &v)
{
  const float len = v.length();
  return len > 0 ? v * (1.0f / len) : Point3(0, 0, 0);
}

bool uses_texture(ShaderMaterial *mat, TextureId tex)
{
  if (!mat)
    return false;
  for (int i = 0; i < mat->getTextureSlotCount(); i++)
    if (mat->getTexture(i) == tex)
      return true;
  return false;
}

// World to (s, t, depth) of the projector at point looking along direction.
TMatrix projector(const Point3 &point, const Point3 &dir, float angle, float size, float aspect, bool flip)
{
  const bool steep = fabsf(dir.y) >= STEEP;
  if (flip && steep)
    angle = -0.5f - angle;
  // A steep stroke takes its up vector in the ground plane, because one built on the world's y
  // would run almost along the stroke and leave no usable side axis. At angle 0 the two cases give
  // (0, 0, 1) and (0, 1, 0).
  const Point3 up = steep ? Point3(sinf(angle), 0, cosf(angle)) : Point3(-dir.z * sinf(angle), cosf(angle), dir.x * sinf(angle));
  TMatrix frame;
  // The z axis points back against the stroke. The cross products then make x and y square to it,
  // so up need not be exactly perpendicular to the stroke.
  frame.col[2] = unit(dir * -1.0f);
  frame.col[0] = unit(up % frame.col[2]);
  frame.col[1] = frame.col[2] % frame.col[0];
  frame.col[3] = point;
  const float h = size * 0.5f;
  const float uScale = flip && !steep ? -0.5f : 0.5f, vScale = flip && steep ? 0.5f : -0.5f;
  TMatrix proj = TMatrix::ZERO;
  // Maps the stroke's square to 0..1 with the point at 0.5. With size 2 and aspect 0.5, h is 1: x
  // from -1 to 1 gives s from 0 to 1, and y from 0.5 down to -0.5 gives t from 0 to 1. A flip
  // changes the sign of one of the two scales, v for a steep stroke and u otherwise.
  proj.col[0].x = uScale / h;
  proj.col[1].y = vScale / (h * aspect);
  proj.col[2].z = 0.5f / h;
  proj.col[3] = Point3(0.5f, 0.5f, 0.5f);
  return proj * inverse(frame);
}
} // namespace

// Unpacks the texture's mask once and keeps it per slot until the slot shows another texture. The
// bits stay owned by the slot's entry, so the pointer must not be kept past that. Null means no
// mask, or one whose size differs from the image. t must not be null.
const Bitarray *CarPaint::paintMask(int slot, DynPaintTexture *t)
{
  Mask &m = masks[slot];
  if (m.of == t && m.bits)
    return m.bits.get();
  m.of = t;
  m.bits.reset();
  PaintableTexture *src = t->src;
  if (!src || !src->mask || !t->image || src->maskWidth != t->image->width || src->maskHeight != t->image->height)
    return nullptr;
  m.bits = std::make_shared<Bitarray>(main_allocator);
  const int n = src->maskWidth * src->maskHeight;
  m.bits->resize(n);
  PaintMaskStream stream(src->mask, src->maskSize);
  uint8_t w = 0;
  // Any weight above zero sets the pixel's bit, so partial weights are lost; the loop also stops
  // when the stream runs out before n pixels.
  for (int i = 0; i < n && stream.next(w); i++)
    if (w > 0)
      m.bits->set(i);
  return m.bits.get();
}

bool CarPaint::vinylPaint(const Point3 &point, const Point3 &direction, bool flag)
{
  if (!target)
    return false;
  bool painted = false;
  // The mirrored stroke is a nested call with mirror cleared, which stops it from recursing again,
  // and with flip toggled; both are put back afterwards. In car space only x changes sign, so a
  // point at (0.8, 1, 2) is painted again at (-0.8, 1, 2).
  if (mirror)
  {
    const TMatrix car = target->getTm(), toCar = inverse(car);
    Point3 p = toCar * point, d = toCar.transformDir(direction);
    p.x = -p.x, d.x = -d.x;
    mirror = false, flip = !flip;
    painted = vinylPaint(car * p, car.transformDir(d), flag);
    mirror = true, flip = !flip;
  }
  BaseTexture *vinyl = vinylTexId >= 0 ? texmgr_acquire(vinylTexId) : nullptr;
  if (!vinyl)
    return painted;
  // |= does not short-circuit, so every slot is tried even after one has been painted. The release
  // below pairs with the acquire above, and the nested call has its own pair.
  for (int slot = 0; slot < SLOTS; slot++)
    painted |= paintSlot(slot, point, direction, flag, vinyl);
  texmgr_release(vinylTexId);
  return painted;
}

bool CarPaint::paintSlot(int slot, const Point3 &point, const Point3 &direction, bool flag, BaseTexture *vinyl)
{
  PhysRenderInstance *model = slotModel(slot);
  DynPaintResource *res = paintable_resource(model);
  DynPaintTexture *t = slotTexture(slot);
  DynamicRenderableSceneResource *lod = res ? res->getLod(0) : nullptr;
  if (!t || !lod)
    return false;
  if (!t->image)
  {
    set_fatal_location("car/CarPaint", 254);
    fatal_error("try paint on released image!");
    return false;
  }
  TextureInfo info;
  // A width of 0 has to be turned away here because the aspect below divides by it. A 256 by 128
  // vinyl gives 0.5, so vinylSize is the stroke's width and the height follows the picture.
  if (!t->tex || !static_cast<Tex *>(vinyl)->getinfo(&info, 0) || info.width == 0)
    return false;
  const TMatrix proj =
    projector(point, direction, vinylAngle, vinylSize, float(info.height) / float(info.width), flip);
  const Bitarray *mask = paintMask(slot, t);
  auto *instance = dynamic_cast<DynamicRenderableSceneInstance *>(model);
  Tab<ShaderMeshResource *> meshes;
  Tab<int> nodeIds;
  lod->collectMeshes(meshes, nodeIds, true);
  bool painted = false;
  const float sourceRect[4] = {0, 0, 1, 1};
  for (int i = 0; i < meshes.size(); i++)
  {
    ShaderMesh *mesh = meshes[i] ? meshes[i]->getMesh() : nullptr;
    if (!mesh)
      continue;
    const TMatrix node = instance ? instance->getNodeTm(nodeIds[i]) : TMatrix::IDENT;
    // Mesh vertices go from node to world to projector, so the product must stay in this order.
    const TMatrix nodeProj = proj * node;
    // The box is built in the node's space around the stroke point; with a vinylSize of 1 it is
    // 2.84 wide on each axis.
    const Point3 at = inverse(node) * point, half(1.42f * vinylSize, 1.42f * vinylSize, 1.42f * vinylSize);
    BBox3 box;
    box += at - half;
    box += at + half;
    for (Tab<ShaderMesh::RElem> *list : {&mesh->elems, &mesh->transElems})
      for (ShaderMesh::RElem &e : *list)
        if (e.numFace > 0 && uses_texture(e.mat, t->texId))
          painted |= project_paint_element(box, nodeProj, sourceRect, vinyl, t->tex, e, 3, 0, false, colorMode, false,
            vinylColor, true, !flag, !flag, false, !flag, nullptr, 0, 1, nullptr, mask);
  }
  return painted;
}
