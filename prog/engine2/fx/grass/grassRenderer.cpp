/*
 * Loads blade meshes, prepares them for batching, moves the wind and writes instances as vertices.
 * prepareMeshes must follow load and precede addInstance, which needs its packed texture
 * coordinates, bounds and batch sizes. The wind has its own path: loadGenParams creates the spring
 * groups, update steps them, and swayOffset adds one group's position to the effect of active
 * displacers. addInstance brings both together after culling with the matrix that beginRender
 * stored.
 */
#include "grassLoad_local.h"
#include <dataBlock/mvu_dataBlock.h>
#include <fx/mvu_grass.h>
#include <mathExt/mvu_bsphereFit.h>

#include <algorithm>
#include <cmath>

void GrassRenderer::load(IGenLoad &stream)
{
  meshes.clear();
  if (uint32_t(stream.readInt()) != 1)
    fatal_error("exception: IGenLoad::LoadException(\"unsupported GrassRenderer version\", cb.tell())");
  const int count = stream.readInt();
  // Instances pick their mesh by random mod the count: there must be one.
  if (count <= 0 || count > 65536)
    grass_load_error("bad GrassRenderer mesh count");
  // Grown mesh by mesh: a false count runs into the stream's end first.
  for (int m = 0; m < count; m++)
  {
    GrassBladeMesh &mesh = meshes.emplace_back();
    // A negative count passes the upper limit below and is refused by grass_read_records.
    const int vertices = stream.readInt();
    // A batch holds at least one whole mesh of 16-bit indices.
    if (vertices > 65535)
      grass_load_error("bad GrassRenderer vertex count");
    grass_read_records(stream, vertices, mesh.vertices, "bad GrassRenderer vertex count");
    const int indices = stream.readInt();
    if (indices > 3 * 65534)
      grass_load_error("bad GrassRenderer index count");
    grass_read_records(stream, indices, mesh.indices, "bad GrassRenderer index count");
    // addInstance only adds the batch base to these, so an index out of range would reach into
    // another instance's vertices.
    for (int32_t i : mesh.indices)
      if (i < 0 || i >= vertices)
        grass_load_error("bad GrassRenderer index");
  }
}

void GrassRenderer::prepareMeshes(int maxInstances)
{
  maxVertices = maxTriangles = 0;
  float maxTc = 1;
  for (const GrassBladeMesh &mesh : meshes)
  {
    maxVertices = std::max(maxVertices, int(mesh.vertices.size()));
    maxTriangles = std::max(maxTriangles, mesh.triangles());
    for (const GrassBladeVertex &v : mesh.vertices)
      maxTc = std::max({maxTc, std::fabs(v.u), std::fabs(v.v)});
  }
  // One scale serves all meshes because the shader has a single factor. A largest coordinate of 4
  // gives 8191.75, so 4 packs to 32767; starting maxTc at 1 rules out a division by zero.
  tcScaleFactor = 32767 / maxTc;
  maxBladeExtent = 0;
  std::vector<Point3> points;
  for (GrassBladeMesh &mesh : meshes)
  {
    points.clear();
    for (GrassBladeVertex &v : mesh.vertices)
    {
      // u takes the low half and v the high half. Without the mask, the sign bits of a negative u
      // would overwrite v.
      v.tc = (uint32_t(std::lrint(v.u * tcScaleFactor)) & 0xFFFF) | uint32_t(std::lrint(v.v * tcScaleFactor)) << 16;
      points.push_back({v.x, v.y, v.z});
    }
    BSphere3 sphere;
    if (!points.empty())
      fit_bsphere(sphere, points.data(), int(points.size()));
    mesh.center = points.empty() ? Point3() : sphere.c;
    mesh.radius = points.empty() ? 0 : sphere.r * 1.1f;
    maxBladeExtent = std::max(maxBladeExtent, mesh.radius + mesh.center.length());
  }
  // Batches shrink to suit 16-bit indices. For 1500 instances of 100 vertices and 98 triangles,
  // the vertex limit gives 655, then the limit on index count gives 65534 / 294 = 222.
  instancesPerBatch = std::max(maxInstances, 1);
  if (maxVertices && int64_t(instancesPerBatch) * maxVertices >= 65535)
    instancesPerBatch = 65534 / maxVertices;
  if (maxTriangles && int64_t(instancesPerBatch) * 3 * maxTriangles >= 65535)
    instancesPerBatch = 65534 / (3 * maxTriangles);
}

void GrassRenderer::loadGenParams(const DataBlock &blk)
{
  seed = uint32_t(blk.getInt("seed", 12345));
  maxDp = blk.getReal("maxDp", 0.3f);
  // Each group is moved every step: a count from the file past any wind's would take all the memory.
  groups.assign(size_t(std::clamp(blk.getInt("numGroups", 16), 1, MAX_BLADE_GROUPS)), BladeGroup());
  for (BladeGroup &g : groups)
  {
    g = BladeGroup{Point3(), Point3(), Point3(), 0, 0, 0};
    g.pk = blk.getReal("pk", 1.0f);
    g.ik = blk.getReal("ik", 0.01f);
    g.dk = blk.getReal("dk", 0.1f);
  }
}

namespace
{
// Maps 15 bits of the state to -1 up to just below 1.
float spring_random(uint32_t s) { return float(int((s >> 16) & 0x7FFF) * 2 - 32768) / 32768.0f; }
} // namespace

void GrassRenderer::update(float dt)
{
  for (BladeGroup &g : groups)
  {
    // The old state is copied first, so the velocity step below uses the position from before this
    // step and can compare the old target with the new one.
    const Point3 t = g.target, p = g.pos, v = g.vel;
    // Two generator steps per group, carried on in seed, so equal seeds and equal steps give the
    // same wind.
    const uint32_t s1 = seed * 1103515245u + 12345u, s2 = s1 * 1103515245u + 12345u;
    seed = s2;
    g.target = Point3(spring_random(s1) * maxDp, 0, spring_random(s2) * maxDp);
    g.pos = p + v * dt;
    g.vel = v + ((g.target - p) - v * g.dk + ((t - p) * 2 - v * dt) * g.ik) * (dt * g.pk);
  }
  grassTime += dt;
}

Point3 GrassRenderer::swayOffset(const Point3 &pos, uint32_t random) const
{
  // Dividing by 256 leaves the low byte of random out of the choice of group.
  Point3 o = groups.empty() ? Point3() : groups[(random / 256) % groups.size()].pos;
  for (const GrassDisplacer &d : grass_displacers)
  {
    if (!d.active)
      continue;
    const Point3 delta = pos - d.pos;
    const float dist2 = delta * delta;
    // Leaves out points within 0.01 of the centre, where the division below would blow up.
    if (dist2 < 0.0001f)
      continue;
    // The effect ends at a finite distance: strength 1 gives 0.22 at distance 2 and reaches zero
    // near 5.8. The negated test that follows also drops a NaN.
    float w = d.strength / dist2 - 0.03f;
    if (!(w > 0))
      continue;
    w = std::min(w, 1.0f);
    const float len = std::sqrt(delta.x * delta.x + delta.z * delta.z);
    // The push is horizontal; a point straight above or below the displacer has no direction and
    // gets none.
    const Point3 dir = len > 0 ? Point3(delta.x / len, 0, delta.z / len) : Point3();
    const float phase = grassTime * d.phaseSpeed + std::sqrt(dist2) * d.phasePerMeter;
    o = o + dir * (w * (std::cos(phase) * d.wave + d.push));
  }
  return o;
}

namespace
{
// True when the sphere lies wholly outside one of the clip volume's planes.
bool sphere_outside(const Matrix44 &m, const Point3 &c, float r)
{
  // Sums and differences of the columns give the clip planes, with inward normals. Depth runs from
  // 0 to w, so the near plane is the z column alone.
  auto column = [&](int j) { return Point4(m.m[0][j], m.m[1][j], m.m[2][j], m.m[3][j]); };
  const Point4 x = column(0), y = column(1), z = column(2), w = column(3);
  const Point4 planes[6] = {{w.x + x.x, w.y + x.y, w.z + x.z, w.w + x.w}, {w.x - x.x, w.y - x.y, w.z - x.z, w.w - x.w},
    {w.x + y.x, w.y + y.y, w.z + y.z, w.w + y.w}, {w.x - y.x, w.y - y.y, w.z - y.z, w.w - y.w}, z,
    {w.x - z.x, w.y - z.y, w.z - z.z, w.w - z.w}};
  for (const Point4 &p : planes)
  {
    // The planes are not normalised, so dividing by the normal's length makes the value a distance
    // comparable with r.
    const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    if (len > 0 && (p.x * c.x + p.y * c.y + p.z * c.z + p.w) / len < -r)
      return true;
  }
  return false;
}
} // namespace

void GrassRenderer::addInstance(const TMatrix &tm, uint32_t color, float fade, uint32_t random)
{
  // Needs at least one mesh, which load guarantees.
  const GrassBladeMesh &mesh = meshes[random % meshes.size()];
  // The longest axis scales the radius, so the sphere still covers a blade stretched unevenly.
  const float axis2 = std::max({tm.col[0] * tm.col[0], tm.col[1] * tm.col[1], tm.col[2] * tm.col[2]});
  if (sphere_outside(cullTm, tm * mesh.center, mesh.radius * std::sqrt(axis2)))
    return;
  const Point3 o = swayOffset(tm.col[3], random);
  const int count = int(mesh.vertices.size()), tris = mesh.triangles();
  GrassVertex *out = nullptr;
  uint16_t *indices = nullptr;
  int base = 0;
  if (buffer)
  {
    void *v = nullptr;
    buffer->reserveFaces(&v, count, &indices, tris, &base);
    out = static_cast<GrassVertex *>(v);
    if (!out || !indices)
      return;
  }
  else
  {
    // Without a buffer the same batch limits apply, so flushes are still counted.
    if (pendingVertices + count > instancesPerBatch * maxVertices || pendingFaces + tris > instancesPerBatch * maxTriangles)
      flush();
    pendingVertices += count;
    pendingFaces += tris;
    undrawn.resize(undrawn.size() + size_t(count));
    // Taken after the resize, which may move the storage.
    out = undrawn.data() + undrawn.size() - count;
  }
  for (const GrassBladeVertex &v : mesh.vertices)
  {
    // The third byte weights the sway: 0 keeps a vertex in place and 255 moves it by the full
    // offset.
    const Point3 p = tm * Point3(v.x, v.y, v.z) + o * (v.bytes[2] / 255.0f);
    *out++ = {p.x, p.y, p.z, fade, color, int16_t(v.tc & 0xFFFF), int16_t(v.tc >> 16)};
  }
  // Mesh indices start at 0, so base shifts them to where this instance's vertices lie in the
  // shared buffer.
  if (indices)
    for (int i = 0; i < tris * 3; i++)
      indices[i] = uint16_t(mesh.indices[size_t(i)] + base);
}
