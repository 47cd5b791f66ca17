// The body deformer: impacts move the lattice's control points, the vertices follow a slice at a
// time, repair brings the points back, total destruction crumples them and swaps the paint texture.
#include <vehiclePhys/mvu_modelDeformer.h>

#include <3d/mvu_drv3dBuffers.h>
#include <dataBlock/mvu_dataBlock.h>
#include <debug/mvu_fatal.h>
#include <dynPaint/mvu_dynPaint.h>
#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <math/mvu_noise.h>
#include <shaders/mvu_dynSceneRes.h>
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_shaderMesh.h>

#include <algorithm>
#include <cfloat>
#include <math.h>
#include <string.h>
#include <vector>

namespace
{
// Bends meshes with a 4x4x4 lattice of Bezier control points kept in box-relative coordinates,
// where a point at rest sits at (i/3, j/3, k/3). Adding a model gives its elements private vertex
// data, stores each vertex in the owner's space and grows the box, after which the weights must be
// recomputed. Impacts wait in a queue until they ripen, then move control points and set dirty.
// From then on update rewrites vertices from the lattice within a budget, and the mesh and vertex
// cursors carry an unfinished pass over to the next call. The destroyed texture below is shared by
// all deformers.
TextureId destroyed_tex = BAD_TEXTUREID;

Point3 mul(const Point3 &a, const Point3 &b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

// The four cubic Bezier weights at t. They sum to 1, so evenly spaced control points reproduce the
// input position exactly: t = 0.5 gives 0.125, 0.375, 0.375, 0.125, and with points at 0, 1/3,
// 2/3, 1 the result is 0.5 again.
void bernstein(float t, float *w)
{
  const float s = 1 - t;
  w[0] = s * s * s;
  w[1] = 3 * t * s * s;
  w[2] = 3 * t * t * s;
  w[3] = t * t * t;
}

// An axis on which every vertex has one coordinate has no extent: its lattice coordinate is 0 and
// impacts leave it alone, where dividing by the extent would give infinities.
bool has_extent(float e) { return e > 0 && e < FLT_MAX; }

// A normal component (or the scratch) in -1..1 as the byte of (c + 1) / 2.
uint32_t signed_byte(float c) { return paint_color_byte((c + 1) / 2); }

// The bytes lie in the order z, y, x, matching what writeVertices packs. 0 decodes to -1 and 255
// to 1; normalizing removes the rounding of the 8-bit steps.
Point3 decode_packed_normal(const uint8_t *b)
{
  return Point3(b[2] / 127.5f - 1, b[1] / 127.5f - 1, b[0] / 127.5f - 1).normalized();
}

// Keeps a byte range of a vertex buffer locked for the life of the object. The pointer is valid
// only inside that scope, and a failed lock or unlock is fatal.
class BufferLock
{
public:
  BufferLock(Vbuffer *vb, int offset, int size, int flags) : vb(vb)
  {
    void *p = nullptr;
    if (!vb->lock(uint32_t(offset), uint32_t(size), &p, flags) || !p)
      MVU_FATAL("Driver3d error:\n%s", "can't lock the vertex buffer");
    bytes = static_cast<uint8_t *>(p);
  }
  // Destructors are noexcept by default, so an exception leaving the fatal call here would
  // otherwise terminate the program.
  ~BufferLock() noexcept(false)
  {
    if (!vb->unlock())
      MVU_FATAL("Driver3d error:\n%s", "can't unlock the vertex buffer");
  }
  BufferLock(const BufferLock &) = delete;
  BufferLock &operator=(const BufferLock &) = delete;
  uint8_t *bytes = nullptr;

private:
  Vbuffer *vb;
};

// Drops the reference addMeshPart took for the deformer. Render elements hold their own from
// repoint, so the copy can outlive this mesh.
void destroy_mesh(DeformMesh *m)
{
  if (m->vertexData)
    m->vertexData->delRef();
  delete m;
}

// The element's data becomes to (a reference taken), its old data is dropped.
void repoint(GlobalVertexData *&slot, GlobalVertexData *to)
{
  // The new reference comes before the old one is dropped, so the data survives even when both are
  // the same object.
  to->addRef();
  GlobalVertexData *old = slot;
  slot = to;
  if (old)
    old->delRef();
}
} // namespace

TextureId ModelDeformer::destroyedTexture() { return destroyed_tex; }

ModelDeformer::ModelDeformer(const DataBlock *params)
{
  // The box starts empty because addMeshPart grows it by every vertex it reads.
  lattice.init();
  lattice.box.setEmpty();
  if (params)
    loadParams(*params);
  else
    loadParams(DataBlock());
}

ModelDeformer::~ModelDeformer()
{
  for (DeformMesh *m : meshes)
    destroy_mesh(m);
}

void ModelDeformer::loadParams(const DataBlock &b)
{
  impK = b.getReal("impK", 0.05f);
  areaK = b.getReal("areaK", 0.1f);
  sideDeform = b.getReal("sideDeform", 0.4f);
  topDeform = b.getReal("topDeform", 0.2f);
  edgeDeform = b.getReal("edgeDeform", 0.1f);
  minImpulse = b.getReal("minImpulse", 1);
  maxArea = b.getReal("maxArea", 1.5f);
  noiseScale = b.getReal("noiseScale", 2);
  noiseRough = b.getReal("noiseRough", 0.25f);
  normalNoise = b.getReal("normalNoise", 2);
  noiseIterations = b.getReal("noiseIterations", 6);
  // A budget below one vertex would never finish a pass (and a full repair would never return).
  vertexByAct = std::max(1, int(b.getReal("vertexByAct", 2000)));
  noiseStrength = b.getReal("noiseStrength", 0.33f);
  const float scratchRadius = b.getReal("scratchRadius", 1);
  scratchRadiusSq = scratchRadius * scratchRadius;
  scratchK = b.getReal("scratchK", 0.001f);
  minScratch = b.getReal("minScratch", 1);
  scratchRepairSpeed = b.getReal("scratchRepairSpeed", 2);
  impulseAccumulationTime = b.getReal("impulseAccumulationTime", 0.3f);
  const float accumulationRadius = b.getReal("impulseAccumulationRadius", 0.1f);
  accumulationRadiusSq = accumulationRadius * accumulationRadius;

  // The first deformer that finds a texture sets it for all; later parameter blocks don't replace
  // it.
  if (destroyed_tex != BAD_TEXTUREID)
    return;
  const char *name = b.getStr("destroyedTex", "");
  if (!name || !*name)
    return;
  // A texture resource's handle is its texture id (0 is a null handle). Anything else gives no
  // destroyed look: the swap is then skipped.
  const bool texture = get_game_resource_class_id_by_name(name) == TEXTURE_GAMERES_CLASS;
  // The reference from this get is kept for a texture, as the global id goes on using it, and
  // given back for any other kind of resource.
  GameResource *res = get_game_resource(name, true);
  if (texture)
    destroyed_tex = TextureId(intptr_t(res));
  else if (res)
    release_game_resource(res);
}

// Takes the meshes of the first level of detail only. A missing model, level or scene adds
// nothing.
void ModelDeformer::addMesh(DynamicRenderableSceneInstance *model, const TMatrix &ownerTm)
{
  DynamicRenderableSceneLodsResource *lods = model ? model->getLods() : nullptr;
  if (!lods || lods->lods.empty() || !lods->lods[0].scene)
    return;
  const TMatrix toOwner = inverse(ownerTm);
  DynamicRenderableSceneResource *scene = lods->lods[0].scene.get();
  scene->makeMeshesUnique();
  for (const DynSceneNode &node : scene->nodes)
  {
    // Takes mesh coordinates to the owner's space, so the parts of all nodes share one lattice
    // whatever their own transforms are.
    const TMatrix meshTm = toOwner * model->getNodeTm(node.nodeId);
    const int count = scene->getNodeMeshCount(node.nodeId);
    for (int i = 0; i < count; i++)
    {
      int nameId = -1;
      ShaderMeshResource *res = scene->getNodeMesh(node.nodeId, i, nameId);
      ShaderMesh *mesh = res ? res->getMesh() : nullptr;
      if (!mesh)
        continue;
      for (Tab<ShaderMesh::RElem> *list : {&mesh->elems, &mesh->transElems})
        for (ShaderMesh::RElem &e : *list)
        {
          int stride = 0, offset = 0, type = 0;
          if (!e.vertexData || !ShaderMesh::findChannel(e, CHANNEL_USAGE_NORMAL, 0, stride, offset, type))
            continue;
          addMeshPart(e.vertexData, meshTm, offset, stride, type, model);
        }
    }
  }
  // Every new vertex may have widened the box, and weights are relative to it, so meshes added
  // earlier need new ones as well.
  recalcWeights();
}

// Makes one DeformMesh for each distinct source buffer and redirects the element to the copy. The
// element's pointer is changed in place, hence the reference parameter.
void ModelDeformer::addMeshPart(GlobalVertexData *&elemData, const TMatrix &meshTm, int normalOffset, int stride, int normalType,
  DynamicRenderableSceneInstance *model)
{
  // Several elements may draw from one vertex buffer. The first one made the copy; the others are
  // only pointed at it, so the vertices are deformed once.
  for (DeformMesh *m : meshes)
    if (m->sourceData == elemData)
    {
      repoint(elemData, m->vertexData);
      return;
    }
  if (normalType != CHANNEL_FLOAT3 && normalType != CHANNEL_D3DCOLOR)
    MVU_FATAL("invalid normals format!");
  Vbuffer *vb = elemData->getVB();
  const int size = vb->ressize();
  const int count = stride > 0 ? size / stride : 0;

  DeformMesh *m = new DeformMesh;
  m->sourceData = elemData;
  m->vertexData = elemData->makeCopy();
  // The deformer's own reference, separate from the one repoint takes for the element.
  m->vertexData->addRef();
  m->stride = stride;
  m->normalOffset = normalOffset;
  m->normalType = normalType;
  m->model = model;
  m->toMesh = inverse(meshTm);

  const float z0 = float(noise_perm(0));
  const float s = noiseScale != 0 ? 1 / noiseScale : 0;
  std::vector<DeformVertex> vertices(size_t(std::max(count, 0)));
  {
    BufferLock lock(vb, 0, size, VBLOCK_READONLY);
    for (int v = 0; v < count; v++)
    {
      const uint8_t *at = lock.bytes + size_t(v) * stride;
      DeformVertex &d = vertices[size_t(v)];
      Point3 p, n;
      // The position is read as three floats from the start of the vertex; writeVertices writes it
      // back to the same place.
      memcpy(&p, at, sizeof(p));
      if (normalType == CHANNEL_FLOAT3)
        memcpy(&n, at + normalOffset, sizeof(n));
      else
        n = decode_packed_normal(at + normalOffset);
      d.scratch = 0;
      d.pos = meshTm * p;
      d.normal = meshTm.transformDir(n);
      lattice.box += d.pos;
      // Noise is sampled in the owner's space, so it runs on across mesh borders. With noiseScale
      // 2 a coordinate of 3 becomes 3 * 0.5 + 0.5 = 2. Each component of the noise is taken from
      // the other two coordinates.
      const Point3 u = d.pos * s + Point3(0.5f, 0.5f, 0.5f);
      auto turbulence = [&](float a, float b) {
        Point3 q(a, b, z0);
        return noise_turbulence(q, 1 - noiseRough, 2, noiseIterations);
      };
      // A noise of no period has no pattern to show.
      d.noise = noiseScale != 0 ? Point3(turbulence(u.y, u.z), turbulence(u.x, u.z), turbulence(u.x, u.y)) * noiseStrength : Point3();
    }
  }
  if (count > 0)
    m->vertices.insert(0, vertices.data(), count);
  meshes.append(m);
  repoint(elemData, m->vertexData);
}

void ModelDeformer::removeMesh(DynamicRenderableSceneInstance *model)
{
  // Runs backwards because erasing shifts the later meshes down. The box isn't shrunk, so the
  // weights of the remaining meshes stay valid.
  for (int i = meshes.size() - 1; i >= 0; i--)
    if (meshes[i]->model == model)
    {
      destroy_mesh(meshes[i]);
      meshes.erase(i);
    }
}

// Stores four weights per axis: x at 0, y at 4, z at 8. They come from the undeformed positions,
// so the result doesn't depend on current damage.
void ModelDeformer::recalcWeights()
{
  const Point3 m = lattice.box.lim[0], e = lattice.box.lim[1] - lattice.box.lim[0];
  for (DeformMesh *mesh : meshes)
    for (DeformVertex &v : mesh->vertices)
      for (int axis = 0; axis < 3; axis++)
        bernstein(has_extent(e[axis]) ? (v.pos[axis] - m[axis]) / e[axis] : 0, v.weights + 4 * axis);
}

// Adds to a queued impact within the accumulation radius or queues a new one. The position stays
// that of the first hit, and the age restarts, so a lasting contact is applied only after it has
// been quiet for the accumulation time.
void ModelDeformer::addImpact(const Point3 &pos, const Point3 &impulse, const Point3 &friction, float scratch)
{
  for (DeformImpact &i : impacts)
  {
    const Point3 d = i.pos - pos;
    if (d * d < accumulationRadiusSq)
    {
      i.impulse = i.impulse + impulse;
      i.friction = i.friction + friction;
      i.scratch += scratch;
      i.age = 0;
      return;
    }
  }
  impacts.append({0, pos, impulse, friction, scratch});
}

void ModelDeformer::update(float dt)
{
  bool applied = false;
  for (int i = impacts.size() - 1; i >= 0; i--)
  {
    impacts[i].age += dt;
    // At most one impact is applied per call, which spreads the cost of a pile-up. Other ripe ones
    // keep ageing and take their turn in later calls.
    if (!applied && impacts[i].age > impulseAccumulationTime)
    {
      const DeformImpact ripe = impacts[i];
      impacts.erase(i);
      applyImpact(ripe.pos, ripe.impulse, ripe.scratch);
      applied = true;
    }
  }
  if (repairSpeed > 0)
    repairStep(dt);
  if (dirty || meshCursor || vertexCursor)
  {
    // Cleared only when a new pass begins. A change made in the middle of a pass leaves the flag
    // set, so another whole pass follows; otherwise vertices already written would keep the older
    // shape.
    if (!meshCursor && !vertexCursor)
      dirty = false;
    updateVertices();
  }
}

// Scratches and dents have separate thresholds, so a hit may leave one without the other. The
// position and impulse are in the owner's space.
void ModelDeformer::applyImpact(const Point3 &pos, const Point3 &impulse, float scratch)
{
  const float s = scratch * scratchK;
  const float d = impulse.length();
  if (!(d > 0))
    return;
  const Point3 n = impulse * (1 / d);
  if (s >= minScratch)
  {
    isDamaged = true;
    for (DeformMesh *mesh : meshes)
      for (DeformVertex &v : mesh->vertices)
      {
        const Point3 o = v.pos - pos;
        // Only vertices facing the blow are scratched: below -0.5 means a normal more than 120
        // degrees from the impulse, if it has unit length.
        if (o * o < scratchRadiusSq && v.normal * n < -0.5f && v.scratch < 1)
        {
          v.scratch = std::min(v.scratch + s, 1.0f);
          dirty = true;
        }
      }
  }
  if (!(d > minImpulse))
    return;
  const Point3 m = lattice.box.lim[0], e = lattice.box.lim[1] - lattice.box.lim[0];
  auto inner = [](int i) { return i == 1 || i == 2; };
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      for (int k = 0; k < 4; k++)
      {
        // Counts the axes on which the point is inside the lattice: 0 is a corner, 1 an edge, 2 a
        // face, 3 the interior. Corners and the four middle points of the bottom face never move,
        // leaving 52 of the 64 points.
        const int innerCount = inner(i) + inner(j) + inner(k);
        if (innerCount == 0 || (j == 0 && inner(i) && inner(k)))
          continue;
        // The limit is the farthest a point may be from its rest position, in the owner's units.
        // Edge points of the top layer count as edges, and the interior shares the side limit.
        const float f = innerCount == 1 ? edgeDeform : j == 3 ? topDeform : sideDeform;
        Point3 &P = lattice.points[16 * i + 4 * j + k];
        const Point3 c = m + mul(P, e);
        const Point3 o = pos - c;
        const float w = o.length();
        // A point exactly at the hit has no direction to it, and dividing by w would give
        // infinities.
        if (!(w > 0) || w > maxArea)
          continue;
        const Point3 dir = o * (1 / w);
        // dir runs from the control point to the hit, so only points that the impulse drives
        // towards the hit are moved.
        if (!(n * dir > 0))
          continue;
        const Point3 r = m + mul(Point3(i / 3.0f, j / 3.0f, k / 3.0f), e);
        if ((c - r).length() > f)
          continue;
        const float L = dir * impulse;
        const float w1 = (w + 1) * (w + 1);
        // The push falls off with the fourth power of w + 1. With the default factors, an impulse
        // of 10 straight along dir at distance 1 gives (0.1 * 10 + 0.05 * 10) / 16, about 0.094.
        Point3 c1 = c + (dir * (areaK * fabsf(L)) + impulse * impK) * (1 / (w1 * w1));
        const float moved = (c1 - r).length();
        // Pulls an overshooting point back onto the sphere of radius f around its rest, keeping
        // its direction.
        if (moved > f)
          c1 = r + (c1 - r) * (f / moved);
        for (int axis = 0; axis < 3; axis++)
          if (has_extent(e[axis]))
            P[axis] = (c1[axis] - m[axis]) / e[axis];
        isDamaged = dirty = true;
      }
}

// Moves each control point straight towards its rest at a constant speed measured in lattice
// coordinates. At speed 0.5 and dt 0.02 a step is 0.01, so a point 0.1 away needs about ten.
void ModelDeformer::repairStep(float dt)
{
  dirty = true;
  const float step = repairSpeed * dt;
  bool moving = false;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      for (int k = 0; k < 4; k++)
      {
        Point3 &p = lattice.points[16 * i + 4 * j + k];
        const Point3 rest(i / 3.0f, j / 3.0f, k / 3.0f);
        const Point3 d = rest - p;
        // Snapping within the last step avoids overshoot and also catches a distance of zero,
        // which would divide by zero below.
        if (d * d <= step * step)
          p = rest;
        else
        {
          p = p + d * (step / d.length());
          moving = true;
        }
      }
  // Scratches fade while any point still moves; the step that brings the last one home clears what
  // is left of them.
  for (DeformMesh *mesh : meshes)
    for (DeformVertex &v : mesh->vertices)
      v.scratch = moving ? std::max(v.scratch - scratchRepairSpeed * dt, 0.0f) : 0;
  if (!moving)
  {
    isDamaged = false;
    repairSpeed = 0;
  }
}

// The speed is in box sizes per second. update does the work, and a value of zero or less leaves
// repair off.
void ModelDeformer::repairStart(float speed) { repairSpeed = speed; }

// Both cursors at zero on return mean the pass is complete. With two meshes of 1500 vertices and a
// budget of 2000, the first call writes 1500 and 500, and the second writes the remaining 1000 and
// resets the cursors.
void ModelDeformer::updateVertices()
{
  int budget = vertexByAct;
  for (; meshCursor < meshes.size(); meshCursor++)
  {
    DeformMesh &mesh = *meshes[meshCursor];
    const int n = mesh.vertices.size();
    // Reached when the budget ran out exactly at the end of a mesh, and for empty meshes.
    if (vertexCursor >= n)
    {
      vertexCursor = 0;
      continue;
    }
    const int count = std::min(n - vertexCursor, budget);
    writeVertices(mesh, vertexCursor, count);
    vertexCursor += count;
    budget -= count;
    if (budget <= 0)
      return;
    vertexCursor = 0;
  }
  meshCursor = 0;
}

void ModelDeformer::writeVertices(DeformMesh &mesh, int first, int count)
{
  const Point3 m = lattice.box.lim[0], e = lattice.box.lim[1] - lattice.box.lim[0];
  const Point3 *P = lattice.points;
  BufferLock lock(mesh.vertexData->getVB(), first * mesh.stride, count * mesh.stride, 0);
  for (int v = 0; v < count; v++)
  {
    const DeformVertex &d = mesh.vertices[first + v];
    uint8_t *at = lock.bytes + size_t(v) * mesh.stride;
    const float *wx = d.weights, *wy = d.weights + 4, *wz = d.weights + 8;
    Point3 q;
    for (int i = 0; i < 4; i++)
      for (int j = 0; j < 4; j++)
      {
        const float wij = wx[i] * wy[j];
        for (int k = 0; k < 4; k++)
          q = q + P[16 * i + 4 * j + k] * (wij * wz[k]);
      }
    // With all points at rest this equals d.pos, up to rounding.
    const Point3 p = m + mul(q, e);
    // Without room to move there is no noise to bring in.
    const float t = sideDeform > 0 ? (p - d.pos).length() / sideDeform : 0;
    // Noise grows with the distance moved, so undamaged parts stay smooth. A shift of 0.2 with
    // sideDeform 0.4 brings in half of the stored noise.
    const Point3 out = mesh.toMesh * (p + d.noise * t);
    memcpy(at, &out, sizeof(out));

    Point3 bend = d.noise * (t * normalNoise);
    // Flipped to lean the same way as the normal, so the sum can't turn the normal inside out or
    // cancel it.
    if (d.normal * bend < 0)
      bend = -bend;
    const Point3 nn = mesh.toMesh.transformDir((d.normal + bend).normalized());
    if (mesh.normalType == CHANNEL_FLOAT3)
      memcpy(at + mesh.normalOffset, &nn, sizeof(nn));
    else if (mesh.normalType == CHANNEL_D3DCOLOR)
    {
      // The scratch travels in the top byte, where 0..1 fills the upper half of the range. Float
      // normals have no room for it, so those meshes don't pass it on.
      const uint32_t packed = signed_byte(nn.z) | signed_byte(nn.y) << 8 | signed_byte(nn.x) << 16 | signed_byte(d.scratch) << 24;
      memcpy(at + mesh.normalOffset, &packed, sizeof(packed));
    }
  }
}

// Restores the shape within one call instead of over several updates, however many vertices there
// are.
void ModelDeformer::fullRepair()
{
  for (DeformMesh *mesh : meshes)
    for (DeformVertex &v : mesh->vertices)
      v.scratch = 0;
  lattice.resetPoints();
  // A pass left half done would resume at its cursor and skip the vertices before it, so this one
  // starts at the first mesh.
  meshCursor = vertexCursor = 0;
  do
    updateVertices();
  while (meshCursor || vertexCursor);
  repairSpeed = 0;
  isDamaged = false;
}

void ModelDeformer::totalDestroy(bool destroyed)
{
  DynamicRenderableSceneInstance *previous = nullptr;
  for (DeformMesh *mesh : meshes)
  {
    // The texture swap works on a whole model, and addMesh appends a model's meshes in a row, so
    // comparing with the previous one is enough to do it once.
    if (mesh->model == previous)
      continue;
    previous = mesh->model;
    DynamicRenderableSceneLodsResource *res = mesh->model ? mesh->model->getLods() : nullptr;
    if (!res || !res->isSubOf(DynPaintResource::classId))
      continue;
    DynPaintResource *paint = static_cast<DynPaintResource *>(res);
    // Taken only the first time, so later calls keep the texture remembered then.
    if (mesh->savedTexture == BAD_TEXTUREID && paint->paintTextures.size())
      mesh->savedTexture = paint->paintTextures[0]->texId;
    // Without a destroyed texture there is nothing to show instead of the paint.
    if (destroyed_tex == BAD_TEXTUREID || mesh->savedTexture == BAD_TEXTUREID)
      continue;
    if (destroyed)
      res->replaceTexture(mesh->savedTexture, destroyed_tex);
    else
      res->replaceTexture(destroyed_tex, mesh->savedTexture);
  }
  for (DeformMesh *mesh : meshes)
    for (DeformVertex &v : mesh->vertices)
      v.scratch = 0;
  lattice.initDent(0.1f, true);
  // Only control points have changed so far; the flag makes the next updates carry the vertices
  // along.
  dirty = isDamaged = true;
}
