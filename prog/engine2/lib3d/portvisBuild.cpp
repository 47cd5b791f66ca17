// Portal visibility's data: sectors and portals from the portal mesh, the registry of instances and
// portals, and the object lists of the sectors.
#include "portvis_local.h"

#include <debug/mvu_fatal.h>
#include <mesh/mvu_mesh.h>
#include <util/mvu_sort.h>

#include <initializer_list>
#include <math.h>
#include <stdio.h>
#include <stdint.h>
#include <string>
#include <unordered_map>
#include <vector>

// One registry is shared by all instances and is built on first use, so portal ids and the visible
// lists span all portal meshes.
PortalRegistry &portal_registry()
{
  static PortalRegistry registry;
  return registry;
}

namespace
{
// Largest vertex count whose indices fit the 16-bit cap triangles.
constexpr int MAX_PORTAL_VERTICES = 65536;

[[noreturn]] void portal_vis_error(const char *message)
{
  set_fatal_location("engine2/lib3d/portvis", 1317);
  fatal_error("PortalVisibility error: %s", message);
}

// An undirected mesh edge, with vLow never above vHigh. face0 runs it from low to high and face1
// from high to low; -1 means no face in that direction.
struct EdgeRecord
{
  int vLow, vHigh, face0, face1;
};

// sectorA and sectorB are sector labels, with -1 in sectorB for the outside; portal stays -1 until
// build takes an id for the contour.
struct Contour
{
  std::vector<int> vertices;
  int sectorA, sectorB;
  int portal = -1;
};

// by_label gets no context argument, so the labels reach it through this pointer. It has to be set
// right before the sort and is valid only while that label array lives.
const int *sort_labels = nullptr;
int by_label(const void *a, const void *b)
{
  return sort_labels[*static_cast<const int *>(a)] - sort_labels[*static_cast<const int *>(b)];
}

// Faces that share a vertex and the seed's material get its label.
std::vector<int> split_sectors(const Mesh &m, int &sectorCount)
{
  const int faceCount = m.face.size();
  std::vector<std::vector<int>> facesOfVertex;
  m.buildVertexFaceLists(facesOfVertex, 0, -1);
  std::vector<int> label(size_t(faceCount), -1), stack;
  sectorCount = 0;
  for (int seed = 0; seed < faceCount; seed++)
  {
    if (label[seed] >= 0)
      continue;
    const int k = sectorCount++;
    const uint16_t mat = m.face[seed].mat;
    label[seed] = k;
    stack.push_back(seed);
    while (!stack.empty())
    {
      const int f = stack.back();
      stack.pop_back();
      for (uint32_t v : m.face[f].v)
        for (int g : facesOfVertex[v])
          if (label[g] < 0 && m.face[g].mat == mat)
          {
            // Labelling a face when it is pushed, not when it is popped, keeps it from entering
            // the stack twice.
            label[g] = k;
            stack.push_back(g);
          }
    }
  }
  return label;
}

int side_of(const std::vector<int> &label, int face) { return face < 0 ? -1 : label[face]; }

std::vector<EdgeRecord> edge_table(const std::vector<MeshFace> &faces)
{
  std::vector<EdgeRecord> edges;
  std::unordered_map<uint64_t, int> index;
  for (int i = 0; i < int(faces.size()); i++)
    for (int k = 0; k < 3; k++)
    {
      const int a = int(faces[i].v[k]), b = int(faces[i].v[(k + 1) % 3]);
      const int lo = a < b ? a : b, hi = a < b ? b : a;
      // Both directions of an edge give the same key: 7 to 3 and 3 to 7 both have 3 in the upper
      // half and 7 in the lower. The map only finds the record; the vector keeps the order of
      // first appearance.
      auto [it, added] = index.try_emplace(uint64_t(uint32_t(lo)) << 32 | uint32_t(hi), int(edges.size()));
      if (added)
        edges.push_back({lo, hi, -1, -1});
      // Taken after the push_back, which may move the records.
      EdgeRecord &e = edges[size_t(it->second)];
      (a == e.vLow ? e.face0 : e.face1) = i;
    }
  return edges;
}

bool touches(const EdgeRecord &e, int v) { return e.vLow == v || e.vHigh == v; }

// Closed loops of seam edges, each between exactly two sides, in the direction sector A runs them.
std::vector<Contour> walk_contours(std::vector<EdgeRecord> &seam, const std::vector<int> &label)
{
  std::vector<Contour> contours;
  auto sides = [&](const EdgeRecord &e) { return std::pair(side_of(label, e.face0), side_of(label, e.face1)); };
  // With both faces at -1 the sides compare equal, so the outer loop passes over the edge. Its
  // vertices stay, which is why the searches have to skip prev.
  auto useUp = [](EdgeRecord &e) { e.face0 = e.face1 = -1; };
  for (int c0 = 0; c0 < int(seam.size()); c0++)
  {
    auto [sa, sb] = sides(seam[size_t(c0)]);
    if (sa == sb)
      continue;
    Contour c;
    int start = seam[size_t(c0)].vLow, cur = seam[size_t(c0)].vHigh;
    // The sides differ, so at most one is the outside. Swapping it into B makes A a real sector,
    // and the walk turns round with it to keep A's direction.
    if (sa < 0)
    {
      std::swap(sa, sb);
      std::swap(start, cur);
    }
    c.sectorA = sa;
    c.sectorB = sb;
    c.vertices.push_back(start);
    useUp(seam[size_t(c0)]);
    int prev = c0;
    for (;;)
    {
      int k = -1;
      // Edges before c0 have been used up already, so the search can start behind it.
      for (int e = c0 + 1; e < int(seam.size()) && k < 0; e++)
        if (e != prev && touches(seam[size_t(e)], cur))
          k = e;
      if (k < 0)
        portal_vis_error("invalid portal: can't close contour");
      const auto [ka, kb] = sides(seam[size_t(k)]);
      // An edge is stored low to high, so along one loop the same two sectors may appear in either
      // order.
      if (!((ka == sa && kb == sb) || (ka == sb && kb == sa)))
      {
        std::string text = "invalid portal: portal joins more than 2 sectors\ncontour: ";
        for (int v : c.vertices)
          text += std::to_string(v + 1) + "-";
        text += std::to_string(cur + 1);
        portal_vis_error(text.c_str());
      }
      for (int e = k + 1; e < int(seam.size()); e++)
        if (e != prev && touches(seam[size_t(e)], cur))
        {
          char text[128];
          snprintf(text, sizeof(text), "invalid portal edge, connecting <%d> & <%d> faces: branching contour",
            seam[size_t(e)].face0, seam[size_t(e)].face1);
          portal_vis_error(text);
        }
      c.vertices.push_back(cur);
      useUp(seam[size_t(k)]);
      cur = seam[size_t(k)].vLow == cur ? seam[size_t(k)].vHigh : seam[size_t(k)].vLow;
      prev = k;
      if (cur == start)
        break;
    }
    contours.push_back(std::move(c));
  }
  return contours;
}

void size_list(Tab<Point3> &list, int n)
{
  list.clear();
  if (n)
    list.insert(0, nullptr, n);
}

// Takes the normal at the corner whose directions are furthest from parallel. Dividing the cross
// product by both lengths leaves the sine of the angle: 1 at a right angle, near 0 on a straight
// run. Repeated or collinear points add nothing, and a contour without any real corner gives
// Point3().
Point3 contour_normal(const Tab<Point3> &p)
{
  const int n = p.size();
  Point3 best;
  float bestLen = 0;
  for (int i = 0; i < n; i++)
  {
    const Point3 a = p[(i + 1) % n] - p[i], b = p[(i + 2) % n] - p[i];
    Point3 v = a % b;
    const float ab = a.length() * b.length();
    if (ab != 0)
      v = v * (1.f / ab);
    const float len = v.length();
    if (len > bestLen)
    {
      bestLen = len;
      best = v;
    }
  }
  return bestLen > 0 ? best * (1.f / bestLen) : Point3();
}

// Reuses the last freed id before the table grows. Either way the slot holds null, and the caller
// has to store the portal there.
int take_portal_id(PortalRegistry &reg)
{
  if (reg.freePortalIds.size())
  {
    const int id = reg.freePortalIds[reg.freePortalIds.size() - 1];
    reg.freePortalIds.erase(reg.freePortalIds.size() - 1);
    return id;
  }
  return reg.portalTable.append(nullptr);
}

BBox3 box_of(const Tab<Point3> &points)
{
  BBox3 box;
  for (const Point3 &p : points)
    box += p;
  return box;
}
} // namespace

PortalSector::PortalSector() : portals(data_allocator), objects(data_allocator) {}
PortalSector::~PortalSector() { delete shape; }

Portal::Portal()
  : contour(data_allocator), work(data_allocator), nearClipped(data_allocator), screen(data_allocator),
    clipWindow(data_allocator)
{
}

PortalVisibility::PortalVisibility()
  : sectors(data_allocator), portalIds(data_allocator), vertices(data_allocator), capTris(data_allocator)
{
}

// Faces are sorted by sector, the edges between different sides are joined into contours, each
// contour becomes a portal, and each sector gets a shape closed by caps over its portals. Errors
// can leave through a throwing handler, so sectors and portals are stored where the destructor
// finds them.
void PortalVisibility::build(const Mesh &m)
{
  const int faceCount = m.face.size();
  if (faceCount == 0)
    return;
  if (m.vert.size() > MAX_PORTAL_VERTICES)
  {
    char text[96];
    snprintf(text, sizeof(text), "invalid portal mesh: %d vertices, at most %d", m.vert.size(), MAX_PORTAL_VERTICES);
    portal_vis_error(text);
  }
  PortalRegistry &reg = portal_registry();

  int sectorCount = 0;
  std::vector<int> label = split_sectors(m, sectorCount);
  std::vector<int> perm(static_cast<size_t>(faceCount));
  for (int i = 0; i < faceCount; i++)
    perm[size_t(i)] = i;
  sort_labels = label.data();
  sort_elements(perm.data(), faceCount, sizeof(int), by_label);
  std::vector<MeshFace> faces(static_cast<size_t>(faceCount));
  std::vector<int> sortedLabel(static_cast<size_t>(faceCount));
  for (int i = 0; i < faceCount; i++)
  {
    faces[size_t(i)] = m.face[perm[size_t(i)]];
    sortedLabel[size_t(i)] = label[size_t(perm[size_t(i)])];
  }
  label.swap(sortedLabel);
  for (int s = 0; s < sectorCount; s++)
  {
    PortalSector *sector = new PortalSector;
    sector->owner = this;
    sectors.append(sector);
  }

  std::vector<EdgeRecord> seam;
  // Edges inside one sector drop out; edges with a face on one side only stay, as -1 differs from
  // every label.
  for (const EdgeRecord &e : edge_table(faces))
    if (side_of(label, e.face0) != side_of(label, e.face1))
      seam.push_back(e);
  // All contours are checked before the first portal id is taken.
  std::vector<Contour> contours = walk_contours(seam, label);

  std::vector<std::vector<int>> sectorContours(static_cast<size_t>(sectorCount));
  for (int j = 0; j < int(contours.size()); j++)
  {
    Contour &c = contours[size_t(j)];
    const int id = take_portal_id(reg);
    Portal *p = new Portal;
    reg.portalTable[id] = p;
    c.portal = id;
    portalIds.append(id);
    for (int v : c.vertices)
      p->contour.append(m.vert[v]);
    p->camBox = box_of(p->contour);
    size_list(p->work, p->contour.size());
    p->normal = contour_normal(p->contour);
    // Three percent of the box diagonal: a contour with a diagonal of 10 may leave the plane
    // through its first point by 0.3.
    const float tol = 0.03f * (p->camBox.lim[1] - p->camBox.lim[0]).length();
    for (const Point3 &q : p->contour)
      if (fabsf((q - p->contour[0]) * p->normal) > tol)
      {
        p->nonPlanar = 1;
        break;
      }
    for (int side : {c.sectorA, c.sectorB})
      if (side >= 0)
      {
        sectors[side]->portals.append(id);
        sectorContours[size_t(side)].push_back(j);
      }
    p->sectorA = c.sectorA >= 0 ? sectors[c.sectorA] : nullptr;
    p->sectorB = c.sectorB >= 0 ? sectors[c.sectorB] : nullptr;
    if (c.sectorA < 0 || c.sectorB < 0)
      reg.outsidePortals.append(id);
  }

  if (m.vert.size())
    vertices.insert(0, m.vert.begin(), m.vert.size());

  for (int first = 0, s = 0; first < faceCount; s++)
  {
    int end = first;
    // Labels run from 0 without gaps and the faces are sorted, so each sector is one unbroken run
    // [first, end).
    while (end < faceCount && label[size_t(end)] == s)
      end++;
    PortalSector &sector = *sectors[s];
    Mesh capped;
    capped.vert.insert(0, m.vert.begin(), m.vert.size());
    capped.face.insert(0, faces.data() + first, end - first);
    for (const MeshFace &f : capped.face)
      for (uint32_t v : f.v)
        sector.box += m.vert[int(v)];
    sector.box.lim[0] = sector.box.lim[0] - Point3(0.001f, 0.001f, 0.001f);
    sector.box.lim[1] = sector.box.lim[1] + Point3(0.001f, 0.001f, 0.001f);
    for (int j : sectorContours[size_t(s)])
    {
      const Contour &c = contours[size_t(j)];
      const std::vector<int> &v = c.vertices;
      const int n = int(v.size());
      // A contour of n vertices gets a fan of n - 2 triangles; for n = 4 sector A gets (3, 1, 0)
      // and (3, 2, 1). The contour runs as A's faces do, so A's cap turns against it and B's
      // follows it, which closes both shapes with matching winding.
      for (int k = 1; k + 1 < n; k++)
      {
        MeshFace f = {};
        const uint32_t last = uint32_t(v[size_t(n - 1)]), a = uint32_t(v[size_t(k)]), b = uint32_t(v[size_t(k - 1)]);
        f.v[0] = last;
        f.v[1] = s == c.sectorA ? a : b;
        f.v[2] = s == c.sectorA ? b : a;
        capped.face.append(f);
      }
    }
    // The range covers the sector's own faces as well as the caps. Indices fit 16 bits because of
    // the vertex limit checked at the start: the largest is 65535.
    sector.firstCapTri = capTris.size();
    sector.capTriCount = capped.face.size();
    for (const MeshFace &f : capped.face)
      capTris.append({{uint16_t(f.v[0]), uint16_t(f.v[1]), uint16_t(f.v[2])}});
    sector.shape = new SectorShape;
    sector.shape->build(capped, s);
    first = end;
  }

  for (Portal *p : reg.portalTable)
    if (p)
      p->worldBox = box_of(p->contour);
}

PortalVisibility::~PortalVisibility()
{
  PortalRegistry &reg = portal_registry();
  for (int s = sectors.size() - 1; s >= 0; s--)
  {
    PortalSector *sector = sectors[s];
    // The registry holds plain pointers, so both lists must let go of the sector before it is
    // deleted.
    for (Tab<PortalSector *> *list : {&reg.visibleSectors, &reg.prevVisibleSectors})
    {
      const int i = find_last(*list, sector);
      if (i >= 0)
        list->erase(i);
    }
    delete sector;
  }
  for (int id : portalIds)
  {
    if (id < 0 || id >= reg.portalTable.size() || !reg.portalTable[id])
      continue;
    delete reg.portalTable[id];
    reg.portalTable[id] = nullptr;
    // The id may be handed out again from now on, so a kept id can later name another portal.
    reg.freePortalIds.append(id);
    const int i = find_last(reg.outsidePortals, int32_t(id));
    if (i >= 0)
      reg.outsidePortals.erase(i);
  }
}

void PortalVisibility::destroy()
{
  // The destructor does not touch the instance list, so deleting directly would leave a dangling
  // entry there.
  erase_first(portal_registry().instances, this);
  delete this;
}

int PortalVisibility::findSector(float x, float y, float z)
{
  const Point3 p(x, y, z);
  for (int s = 0; s < sectors.size(); s++)
  {
    const BBox3 &b = sectors[s]->box;
    bool inBox = true;
    for (int k = 0; k < 3; k++)
      inBox = inBox && p[k] >= b.lim[0][k] && p[k] <= b.lim[1][k];
    // The box is the cheap first test. Boxes of neighbouring sectors can overlap, so the shape
    // decides, and the lowest index wins.
    if (inBox && sectors[s]->shape->containsPoint(p))
      return s;
  }
  return -1;
}

void PortalVisibility::addObject(PortalVisObject *object, int sector)
{
  if (sector < 0 || sector >= sectors.size())
    return;
  object->visibleCount = sectors[sector]->visible ? 1 : 0;
  sectors[sector]->objects.append(object);
}

void PortalVisibility::removeObject(PortalVisObject *object)
{
  for (PortalSector *s : sectors)
    erase_first(s->objects, object);
}

void PortalVisibility::getObjectSectors(PortalVisObject *object, Tab<int32_t> &out, bool &outside)
{
  dyn_array_free(&out);
  for (int s = 0; s < sectors.size(); s++)
    if (find_first(sectors[s]->objects, object) >= 0)
      out.append(s);
  outside = find_first(portal_registry().outsideObjects, object) >= 0;
}

PortalVisibility *create_portal_visibility(const Mesh &mesh)
{
  PortalVisibility *pv = new PortalVisibility;
  // A fatal error that returns (a throwing handler) takes the half-built instance and its portals away.
  struct Guard
  {
    PortalVisibility *pv;
    ~Guard()
    {
      if (pv)
        pv->destroy();
    }
  } guard{pv};
  // Registered before build, so the guard's destroy() finds an entry to remove if build is left by
  // an exception.
  portal_registry().instances.append(pv);
  pv->build(mesh);
  guard.pv = nullptr;
  return pv;
}

PortalVisibility *get_portal_visibility()
{
  const PortalRegistry &reg = portal_registry();
  return reg.instances.size() ? reg.instances[0] : nullptr;
}
int portal_visibility_count() { return portal_registry().instances.size(); }
PortalVisibility *get_portal_visibility(int index)
{
  const PortalRegistry &reg = portal_registry();
  return index >= 0 && index < reg.instances.size() ? reg.instances[index] : nullptr;
}
Portal *get_portal(int id)
{
  const PortalRegistry &reg = portal_registry();
  return id >= 0 && id < reg.portalTable.size() ? reg.portalTable[id] : nullptr;
}
const Tab<int32_t> &get_outside_portal_ids() { return portal_registry().outsidePortals; }
const Tab<PortalSector *> &get_visible_sectors() { return portal_registry().visibleSectors; }
int get_portal_outside_state() { return portal_registry().outsideState; }
