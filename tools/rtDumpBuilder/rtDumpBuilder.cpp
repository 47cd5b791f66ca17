/*
 * Turns a triangle soup into a ray-tracing image held in one byte buffer, then wraps that image in
 * a stream and a section payload. One ImageBuilder runs fixed stages that pass results on through
 * its fields: face records and bounds, the cell size, sorted (cell, face) pairs, and last the
 * blocks, octree nodes and sphere trees. Nodes are emitted children first, so a parent can store
 * offsets that are already known. Leaves hold reference indices at first, and these become image
 * offsets once the number of references, and with it the layout, is final.
 */
#include "rtDumpBuilder.h"

#include <byteWriter.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <tuple>

using namespace rtdump;

namespace
{
// Spheres are grown a little so that rounding never rejects a point on the face.
constexpr float SPHERE_GROWTH = 1.0001f;

struct Sphere
{
  Point3 c;
  // Squared radius; take the root before adding it to a distance, as buildTree does.
  float r2 = 0;
};

// The factor is applied twice because r2 is a square; the small addend gives even a zero radius
// some extent.
Sphere grown(const Point3 &c, float r2) { return {c, r2 * SPHERE_GROWTH * SPHERE_GROWTH + 1e-10f}; }

// The smallest sphere around a triangle: the longest edge's midpoint for an obtuse one, else the
// circumcentre; either lies in the face plane.
Sphere triangle_sphere(const Point3 &a, const Point3 &b, const Point3 &c)
{
  const Point3 ab = b - a, ac = c - a, n = ab % ac;
  const float nn = n * n;
  const Point3 ends[3][2] = {{a, b}, {b, c}, {c, a}};
  const Point3 others[3] = {c, a, b};
  // If the third corner lies within the sphere that has an edge as its diameter, that sphere
  // covers the triangle. For (0,0,0), (4,0,0), (0,3,0) the second edge passes: its midpoint
  // (2,1.5,0) is at squared distance 6.25 from both its ends and the first corner.
  for (int i = 0; i < 3; i++)
  {
    const Point3 mid = (ends[i][0] + ends[i][1]) * 0.5f;
    const Point3 half = ends[i][1] - mid;
    if ((others[i] - mid) * (others[i] - mid) <= half * half)
      return grown(mid, half * half);
  }
  // Reached for acute triangles. It divides by the squared normal length, so the caller must have
  // ruled out faces without area.
  const Point3 centre = a + ((n % ab) * (ac * ac) + (ac % n) * (ab * ab)) * (0.5f / nn);
  // The largest of the three corner distances is used, so rounding in the centre cannot leave a
  // corner outside.
  float r2 = 0;
  for (const Point3 &p : {a, b, c})
    r2 = std::max(r2, (p - centre) * (p - centre));
  return grown(centre, r2);
}

// Around a set of points: the centre of their box, the farthest point's distance.
Sphere points_sphere(const std::vector<Point3> &pts)
{
  // The result encloses the points but is not the smallest such sphere. Callers pass at least one
  // point.
  BBox3 box;
  for (const Point3 &p : pts)
    box += p;
  const Point3 c = box.center();
  float r2 = 0;
  for (const Point3 &p : pts)
    r2 = std::max(r2, (p - c) * (p - c));
  return grown(c, r2);
}

// Separating-axis test of a triangle against an axis-aligned box given by centre and half size.
bool triangle_overlaps_box(const Point3 tri[3], const Point3 &centre, const Point3 &half)
{
  // Working relative to the box centre makes the box's projection on an axis the symmetric
  // interval -r to r. The comparisons below are strict, so a triangle that only touches the box
  // counts as overlapping.
  const Point3 v[3] = {tri[0] - centre, tri[1] - centre, tri[2] - centre};
  for (int a = 0; a < 3; a++)
  {
    const float lo = std::min({v[0][a], v[1][a], v[2][a]}), hi = std::max({v[0][a], v[1][a], v[2][a]});
    if (lo > half[a] || hi < -half[a])
      return false;
  }
  const Point3 e[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
  const Point3 n = e[0] % e[1];
  const float d = n * v[0];
  // Half the box's extent along the unnormalized normal; d has the same scale, so no division is
  // needed.
  const float rn = half.x * std::fabs(n.x) + half.y * std::fabs(n.y) + half.z * std::fabs(n.z);
  if (std::fabs(d) > rn)
    return false;
  for (const Point3 &edge : e)
    for (int a = 0; a < 3; a++)
    {
      Point3 unit;
      unit[a] = 1;
      // An edge parallel to the unit axis gives a zero vector. All projections and r are then 0,
      // the test finds no separation, and the other axes decide.
      const Point3 axis = unit % edge;
      const float p0 = axis * v[0], p1 = axis * v[1], p2 = axis * v[2];
      const float r = half.x * std::fabs(axis.x) + half.y * std::fabs(axis.y) + half.z * std::fabs(axis.z);
      if (std::min({p0, p1, p2}) > r || std::max({p0, p1, p2}) < -r)
        return false;
    }
  return true;
}

// Rounds down, not toward zero: at size 1, -0.5 belongs to cell -1, whereas a plain cast would put
// it in cell 0 together with 0.5.
int cell_index(float p, float size) { return int(std::floor(double(p / size))); }

// One reference of a face from a cell; a face spanning several cells has one entry in each that it
// overlaps.
struct CellFace
{
  int c[3];
  int face;
};

// Good for one build() call, since the stages append to the fields. It keeps references to the
// soup and the parameters, which must outlive it.
class ImageBuilder
{
public:
  ImageBuilder(const RtSoup &soup, const RtBuildParams &params) : soup(soup), params(params) {}

  // The order matters: corner() relies on checked indices, the cell size needs the bounds, and
  // write() needs the final cell range and levels.
  std::vector<uint8_t> build()
  {
    checkSoup();
    makeFaceRecords();
    chooseCells();
    listCellFaces();
    return write();
  }

private:
  const RtSoup &soup;
  const RtBuildParams &params;
  std::vector<Sphere> faceSpheres;
  std::vector<Point3> normals;
  std::vector<bool> solid; // has area
  BBox3 box;
  float cellSize = 1;
  int levels = 1;
  // Starts as an inverted range, so min and max work from the first cell on. A soup with no listed
  // face writes this inverted range into the header.
  IPoint3 lo{2147483647, 2147483647, 2147483647}, hi{-2147483647 - 1, -2147483647 - 1, -2147483647 - 1};
  std::vector<CellFace> cellFaces; // sorted by cell

  // Grid part: offsets from the grid header's start.
  std::vector<uint8_t> nodes;
  // Distance from the grid header to the first node. write() must set it before anything calls
  // emit().
  int32_t nodeBase = 0;
  std::vector<uint32_t> refs;
  std::vector<size_t> leaves; // positions in nodes of leaf first-reference fields (reference indices)

  void checkSoup()
  {
    for (const RtSoupFace &f : soup.faces)
    {
      for (int32_t v : f.v)
        if (v < 0 || size_t(v) >= soup.verts.size())
          throw std::invalid_argument("RTdump builder: face vertex index outside the soup");
      if (f.flags > 15)
        throw std::invalid_argument("RTdump builder: face flags above bit 3");
    }
    // A reference packs the face index below its flags, so an index must fit in REF_FACE_MASK.
    if (soup.faces.size() > REF_FACE_MASK + 1)
      throw std::invalid_argument("RTdump builder: more faces than references can address");
  }

  const Point3 &corner(int face, int k) const { return soup.verts[soup.faces[face].v[k]]; }

  void makeFaceRecords()
  {
    for (size_t i = 0; i < soup.faces.size(); i++)
    {
      const Point3 &a = corner(int(i), 0), &b = corner(int(i), 1), &c = corner(int(i), 2);
      const Point3 n = (b - a) % (c - a);
      const float len = n.length();
      const float scale = std::max({(b - a).length(), (c - a).length(), (c - b).length()});
      // len is twice the area, compared with the square of the longest edge, so the test does not
      // depend on the soup's scale.
      const bool hasArea = len > 1e-7f * scale * scale && len > 0;
      solid.push_back(hasArea);
      normals.push_back(hasArea ? n * (1 / len) : Point3());
      // A face without area still gets an entry, which keeps these arrays indexed by face number.
      // It does not widen the box.
      faceSpheres.push_back(hasArea ? triangle_sphere(a, b, c) : Sphere{a, 0});
      if (hasArea)
        for (const Point3 &p : {a, b, c})
          box += p;
    }
  }

  // Cubic cells of edge h: a surface of area A covers about 1.5 A / h^2 cells, and F faces of
  // perimeter P make about F + P / h + A / h^2 references; make their ratio facesPerCell.
  void chooseCells()
  {
    if (box.isEmpty())
      return;
    if (params.cellSize > 0)
    {
      cellSize = params.cellSize;
      return;
    }
    int faces = 0;
    double area = 0, perimeter = 0;
    for (size_t i = 0; i < solid.size(); i++)
      if (solid[i])
      {
        const Point3 &a = corner(int(i), 0), &b = corner(int(i), 1), &c = corner(int(i), 2);
        faces++;
        area += ((b - a) % (c - a)).length() * 0.5;
        perimeter += (b - a).length() + (c - b).length() + (a - c).length();
      }
    const Point3 ext = box.lim[1] - box.lim[0];
    const double maxExt = std::max({ext.x, ext.y, ext.z, 1e-3f});
    // Setting (F + P/h + A/h^2) / (1.5 A/h^2) = k gives F h^2 + P h - A (1.5 k - 1) = 0, and h is
    // its positive root. With k at least 1 the bracket stays positive, and so does the root. Two
    // triangles forming a 4 by 4 square have F = 2, A = 16, P = 27.3; with k = 2, h is about 1.09.
    const double k = std::max(1.0, double(params.facesPerCell));
    const double h = (-perimeter + std::sqrt(perimeter * perimeter + 4.0 * faces * area * (1.5 * k - 1))) / (2.0 * faces);
    // Keeps the longest side of the bounds between about 1 and 4096 cells.
    cellSize = float(std::clamp(h, maxExt / 4096, maxExt));
  }

  void listCellFaces()
  {
    // Faces on a cell border are listed on both sides: with cell size 1, a wall at x = 2 spans
    // 1.9999 to 2.0001 and so goes into cells 1 and 2. The index range and the overlap box use the
    // same pad, so they agree.
    const float pad = cellSize * 1e-4f;
    const Point3 half(cellSize * 0.5f + pad, cellSize * 0.5f + pad, cellSize * 0.5f + pad);
    for (size_t i = 0; i < soup.faces.size(); i++)
    {
      if (!solid[i])
        continue;
      const Point3 tri[3] = {corner(int(i), 0), corner(int(i), 1), corner(int(i), 2)};
      int c0[3], c1[3];
      for (int a = 0; a < 3; a++)
      {
        c0[a] = cell_index(std::min({tri[0][a], tri[1][a], tri[2][a]}) - pad, cellSize);
        c1[a] = cell_index(std::max({tri[0][a], tri[1][a], tri[2][a]}) + pad, cellSize);
      }
      for (int z = c0[2]; z <= c1[2]; z++)
        for (int y = c0[1]; y <= c1[1]; y++)
          for (int x = c0[0]; x <= c1[0]; x++)
          {
            const Point3 centre((x + 0.5f) * cellSize, (y + 0.5f) * cellSize, (z + 0.5f) * cellSize);
            // A face whose padded bounds stay in one cell needs no overlap test.
            if (c0[0] == c1[0] && c0[1] == c1[1] && c0[2] == c1[2] ? true : triangle_overlaps_box(tri, centre, half))
              cellFaces.push_back({{x, y, z}, int(i)});
          }
    }
    std::sort(cellFaces.begin(), cellFaces.end(), [](const CellFace &a, const CellFace &b) {
      return std::tie(a.c[2], a.c[1], a.c[0], a.face) < std::tie(b.c[2], b.c[1], b.c[0], b.face);
    });
    for (const CellFace &cf : cellFaces)
      for (int a = 0; a < 3; a++)
      {
        (&lo.x)[a] = std::min((&lo.x)[a], cf.c[a]);
        (&hi.x)[a] = std::max((&hi.x)[a], cf.c[a]);
      }
    // Computed in 64 bits because the difference of two int cell indices can overflow.
    int64_t extent = 1;
    if (!cellFaces.empty())
      for (int a = 0; a < 3; a++)
        extent = std::max(extent, int64_t((&hi.x)[a]) - (&lo.x)[a] + 1);
    // Finds the smallest power of two covering the extent: cells -1 to 3 give extent 5, hence 3
    // levels and a span of 8. The limit of 30 keeps 1 << levels within an int.
    while (levels < 30 && (int64_t(1) << levels) < extent)
      levels++;
  }

  int32_t emit(const void *bytes, size_t n)
  {
    // The offset counts from the grid header. As the header lies before the nodes, no node gets
    // offset 0, which leaves 0 free to mean "empty" in child slots.
    const int32_t at = nodeBase + int32_t(nodes.size());
    nodes.insert(nodes.end(), static_cast<const uint8_t *>(bytes), static_cast<const uint8_t *>(bytes) + n);
    return at;
  }

  struct Built
  {
    int32_t ofs;
    Sphere sphere;
  };

  Built emitSphereNode(const Sphere &s, int32_t left, int32_t right)
  {
    std::vector<uint8_t> rec;
    put_point3(rec, s.c);
    put_f32(rec, s.r2);
    put_i32(rec, left);
    put_i32(rec, right);
    return {emit(rec.data(), rec.size()), s};
  }

  // Leaves share the start of a sphere node, but have 0 where that has its left child, followed by
  // the range [first, end) in refs. The sphere covers the whole faces, including parts outside the
  // cell.
  Built buildLeaf(const int *faces, int n)
  {
    std::vector<Point3> pts;
    const int first = int(refs.size());
    for (int i = 0; i < n; i++)
    {
      for (int k = 0; k < 3; k++)
        pts.push_back(corner(faces[i], k));
      refs.push_back(uint32_t(faces[i]) | soup.faces[faces[i]].flags << REF_FLAGS_SHIFT);
    }
    std::vector<uint8_t> rec;
    const Sphere s = points_sphere(pts);
    put_point3(rec, s.c);
    put_f32(rec, s.r2);
    put_i32(rec, 0);
    put_i32(rec, first);
    put_i32(rec, int32_t(refs.size()));
    // Taken before emit() appends the record; 20 bytes of centre, squared radius and zero precede
    // the first index. write() patches this field and the one after it.
    leaves.push_back(nodes.size() + 20);
    return {emit(rec.data(), rec.size()), s};
  }

  // Median split along the widest axis of the face-sphere centres.
  Built buildTree(int *faces, int n)
  {
    // The lower bound of 1 makes a leafFaces of 0 or less end in single-face leaves rather than
    // endless recursion.
    if (n <= std::max(1, params.leafFaces))
      return buildLeaf(faces, n);
    BBox3 centres;
    for (int i = 0; i < n; i++)
      centres += faceSpheres[faces[i]].c;
    const Point3 ext = centres.lim[1] - centres.lim[0];
    const int axis = ext.x >= ext.y && ext.x >= ext.z ? 0 : ext.y >= ext.z ? 1 : 2;
    // Reorders the caller's array in place. The split is by count, so both halves are non-empty
    // even if all the centres coincide.
    std::nth_element(faces, faces + n / 2, faces + n,
      [&](int a, int b) { return faceSpheres[a].c[axis] < faceSpheres[b].c[axis]; });
    const Built left = buildTree(faces, n / 2), right = buildTree(faces + n / 2, n - n / 2);
    // The union of the children's spheres, or the one around every corner when that is smaller.
    const Sphere &a = left.sphere, &b = right.sphere;
    const float ra = std::sqrt(a.r2), rb = std::sqrt(b.r2), d = (b.c - a.c).length();
    Sphere s;
    if (d + rb <= ra)
      s = a;
    else if (d + ra <= rb)
      s = b;
    else
    {
      // Neither sphere contains the other here, so d is above 0 and the division is defined. Radii
      // 1 and 1 at distance 2 give r = 2, centred halfway.
      const float r = (d + ra + rb) * 0.5f;
      s = grown(a.c + (b.c - a.c) * ((r - ra) / d), r * r);
    }
    std::vector<Point3> pts;
    for (int i = 0; i < n; i++)
      for (int k = 0; k < 3; k++)
        pts.push_back(corner(faces[i], k));
    // This sphere covers the faces' corners but need not contain the children's spheres.
    const Sphere tight = points_sphere(pts);
    return emitSphereNode(tight.r2 < s.r2 ? tight : s, left.ofs, right.ofs);
  }

  // The cells [begin, end) of cellFaces lie in the region of the given span at base; returns the
  // grid offset of the region's node (a sphere-tree root for span 1), 0 when empty.
  int32_t buildRegion(size_t begin, size_t end, const int base[3], int span)
  {
    if (begin == end)
      return 0;
    if (span == 1)
    {
      std::vector<int> faces;
      for (size_t i = begin; i < end; i++)
        faces.push_back(cellFaces[i].face);
      return buildTree(faces.data(), int(faces.size())).ofs;
    }
    // The children are emitted while this array is filled, so the node itself follows them.
    int32_t child[8];
    childrenOf(begin, end, base, span, child);
    return emit(child, sizeof(child));
  }

  // Sorts the range into octants in place, then builds each one. Bit 0 of the octant number is the
  // upper x half, bit 1 y and bit 2 z: with base 0 and span 8, cell (5,1,6) goes to octant 5,
  // whose base is (4,0,4).
  void childrenOf(size_t begin, size_t end, const int base[3], int span, int32_t child[8])
  {
    const int h = span / 2;
    std::vector<std::vector<CellFace>> parts(8);
    for (size_t i = begin; i < end; i++)
    {
      const CellFace &cf = cellFaces[i];
      parts[octant(cf.c[0] - base[0] >= h, cf.c[1] - base[1] >= h, cf.c[2] - base[2] >= h)].push_back(cf);
    }
    size_t at = begin;
    size_t starts[9];
    for (int oct = 0; oct < 8; oct++)
    {
      starts[oct] = at;
      std::copy(parts[oct].begin(), parts[oct].end(), cellFaces.begin() + at);
      at += parts[oct].size();
    }
    starts[8] = at;
    // Recursion reorders entries only within its own octant's range, so the later starts stay
    // valid.
    for (int oct = 0; oct < 8; oct++)
    {
      const int b[3] = {base[0] + (oct & 1) * h, base[1] + (oct >> 1 & 1) * h, base[2] + (oct >> 2 & 1) * h};
      child[oct] = buildRegion(starts[oct], starts[oct + 1], b, h);
    }
  }

  std::vector<uint8_t> write()
  {
    // Blocks are aligned to multiples of the span, and the mask rounds down for negative cells
    // too: -1 with span 8 belongs to the block at -8. Cells -1 to 3 therefore fall into two blocks
    // although their extent is below 8.
    const int span = 1 << levels;
    // Blocks: runs of cellFaces with the same block key, after sorting by key.
    auto key = [&](const CellFace &cf, int a) { return cf.c[a] & ~(span - 1); };
    std::stable_sort(cellFaces.begin(), cellFaces.end(), [&](const CellFace &a, const CellFace &b) {
      return std::make_tuple(key(a, 2), key(a, 1), key(a, 0)) < std::make_tuple(key(b, 2), key(b, 1), key(b, 0));
    });
    std::vector<size_t> blockStarts;
    for (size_t i = 0; i < cellFaces.size(); i++)
      if (!i || key(cellFaces[i], 0) != key(cellFaces[i - 1], 0) || key(cellFaces[i], 1) != key(cellFaces[i - 1], 1) ||
        key(cellFaces[i], 2) != key(cellFaces[i - 1], 2))
        blockStarts.push_back(i);
    // The end marker gives the last block its end; with no cells it is the only entry and blocks
    // is 0.
    blockStarts.push_back(cellFaces.size());
    const int blocks = int(blockStarts.size()) - 1;

    // The number of blocks has to be known first, because the block records sit between the grid
    // header and the nodes.
    nodeBase = GRID_HEADER_SIZE + CELL_RECORD_SIZE * blocks;
    std::vector<uint8_t> cellRecords;
    for (int b = 0; b < blocks; b++)
    {
      const CellFace &first = cellFaces[blockStarts[b]];
      const int base[3] = {key(first, 0), key(first, 1), key(first, 2)};
      int32_t child[8];
      // A block's eight children go straight into its record, so the top level has no node of its
      // own.
      childrenOf(blockStarts[b], blockStarts[b + 1], base, span, child);
      for (int32_t c : child)
        put_i32(cellRecords, c);
      for (int a = 0; a < 3; a++)
        put_i32(cellRecords, base[a]);
    }

    const int F = int(soup.faces.size());
    // Summed in 64 bits and checked before the 32-bit offsets below are computed from the same
    // sizes.
    const int64_t total = HEADER_SIZE + int64_t(VERTEX_SIZE) * int64_t(soup.verts.size()) + int64_t(FACE_VERTS_SIZE + FACE_RECORD_SIZE) * F +
      4 * int64_t(refs.size()) + GRID_HEADER_SIZE + int64_t(cellRecords.size()) + int64_t(nodes.size());
    if (total > 0x7FFFFFFF)
      throw std::length_error("RTdump builder: the image would not fit in 2 GB (larger cells make it smaller)");
    // These offsets count from the start of the image and must follow the order in which the parts
    // are appended below.
    const int32_t vertsOfs = HEADER_SIZE;
    const int32_t faceVertsOfs = vertsOfs + VERTEX_SIZE * int32_t(soup.verts.size());
    const int32_t recordsOfs = faceVertsOfs + FACE_VERTS_SIZE * F;
    const int32_t refsOfs = recordsOfs + FACE_RECORD_SIZE * F;
    const int32_t gridOfs = refsOfs + 4 * int32_t(refs.size());
    // Turns the first and end reference indices of the leaves into image offsets: index 3 becomes
    // refsOfs + 12.
    for (size_t at : leaves)
      for (int k = 0; k < 2; k++)
      {
        int32_t index;
        memcpy(&index, &nodes[at + 4 * k], 4);
        set_i32(nodes, at + 4 * k, refsOfs + 4 * index);
      }

    std::vector<uint8_t> out;
    BSphere3 bs;
    if (!box.isEmpty())
    {
      bs.c = box.center();
      float r2 = 0;
      for (int i = 0; i < F; i++)
        if (solid[i])
          for (int k = 0; k < 3; k++)
            r2 = std::max(r2, (corner(i, k) - bs.c) * (corner(i, k) - bs.c));
      bs.r2 = r2 * SPHERE_GROWTH * SPHERE_GROWTH;
      bs.r = std::sqrt(bs.r2);
    }
    put_point3(out, box.lim[0]);
    put_point3(out, box.lim[1]);
    put_point3(out, bs.c);
    put_f32(out, bs.r);
    put_f32(out, bs.r2);
    put_point3(out, Point3(cellSize, cellSize, cellSize));
    for (int32_t v : {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z})
      put_i32(out, v);
    for (int32_t v : {vertsOfs, int32_t(soup.verts.size()), faceVertsOfs, F, recordsOfs, refsOfs, int32_t(refs.size()), gridOfs})
      put_i32(out, v);
    for (const Point3 &p : soup.verts)
      put_point3(out, p);
    for (const RtSoupFace &f : soup.faces)
      for (int32_t v : f.v)
        put_i32(out, v);
    for (int i = 0; i < F; i++)
    {
      put_point3(out, normals[i]);
      put_point3(out, faceSpheres[i].c);
      put_f32(out, faceSpheres[i].r2);
    }
    for (uint32_t r : refs)
      put_i32(out, int32_t(r));
    // The first grid field is the distance from the grid header to the block records, which follow
    // it directly.
    put_i32(out, GRID_HEADER_SIZE);
    put_i32(out, blocks);
    put_i32(out, levels);
    put_i32(out, span);
    out.insert(out.end(), cellRecords.begin(), cellRecords.end());
    out.insert(out.end(), nodes.begin(), nodes.end());
    return out;
  }
};
} // namespace

// Corners are not shared with earlier faces. The braced list copies the points before the vector
// grows, so they may refer to elements of verts itself.
void RtSoup::addTriangle(const Point3 &a, const Point3 &b, const Point3 &c, uint32_t flags, int material)
{
  const int32_t first = int32_t(verts.size());
  verts.insert(verts.end(), {a, b, c});
  faces.push_back({{first, first + 1, first + 2}, flags, material});
}

std::vector<uint8_t> build_rt_image(const RtSoup &soup, const RtBuildParams &params) { return ImageBuilder(soup, params).build(); }

std::vector<uint8_t> rt_dump_stream(const std::vector<uint8_t> &image, uint16_t version)
{
  std::vector<uint8_t> out(MAGIC, MAGIC + sizeof(MAGIC));
  // The version is stored low byte first.
  out.push_back(uint8_t(version));
  out.push_back(uint8_t(version >> 8));
  put_i32(out, int32_t(image.size()));
  out.insert(out.end(), image.begin(), image.end());
  return out;
}

// The stream must come from the same soup: the materials are written one per face in soup order,
// with no count of their own.
std::vector<uint8_t> rt_section_payload(const std::vector<uint8_t> &dump_stream, const RtSoup &soup)
{
  std::vector<uint8_t> out;
  put_i32(out, int32_t(dump_stream.size()));
  out.insert(out.end(), dump_stream.begin(), dump_stream.end());
  for (const RtSoupFace &f : soup.faces)
    put_i32(out, f.material);
  put_i32(out, int32_t(soup.materials.size()));
  for (const std::string &name : soup.materials)
  {
    // Names have a two-byte length, low byte first, and no terminator: "glass" is 5, 0 and its
    // five letters.
    out.push_back(uint8_t(name.size()));
    out.push_back(uint8_t(name.size() >> 8));
    out.insert(out.end(), name.begin(), name.end());
  }
  return out;
}

std::vector<uint8_t> rt_section_payload(const RtSoup &soup, const RtBuildParams &params)
{
  return rt_section_payload(rt_dump_stream(build_rt_image(soup, params)), soup);
}
