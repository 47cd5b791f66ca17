// Portal meshes for the tests: axis-aligned box rooms (z up), each side optionally with a rectangular hole;
// holes of two rooms at the same place share their rim vertices. Written with the mesh stream writer and
// read back through Mesh::load, so the fixtures pass the same reader as a level's PORT section.
#pragma once
#include <3d/mvu_portalVis.h>
#include <mesh/mvu_mesh.h>

#include <ioSys/mvu_memIo.h>
#include <meshWriter.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

// Sides: 0 -x, 1 +x, 2 -y, 3 +y, 4 -z, 5 +z.
struct RoomHole
{
  int side;
  float u0, v0, u1, v1; // in the side's own axes (see side_axes)
};

class RoomMeshBuilder
{
public:
  // One more room of the given material; holes are rectangles cut out of its sides.
  void room(const Point3 &lo, const Point3 &hi, uint16_t mat, const std::vector<RoomHole> &holes = {})
  {
    local.clear();
    for (int side = 0; side < 6; side++)
    {
      const std::array<int, 4> axes = side_axes(side);
      const int u = axes[0], v = axes[1], w = axes[2];
      const bool outer = axes[3];
      const float wv = outer ? hi[w] : lo[w];
      auto corner = [&](float cu, float cv, bool rim) {
        Point3 p;
        p[u] = cu;
        p[v] = cv;
        p[w] = wv;
        return vertex(p, rim);
      };
      const float u0 = lo[u], u1 = hi[u], v0 = lo[v], v1 = hi[v];
      const uint32_t o00 = corner(u0, v0, false), o10 = corner(u1, v0, false), o11 = corner(u1, v1, false),
                     o01 = corner(u0, v1, false);
      const RoomHole *hole = nullptr;
      for (const RoomHole &h : holes)
        if (h.side == side)
          hole = &h;
      if (!hole)
      {
        quad(o00, o10, o11, o01, mat);
        continue;
      }
      const uint32_t i00 = corner(hole->u0, hole->v0, true), i10 = corner(hole->u1, hole->v0, true),
                     i11 = corner(hole->u1, hole->v1, true), i01 = corner(hole->u0, hole->v1, true);
      quad(o00, o10, i10, i00, mat);
      quad(o10, o11, i11, i10, mat);
      quad(o11, o01, i01, i11, mat);
      quad(o01, o00, i00, i01, mat);
    }
  }
  void face(uint32_t a, uint32_t b, uint32_t c, uint16_t mat) { source.faces.push_back({{a, b, c}, mat}); }
  uint32_t point(const Point3 &p)
  {
    source.positions.insert(source.positions.end(), {p.x, p.y, p.z});
    return uint32_t(source.positions.size() / 3 - 1);
  }

  // u x v is the outward normal of the side.
  static std::array<int, 4> side_axes(int side)
  {
    static const std::array<int, 4> axes[6] = {{2, 1, 0, 0}, {1, 2, 0, 1}, {0, 2, 1, 0}, {2, 0, 1, 1}, {1, 0, 2, 0}, {0, 1, 2, 1}};
    return axes[side];
  }

  std::vector<uint8_t> bytes(int version = 2)
  {
    source.version = version;
    return mesh_stream_bytes(source);
  }
  std::unique_ptr<Mesh> mesh(int version = 2)
  {
    const std::vector<uint8_t> b = bytes(version);
    MemoryLoadStream in(b.data(), int(b.size()));
    auto m = std::make_unique<Mesh>();
    m->load(in);
    return m;
  }

private:
  MeshStreamSource source;
  std::map<std::array<float, 3>, uint32_t> local, rims;

  uint32_t vertex(const Point3 &p, bool rim)
  {
    auto &pool = rim ? rims : local;
    const std::array<float, 3> key = {p.x, p.y, p.z};
    auto it = pool.find(key);
    if (it != pool.end())
      return it->second;
    return pool[key] = point(p);
  }
  // Counter-clockwise seen from outside.
  void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint16_t mat)
  {
    face(a, c, b, mat);
    face(a, d, c, mat);
  }
};

// A view from pos along fwd with z up: camera x right, y up, z forward.
inline TMatrix look_view(const Point3 &pos, const Point3 &fwd)
{
  const Point3 up(0, 0, 1), f = fwd.normalized(), right = (up % f).normalized(), u = f % right;
  TMatrix v;
  for (int k = 0; k < 3; k++)
    v.col[k] = Point3(right[k], u[k], f[k]);
  v.col[3] = Point3(-(right * pos), -(u * pos), -(f * pos));
  return v;
}

// Destroys every portal visibility instance when a test ends.
struct PortalInstancesCleanup
{
  ~PortalInstancesCleanup()
  {
    while (PortalVisibility *pv = get_portal_visibility())
      pv->destroy();
  }
};
