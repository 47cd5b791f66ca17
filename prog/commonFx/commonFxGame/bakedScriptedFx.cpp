/*
 * Plays back prepared keyframe tracks, each a quad or a mesh with its own position, rotation,
 * scale and colour keys. Loading resolves material names and checks indices, so that drawing can
 * use them directly. update moves the clock and one cursor per channel; render takes the tracks
 * alive at that time, has trackMatrix interpolate from the cursors, and adds the faces to the
 * shared dynamic buffer. update has to run before render for the cursors to match the clock.
 */
#include "bakedScriptedFx.h"

#include "fxBlob.h"
#include "fxColor.h"
#include "stdEmitter.h"

#include <math.h>
#include <shaders/mvu_dynShaderBuf.h>
#include <string.h>
#include <string>

namespace
{
const char *const SOURCE = "prog/commonFx/commonFxGame/BakedScriptedFx";
const char *const LOADER = "BakedScriptedEffect::loadParamsData";

// Shared by all effects of this class and grown to the largest mesh drawn, so two renders must not
// overlap.
std::vector<FxVertex> scratch;

template <class Key>
void advance(const std::vector<Key> &keys, int &c, float t)
{
  // A loop, since one long step may pass several keys: from key 0 with keys at 0, 1 and 2, t 1.5
  // stops at key 1. The cursor never goes back.
  while (c < int(keys.size()) - 1 && t >= keys[size_t(c + 1)].time)
    c++;
}

// The fraction towards the next key (not clamped), 0 on the last.
template <class Key>
float fraction(const std::vector<Key> &keys, int c, float t)
{
  // The last key has no successor to divide by. Before the first key the result is negative: keys
  // at 1 and 3 with t 0.5 give -0.25.
  if (c >= int(keys.size()) - 1)
    return 0;
  return (t - keys[size_t(c)].time) / (keys[size_t(c + 1)].time - keys[size_t(c)].time);
}

template <class Key>
const Key &next(const std::vector<Key> &keys, int c)
{
  return keys[size_t(c < int(keys.size()) - 1 ? c + 1 : c)];
}

void sample_rotation(const BakedFxTrack &t, float clock, float q[4])
{
  const int c = t.cursor[1];
  const float *q0 = t.rot[size_t(c)].q;
  if (c >= int(t.rot.size()) - 1)
  {
    memcpy(q, q0, 4 * sizeof(float));
    return;
  }
  float q1[4];
  memcpy(q1, next(t.rot, c).q, sizeof(q1));
  float d = q0[0] * q1[0] + q0[1] * q1[1] + q0[2] * q1[2] + q0[3] * q1[3];
  // q and -q are the same rotation; flipping one makes the blend take the shorter way round.
  if (d < 0)
  {
    for (float &v : q1)
      v = -v;
    d = -d;
  }
  const float f = fraction(t.rot, c, clock);
  const float e = 1 - 0.82279688f * d, k = 0.58549219f * e * e;
  // Bends the fraction so that a plain blend, normalised afterwards, turns at a nearly even speed.
  // The correction works on the nearer half and is mirrored, so 0, 0.5 and 1 stay exactly where
  // they are whatever k is.
  float g = f <= 0.5f ? f : 1 - f;
  g = g * (k * g * (2 * g - 3) + 1 + k);
  const float fc = f <= 0.5f ? g : 1 - g;
  float len = 0;
  for (int i = 0; i < 4; i++)
  {
    q[i] = q0[i] + fc * (q1[i] - q0[i]);
    len += q[i] * q[i];
  }
  len = sqrtf(len);
  // A blend of length zero is left as zeros, which trackMatrix takes as no rotation.
  for (int i = 0; len > 0 && i < 4; i++)
    q[i] /= len;
}
} // namespace

// Swapping with an empty vector gives the memory back, where clear would keep the capacity.
void BakedScriptedFx::freeClassResources() { std::vector<FxVertex>().swap(scratch); }

void BakedScriptedFx::loadParamsData(const void *data, int size, EffectRefResolver *resolver)
{
  FxBlobReader blob(data, size, resolver);
  const FxLoaderScope effectScope = blob.version(2, {SOURCE, 359, LOADER});
  {
    const FxLoaderScope names = blob.version(1, {SOURCE, 362, LOADER});
    materials.assign(size_t(blob.count(2)), 0);
    for (int &m : materials)
    {
      // The length byte does not include the one byte that follows the characters and is read only
      // to step over it.
      const int n = blob.u8();
      const std::string name(blob.bytes(n), size_t(n));
      blob.u8();
      m = FxInterface::get_material_id(name.c_str());
    }
  }
  {
    const FxLoaderScope meshScope = blob.version(1, {SOURCE, 374, LOADER});
    meshes.assign(size_t(blob.count(8)), BakedFxMesh());
    for (BakedFxMesh &m : meshes)
    {
      const int v = blob.count(24);
      const int i = blob.count(4);
      m.verts.resize(size_t(v));
      for (BakedFxMesh::Vertex &vert : m.verts)
      {
        vert.pos.x = blob.f32();
        vert.pos.y = blob.f32();
        vert.pos.z = blob.f32();
        vert.unused = uint32_t(blob.i32());
        vert.tc.x = blob.f32();
        vert.tc.y = blob.f32();
      }
      m.indices.resize(size_t(i));
      for (int &index : m.indices)
      {
        index = blob.i32();
        // Checked once here because render passes the indices on without looking at them.
        blob.checkIndex("mesh vertex index", index, v);
      }
    }
  }
  const FxLoaderScope trackScope = blob.version(2, {SOURCE, 401, LOADER});
  tracks.assign(size_t(blob.count(48)), BakedFxTrack());
  for (BakedFxTrack &t : tracks)
  {
    t.flags = uint32_t(blob.i32());
    // The low byte selects the material. Values under 3 stay as they are; from 3 on it is an index
    // into the names, so 5 takes materials[2], whose id then replaces the byte.
    const uint32_t k = t.flags & 0xFF;
    if (k >= 3)
    {
      blob.checkIndex("material name", int(k - 3), int(materials.size()));
      t.flags = (t.flags & ~0xFFu) | (uint32_t(materials[k - 3]) & 0xFF);
    }
    t.mesh = blob.i32();
    // A negative mesh number means a flat quad and needs no check.
    if (t.mesh >= 0)
      blob.checkIndex("mesh", t.mesh, int(meshes.size()));
    for (TextureId &tex : t.textures)
      tex = blob.texture();
    t.startTime = blob.f32();
    t.endTime = blob.f32();
    // All four counts stand before the first key in the blob, so they have to be read together.
    const int nPos = blob.count(16), nRot = blob.count(20), nScale = blob.count(16), nColor = blob.count(8);
    t.pos.resize(size_t(nPos));
    for (auto &key : t.pos)
      key = {Point3{blob.f32(), blob.f32(), blob.f32()}, blob.f32()}; // braces: read in order
    t.rot.resize(size_t(nRot));
    for (auto &key : t.rot)
      key = {{blob.f32(), blob.f32(), blob.f32(), blob.f32()}, blob.f32()};
    t.scale.resize(size_t(nScale));
    for (auto &key : t.scale)
      key = {Point3{blob.f32(), blob.f32(), blob.f32()}, blob.f32()}; // braces: read in order
    t.color.resize(size_t(nColor));
    for (auto &key : t.color)
      key = {blob.color(), blob.f32()};
    if (t.pos.empty())
      t.pos.push_back({Point3(), t.startTime});
    if (t.rot.empty())
      t.rot.push_back({{0, 0, 0, 1}, t.startTime});
    if (t.scale.empty())
      t.scale.push_back({Point3(1, 1, 1), t.startTime});
    if (t.color.empty())
      t.color.push_back({E3DCOLOR(0xFFFFFFFF), t.startTime});
  }
  // The cursors are back at 0 as well, because the tracks were built anew above.
  time = 0;
}

void BakedScriptedFx::setParam(unsigned id, void *value)
{
  if (id == HUID_TM)
  {
    tm = *static_cast<const TMatrix *>(value);
    // Takes the length of the X axis for the whole scale, which fits a uniformly scaled matrix.
    // The camera and axial modes need it because they replace the matrix's axes.
    fxScale = tm.col[0].length();
  }
  else if (id == HUID_COLOR_MULT)
    memcpy(&colorMult, value, sizeof(colorMult));
}

void *BakedScriptedFx::getParam(unsigned id, void *value)
{
  if (id == HUID_TM)
    *static_cast<TMatrix *>(value) = tm;
  if (id != HUID_COLOR_MULT)
    return nullptr;
  if (value)
    memcpy(value, &colorMult, sizeof(colorMult));
  return value;
}

void BakedScriptedFx::update(float dt)
{
  time += dt;
  for (BakedFxTrack &t : tracks)
  {
    // Cursors rest on the first key until the track starts.
    if (!(time >= t.startTime))
      continue;
    advance(t.pos, t.cursor[0], time);
    advance(t.rot, t.cursor[1], time);
    advance(t.scale, t.cursor[2], time);
    advance(t.color, t.cursor[3], time);
  }
}

TMatrix BakedScriptedFx::trackMatrix(const BakedFxTrack &t, E3DCOLOR &color) const
{
  const Point3 &p0 = t.pos[size_t(t.cursor[0])].v, &s0 = t.scale[size_t(t.cursor[2])].v;
  const Point3 pos = p0 + (next(t.pos, t.cursor[0]).v - p0) * fraction(t.pos, t.cursor[0], time);
  const Point3 scale = s0 + (next(t.scale, t.cursor[2]).v - s0) * fraction(t.scale, t.cursor[2], time);
  float q[4];
  sample_rotation(t, time, q);
  TMatrix local = TMatrix::IDENT;
  if (q[0] != 0 || q[1] != 0 || q[2] != 0 || q[3] != 0)
  {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    local.col[0] = {2 * (x * x + w * w) - 1, 2 * (x * y + z * w), 2 * (x * z - y * w)};
    local.col[1] = {2 * (x * y - z * w), 2 * (y * y + w * w) - 1, 2 * (y * z + w * x)};
    local.col[2] = {2 * (x * z + y * w), 2 * (y * z - w * x), 2 * (z * z + w * w) - 1};
  }
  // Scaling the columns after the rotation stretches along the track's own axes.
  local.col[0] = local.col[0] * scale.x;
  local.col[1] = local.col[1] * scale.y;
  local.col[2] = local.col[2] * scale.z;
  local.col[3] = pos;
  TMatrix world = tm * local;

  const uint32_t c0 = t.color[size_t(t.cursor[3])].color.u, c1 = next(t.color, t.cursor[3]).color.u;
  const float f = fraction(t.color, t.cursor[3], time);
  uint32_t packed = 0;
  for (int s = 0; s < 32; s += 8)
  {
    const float a = float(c0 >> s & 0xFF), b = float(c1 >> s & 0xFF);
    // Each byte is blended on its own: 0 to 255 at 0.5 is 127.5 and rounds to 128. The clamp is
    // needed because the fraction may lie outside 0 to 1.
    const float v = nearbyintf(a + (b - a) * f);
    packed |= uint32_t(!(v > 0) ? 0 : v > 255 ? 255 : v) << s; // a NaN fraction gives 0
  }
  color = E3DCOLOR(packed);

  TMatrix cam;
  FxInterface::get_view_itm(cam);
  if ((t.flags & BakedFxTrack::ORIENT_MASK) == BakedFxTrack::ORIENT_CAMERA)
  {
    // The camera's axes take the place of the effect's rotation, while the position in col[3]
    // still comes from tm.
    for (int k = 0; k < 3; k++)
      world.col[k] = (cam.col[0] * local.col[k].x + cam.col[1] * local.col[k].y + cam.col[2] * local.col[k].z) * fxScale;
  }
  else if ((t.flags & BakedFxTrack::ORIENT_MASK) == BakedFxTrack::ORIENT_AXIAL)
  {
    // Y is kept and X is set across the line of sight, so the shape turns about Y towards the
    // camera. X is already scaled when Z is derived from it, but normalising removes that length.
    const Point3 d = world.col[3] - cam.col[3], y = world.col[1];
    world.col[0] = fx_fast_normalize(d % y) * (scale.x * fxScale);
    world.col[2] = fx_fast_normalize(world.col[0] % y) * (scale.z * fxScale);
  }
  return world;
}

void BakedScriptedFx::render(int stage)
{
  DynamicShadersBuffer *buffer = FxInterface::get_buffer();
  if (stage != FX_STAGE_TRANSPARENT || !buffer)
    return;
  static const int QUAD_INDICES[6] = {0, 1, 2, 1, 3, 2};
  FxInterface::start_render();
  for (const BakedFxTrack &t : tracks)
  {
    // Both ends count, so a track is still drawn at exactly endTime.
    if (!(t.startTime <= time && time <= t.endTime))
      continue;
    E3DCOLOR color;
    const TMatrix m = trackMatrix(t, color);
    FxInterface::set_material(int(t.flags & 0xFF));
    for (int slot = 0; slot < 4; slot++)
      FxInterface::set_texture(t.textures[slot], slot);
    if (t.mesh < 0)
    {
      // Half axes make the quad one unit wide and high around the track's position before scaling.
      const Point3 x = m.col[0] * 0.5f, y = m.col[1] * 0.5f, p = m.col[3];
      const FxVertex quad[4] = {{p - x + y, color, Point2(0, 0)}, {p + x + y, color, Point2(1, 0)},
        {p - x - y, color, Point2(0, 1)}, {p + x - y, color, Point2(1, 1)}};
      buffer->addFaces(quad, 4, QUAD_INDICES, 2);
      continue;
    }
    const BakedFxMesh &mesh = meshes[size_t(t.mesh)];
    // Only grows; entries beyond this mesh are leftovers, so the face call gets the mesh's own
    // vertex count.
    if (scratch.size() < mesh.verts.size())
      scratch.resize(mesh.verts.size());
    for (size_t i = 0; i < mesh.verts.size(); i++)
      scratch[i] = {m * mesh.verts[i].pos, color, mesh.verts[i].tc};
    // The division drops an incomplete triangle: 7 indices give 2 faces.
    if (mesh.indices.size() >= 3)
      buffer->addFaces(scratch.data(), int(mesh.verts.size()), mesh.indices.data(), int(mesh.indices.size() / 3));
  }
  FxInterface::end_render();
}
