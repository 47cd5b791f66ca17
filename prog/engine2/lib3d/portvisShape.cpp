// Sector shapes: which side of a closed sector mesh a point lies on, by signed crossings of a ray up +z.
#include "portvis_local.h"

#include <debug/mvu_fatal.h>
#include <mathExt/mvu_intersect.h>
#include <mesh/mvu_mesh.h>

#include <initializer_list>
#include <math.h>
#include <stdio.h>

namespace
{
// Turns a sector mesh into triangles and shared edges seen from above, then tells whether a point
// is inside by counting the surfaces over it. build() stores a height plane and three edge
// references per triangle, and a line equation per edge. containsPoint() tests those lines, first
// shifting x or y off any edge so that two neighbours don't both miss the point. classify_sphere()
// adds a touch test on the same triangles.
constexpr float EDGE_EPS = 0.0001f;
constexpr uint32_t SIDE_FLAG = 0x80000000u;
// Moving off shared edges ends here however the edges lie; the count then uses the last position.
constexpr int MAX_EDGE_MOVES = 64;

int find_edge(const Tab<SectorShapeEdge> &edges, int lo, int hi)
{
  for (int i = 0; i < edges.size(); i++)
    if (edges[i].vLow == lo && edges[i].vHigh == hi)
      return i;
  return -1;
}

// The capped mesh as the mesh stream form (version 2, positions and faces only).
void save_bug_mesh(const Mesh &m, const char *path)
{
  FILE *f = fopen(path, "wb");
  if (!f)
    return;
  auto put = [f](int32_t v) { fwrite(&v, 4, 1, f); };
  put(2);
  put(m.vert.size());
  fwrite(m.vert.begin(), sizeof(Point3), size_t(m.vert.size()), f);
  put(m.face.size());
  fwrite(m.face.begin(), sizeof(MeshFace), size_t(m.face.size()), f);
  for (int k = 0; k < 10; k++)
    put(0);
  fclose(f);
}

[[noreturn]] void shared_edge_error(const Mesh &m, int sector, const SectorShapeEdge &e)
{
  char path[64];
  snprintf(path, sizeof(path), "bug_sector_%d.mvu", sector);
  save_bug_mesh(m, path);
  set_fatal_location("engine2/lib3d/portvis", 465);
  fatal_error("bug in sector #%d: edge between faces %d and %d is shared by more than two faces!\n"
              "capped sector mesh is saved to %s",
    sector, e.face0 + 1, e.face1 + 1, path);
}

// 0 passes, 1 outside, 2 on the edge.
int edge_test(const SectorShapeEdge &e, uint32_t ref, float x, float y)
{
  // s is the signed distance in xy, positive to the right of the run from vLow to vHigh. For an
  // edge from (0,0) to (0,1), a is 1 and b and c are 0, so x = 1 gives s = 1 and passes unless the
  // flag mirrors the test.
  const float s = x * e.a + y * e.b + e.c;
  if (!(ref & SIDE_FLAG))
    return s < -EDGE_EPS ? 1 : s <= EDGE_EPS ? 2 : 0;
  return s > EDGE_EPS ? 1 : s >= -EDGE_EPS ? 2 : 0;
}

bool in_box_xy(const BBox3 &b, float x, float y)
{
  return x >= b.lim[0].x && x <= b.lim[1].x && y >= b.lim[0].y && y <= b.lim[1].y;
}

// A step that always changes v: 0.0001 where that is representable, else the next float up.
float nudge(float v)
{
  // From 2048 up, neighbouring floats are over 0.0002 apart, so adding 0.0001 rounds back to v and
  // nextafterf has to make the step.
  const float moved = v + EDGE_EPS;
  return moved != v ? moved : nextafterf(v, INFINITY);
}
} // namespace

SectorShape::SectorShape() : edges(main_allocator), tris(main_allocator) {}

void SectorShape::build(const Mesh &m, int sector)
{
  sectorIndex = sector;
  dyn_array_insert(&tris, 0, m.face.size(), sizeof(SectorShapeTri), nullptr, 1);
  tris.clear();
  dyn_array_insert(&edges, 0, m.face.size() * 3, sizeof(SectorShapeEdge), nullptr, 1);
  edges.clear();
  for (int i = 0; i < m.face.size(); i++)
  {
    const MeshFace &f = m.face[i];
    SectorShapeTri t;
    t.p0 = m.vert[int(f.v[0])];
    t.p1 = m.vert[int(f.v[1])];
    t.p2 = m.vert[int(f.v[2])];
    Point3 n = (t.p2 - t.p0) % (t.p1 - t.p0);
    const float len = n.length();
    n = len != 0 ? n * (1.f / len) : Point3();
    // A face with no area seen from above can't be crossed by a vertical ray. It is skipped before
    // its edges are recorded, so it doesn't count towards the limit of two faces per edge.
    if (n.z == 0)
      continue;
    t.face = i;
    t.n = n;
    t.d = -(n * t.p0);
    // The plane solved for z: height = zA * x + zB * y + zC. A level face at z = 3 gives 0, 0 and
    // 3.
    t.zA = -n.x / n.z;
    t.zB = -n.y / n.z;
    t.zC = (n * t.p0) / n.z;
    t.box += t.p0;
    t.box += t.p1;
    t.box += t.p2;
    for (int k = 0; k < 3; k++)
    {
      const int a = int(f.v[k]), b = int(f.v[(k + 1) % 3]);
      const int lo = a < b ? a : b, hi = a < b ? b : a;
      int e = find_edge(edges, lo, hi);
      if (e < 0)
        e = edges.append({lo, hi, i, -1, 0, 0, 0});
      else if (edges[e].face0 != i)
      {
        if (edges[e].face1 >= 0)
          shared_edge_error(m, sector, edges[e]);
        edges[e].face1 = i;
      }
      // The flag marks a face that runs the edge from high to low, which lets both neighbours
      // share one line equation.
      t.edgeRef[k] = uint32_t(e) | (edges[e].vLow != a ? SIDE_FLAG : 0);
    }
    t.down = n.z < 0;
    // Facing down reverses the winding seen from above, so all three sides flip to keep the
    // interior on the passing side.
    if (t.down)
      for (uint32_t &r : t.edgeRef)
        r ^= SIDE_FLAG;
    tris.append(t);
  }
  for (SectorShapeEdge &e : edges)
  {
    const Point3 &lo = m.vert[e.vLow], &hi = m.vert[e.vHigh];
    const float dx = hi.x - lo.x, dy = hi.y - lo.y, len = sqrtf(dx * dx + dy * dy);
    if (len == 0)
      continue;
    e.a = dy / len;
    e.b = -dx / len;
    e.c = -(e.a * lo.x + e.b * lo.y);
  }
  // Kept for the level's life: on the data allocator, exactly as large as needed.
  for (DynArray *list : {static_cast<DynArray *>(&edges), static_cast<DynArray *>(&tris)})
  {
    const int size = list == &edges ? int(sizeof(SectorShapeEdge)) : int(sizeof(SectorShapeTri));
    DynArray moved;
    dyn_array_init(&moved, data_allocator);
    if (list->count)
      dyn_array_insert(&moved, 0, list->count, size, list->data, 1);
    dyn_array_free(list);
    *list = moved;
  }
}

bool SectorShape::containsPoint(const Point3 &p) const
{
  float x = p.x, y = p.y;
  for (int moves = 0; moves < MAX_EDGE_MOVES; moves++)
  {
    const SectorShapeEdge *onEdge = nullptr;
    for (const SectorShapeTri &t : tris)
    {
      if (!in_box_xy(t.box, x, y))
        continue;
      for (uint32_t ref : t.edgeRef)
      {
        const SectorShapeEdge &e = edges[int(ref & ~SIDE_FLAG)];
        const int r = edge_test(e, ref, x, y);
        if (r == 2)
          onEdge = &e;
        if (r)
          break;
      }
      if (onEdge)
        break;
    }
    if (!onEdge)
      break;
    // Moves along the axis that changes the distance faster. On an edge along y at x = 0, the
    // first step gives s = 0.0001, still on the edge, and the second gets clear.
    if (fabsf(onEdge->a) > fabsf(onEdge->b))
      x = nudge(x);
    else
      y = nudge(y);
  }
  int count = 0;
  for (const SectorShapeTri &t : tris)
  {
    if (!in_box_xy(t.box, x, y))
      continue;
    bool covers = true;
    for (uint32_t ref : t.edgeRef)
      if (edge_test(edges[int(ref & ~SIDE_FLAG)], ref, x, y))
      {
        covers = false;
        break;
      }
    // Surfaces at or above the point add 1 if they face up and -1 if they face down. Below a
    // closed box that is 1 - 1 = 0, within it 1, above it 0.
    if (covers && t.zA * x + t.zB * y + t.zC >= p.z)
      count += t.down ? -1 : 1;
  }
  return count == 1;
}

// Returns 0 for no contact, 2 when the centre is inside and no stored triangle is touched, 3 when
// one is touched. A negative radius skips the touch test.
int classify_sphere(const PortalSector &sector, const Point3 &c, float r, const BBox3 &queryBox)
{
  if (queryBox.isEmpty() || queryBox.lim[0].y > queryBox.lim[1].y || queryBox.lim[0].z > queryBox.lim[1].z ||
      !boxes_overlap(queryBox, sector.box))
    return 0;
  BBox3 cube;
  cube.lim[0] = c - Point3(r, r, r);
  cube.lim[1] = c + Point3(r, r, r);
  const BSphere3 sphere{c, r, r * r};
  for (const SectorShapeTri &t : sector.shape->tris)
    if (r >= 0 && boxes_overlap(cube, t.box) && test_triangle_sphere(t.p0, t.p1, t.p2, sphere))
      return 3;
  return sector.shape->containsPoint(c) ? 2 : 0;
}
