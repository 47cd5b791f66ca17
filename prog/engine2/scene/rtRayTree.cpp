// The rays' tree: a bounding-box hierarchy over every face some cell lists, made at load as a binary
// tree by the surface-area heuristic over binned centroids, then folded into nodes of four children.
// Only rays use it; box queries keep to the cells.
#include "rayTracer_local.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace rtdump;

namespace
{
constexpr int BINS = 12;
constexpr uint32_t LEAF_MOST = 4;   // faces a leaf may hold when a split does not pay
constexpr uint32_t LEAF_SAME = 16;  // faces a leaf holds when no plane parts their centres
constexpr double FACE_COST = 1.0;   // a face test, against a box test of 1
constexpr uint32_t NOT_LISTED = ~0u;
static_assert(LEAF_MOST <= LEAF_SAME && LEAF_SAME <= 16, "a leaf's face count takes four bits");

struct Item
{
  float lo[3], hi[3];
  float centre[3];
  uint32_t face, ref;
};

int bin_of(float centre, double lo, double scale) { return std::min(BINS - 1, int((centre - lo) * scale)); }

struct Bounds
{
  float lo[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  float hi[3] = {-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};

  void add(const float l[3], const float h[3])
  {
    for (int a = 0; a < 3; a++)
      lo[a] = std::min(lo[a], l[a]), hi[a] = std::max(hi[a], h[a]);
  }
  // In double: the extents of far-apart faces overflow a float.
  double area() const
  {
    const double x = double(hi[0]) - lo[0], y = double(hi[1]) - lo[1], z = double(hi[2]) - lo[2];
    return x < 0 ? 0 : x * y + y * z + z * x;
  }
};

// A node's children's ranges on one axis as steps of a power of two above their lowest point, each
// rounded outwards so that origin + step * scale, in the float arithmetic of the rays' box test,
// holds the range.
template <int N>
void quantize_boxes(const float (&lo)[N], const float (&hi)[N], float &origin, float &scale, uint8_t (&qlo)[N], uint8_t (&qhi)[N])
{
  origin = *std::min_element(lo, lo + N);
  const float top = *std::max_element(hi, hi + N);
  auto at = [&](int q) { return origin + float(q) * scale; };
  int exponent;
  std::frexp((double(top) - origin) / 255, &exponent);
  for (;; exponent++)
  {
    scale = std::ldexp(1.0f, exponent);
    bool fits = true;
    for (int i = 0; i < N && fits; i++)
    {
      int l = std::clamp(int(std::floor((double(lo[i]) - origin) / scale)), 0, 255);
      while (l > 0 && at(l) > lo[i])
        l--;
      int h = std::clamp(int(std::ceil((double(hi[i]) - origin) / scale)), l, 255);
      while (h < 255 && at(h) < hi[i])
        h++;
      fits = at(h) >= hi[i];
      qlo[i] = uint8_t(l), qhi[i] = uint8_t(h);
    }
    if (fits)
      return;
  }
}

// Centres in bins below bin go left.
struct Split
{
  int axis = -1, bin = 0;
  double lo = 0, scale = 0;
  double cost = std::numeric_limits<double>::infinity();

  int binOf(const Item &it) const { return bin_of(it.centre[axis], lo, scale); }
};

// The cheapest of the planes between bins on every axis along which the centres spread.
Split best_split(const Item *items, uint32_t n, const Bounds &centres)
{
  Split best;
  for (int a = 0; a < 3; a++)
  {
    const double lo = centres.lo[a], extent = double(centres.hi[a]) - lo, scale = BINS / extent;
    // Centres that spread by less than a double resolves stay together.
    if (!(extent > 0) || !std::isfinite(scale))
      continue;
    Bounds bin[BINS];
    uint32_t count[BINS] = {};
    for (uint32_t i = 0; i < n; i++)
    {
      const int b = bin_of(items[i].centre[a], lo, scale);
      bin[b].add(items[i].lo, items[i].hi);
      count[b]++;
    }
    double rightCost[BINS];
    Bounds right;
    uint32_t rightCount = 0;
    for (int b = BINS - 1; b > 0; b--)
    {
      right.add(bin[b].lo, bin[b].hi);
      rightCount += count[b];
      rightCost[b] = rightCount ? right.area() * rightCount : 0;
    }
    Bounds left;
    uint32_t leftCount = 0;
    for (int b = 0; b + 1 < BINS; b++)
    {
      left.add(bin[b].lo, bin[b].hi);
      leftCount += count[b];
      if (!leftCount || leftCount == n)
        continue;
      const double cost = left.area() * leftCount + rightCost[b + 1];
      if (cost < best.cost)
        best = {a, b + 1, lo, scale, cost};
    }
  }
  return best;
}
} // namespace

// A node of the binary tree: a leaf of faces [first, first + count), or (count 0) an inner node
// with children first and first + 1.
struct StaticSceneRayTracer::BinaryNode
{
  Bounds box;
  uint32_t first = 0, count = 0;
};

// A leaf of n faces (at most 16) in the lanes after the last leaf's; one of four faces or fewer
// does not straddle two groups, as it would be tested twice over.
uint32_t StaticSceneRayTracer::addRayLeaf(const uint32_t *faces, const uint32_t *refs, uint32_t n)
{
  if (rayLanes % 4 + n > 4)
    rayLanes = (rayLanes + 3) & ~3u;
  const uint32_t first = rayLanes;
  for (uint32_t i = 0; i < n; i++, rayLanes++)
  {
    if (rayLanes % 4 == 0)
    {
      RayTriangles &fresh = rayTriangles.emplace_back();
      for (uint32_t &ref : fresh.ref)
        ref = NOT_LISTED;
    }
    RayTriangles &g = rayTriangles[rayLanes / 4];
    const uint32_t lane = rayLanes % 4, face = faces[i];
    const int32_t *fv = faceVerts + 3 * face;
    const Point3 &v0 = verts[fv[0]], e1 = verts[fv[1]] - v0, e2 = verts[fv[2]] - v0;
    const RtFaceRecord &r = faceRecords[face];
    for (int a = 0; a < 3; a++)
    {
      g.center[a][lane] = r.center[a];
      g.v0[a][lane] = v0[a], g.e1[a][lane] = e1[a], g.e2[a][lane] = e2[a];
    }
    g.radius2[lane] = r.radius2;
    g.face[lane] = face;
    g.ref[lane] = refs[i];
    g.flags[lane] = faceRefs[refs[i]] >> REF_FLAGS_SHIFT;
  }
  return RAY_LEAF | (n - 1) << RAY_LEAF_COUNT_SHIFT | (first % 4) << RAY_LEAF_LANE_SHIFT | first / 4;
}

void StaticSceneRayTracer::buildRayTree()
{
  rayTriangles.clear();
  rayLanes = 0;
  rayLines.clear();
  rayStack.clear();
  if (!cellRecordCount)
    return;

  // Each face some cell lists, with its lowest reference: the faces a walk of the cells can meet.
  const uint32_t refsOfs = uint32_t(reinterpret_cast<const uint8_t *>(faceRefs) - image);
  std::vector<uint32_t> firstRef(size_t(faceCount), NOT_LISTED);
  std::vector<std::pair<uint32_t, int>> pending; // grid offset, span (1: a sphere-tree node)
  for (int i = 0; i < cellRecordCount; i++)
    for (int oct = 0; oct < 8; oct++)
      pending.push_back({uint32_t(i32_at(cellRecords + CELL_RECORD_SIZE * i, 4 * oct)), blockSpan / 2});
  while (!pending.empty())
  {
    const auto [ofs, span] = pending.back();
    pending.pop_back();
    if (!ofs)
      continue;
    const uint8_t *node = grid + ofs;
    if (span > 1)
    {
      for (int oct = 0; oct < 8; oct++)
        pending.push_back({uint32_t(i32_at(node, 4 * oct)), span / 2});
      continue;
    }
    if (const uint32_t left = uint32_t(i32_at(node, NODE_LEFT)))
    {
      pending.push_back({uint32_t(i32_at(node, NODE_RIGHT)), 1});
      pending.push_back({left, 1});
      continue;
    }
    for (uint32_t at = uint32_t(i32_at(node, LEAF_FIRST)), end = uint32_t(i32_at(node, LEAF_END)); at < end; at += 4)
    {
      const uint32_t index = (at - refsOfs) / 4;
      uint32_t &first = firstRef[faceRefs[index] & REF_FACE_MASK];
      first = std::min(first, index);
    }
  }

  // A face with a corner that is not finite has no finite edges, and the face test never takes it.
  std::vector<Item> items;
  float reach = 0;
  for (int f = 0; f < faceCount; f++)
  {
    if (firstRef[size_t(f)] == NOT_LISTED)
      continue;
    Item it{};
    it.face = uint32_t(f), it.ref = firstRef[size_t(f)];
    bool finite = true;
    for (int a = 0; a < 3; a++)
    {
      const float c0 = verts[faceVerts[3 * f]][a], c1 = verts[faceVerts[3 * f + 1]][a], c2 = verts[faceVerts[3 * f + 2]][a];
      it.lo[a] = std::min({c0, c1, c2});
      it.hi[a] = std::max({c0, c1, c2});
      finite = finite && std::isfinite(it.lo[a]) && std::isfinite(it.hi[a]);
    }
    if (!finite)
      continue;
    for (int a = 0; a < 3; a++)
      reach = std::max({reach, std::fabs(it.lo[a]), std::fabs(it.hi[a])});
    items.push_back(it);
  }
  if (items.empty())
    return;
  // Boxes grow by far more than the rounding of a hit point within the level's reach, so a face
  // the face test takes is never behind a box the ray misses.
  const float pad = reach * 1e-5f + 1e-6f;
  // Kept finite, so that no box or centre is infinite.
  constexpr float most = std::numeric_limits<float>::max();
  for (Item &it : items)
    for (int a = 0; a < 3; a++)
    {
      it.lo[a] = std::max(it.lo[a] - pad, -most), it.hi[a] = std::min(it.hi[a] + pad, most);
      it.centre[a] = it.lo[a] * 0.5f + it.hi[a] * 0.5f;
    }

  struct Task
  {
    uint32_t node, begin, end;
  };
  std::vector<Task> tasks = {{0, 0, uint32_t(items.size())}};
  std::vector<BinaryNode> binary(1);
  rayTriangles.reserve(items.size() / 4 + 1);
  while (!tasks.empty())
  {
    const Task t = tasks.back();
    tasks.pop_back();
    Bounds box, centres;
    for (uint32_t i = t.begin; i < t.end; i++)
    {
      box.add(items[i].lo, items[i].hi);
      centres.add(items[i].centre, items[i].centre);
    }
    binary[t.node].box = box;
    const uint32_t n = t.end - t.begin;
    const Split split = n > 1 ? best_split(&items[t.begin], n, centres) : Split{};
    uint32_t middle = t.begin;
    if (split.axis >= 0 && (n > LEAF_MOST || 1 + split.cost / box.area() * FACE_COST < n * FACE_COST))
      middle = uint32_t(std::partition(items.data() + t.begin, items.data() + t.end, [&](const Item &it) { return split.binOf(it) < split.bin; }) - items.data());
    // Centres in one point: any halves keep the tree shallow and the leaves small.
    if ((middle == t.begin || middle == t.end) && n > LEAF_SAME)
      middle = t.begin + n / 2;
    if (middle == t.begin || middle == t.end)
    {
      binary[t.node].first = t.begin;
      binary[t.node].count = n;
      continue;
    }
    const uint32_t children = uint32_t(binary.size());
    binary[t.node].first = children;
    binary.resize(binary.size() + 2);
    tasks.push_back({children + 1, middle, t.end});
    tasks.push_back({children, t.begin, middle});
  }
  // The leaves' faces stay where the splits left them.
  std::vector<uint32_t> faces(items.size()), refs(items.size());
  for (size_t i = 0; i < items.size(); i++)
    faces[i] = items[i].face, refs[i] = items[i].ref;
  foldRayTree(binary, faces, refs);
}

// Each node takes a binary node's children, and splits the largest inner one among them until it
// holds RAY_WIDTH. A node of four children or fewer takes one line, a wider one two.
void StaticSceneRayTracer::foldRayTree(const std::vector<BinaryNode> &binary, const std::vector<uint32_t> &faces, const std::vector<uint32_t> &refs)
{
  struct Fold
  {
    uint32_t node, depth;
    uint32_t kids[RAY_WIDTH], n;
  };
  // The children of binary node from, and the lines of their node.
  auto kids_of = [&](uint32_t from, uint32_t depth) {
    Fold f{0, depth, {}, 0};
    if (binary[from].count)
      f.kids[f.n++] = from; // the root of a one-leaf tree
    else
      f.kids[f.n++] = binary[from].first, f.kids[f.n++] = binary[from].first + 1;
    while (f.n < RAY_WIDTH)
    {
      int widest = -1;
      for (uint32_t i = 0; i < f.n; i++)
        if (!binary[f.kids[i]].count && (widest < 0 || binary[f.kids[i]].box.area() > binary[f.kids[widest]].box.area()))
          widest = int(i);
      if (widest < 0)
        break;
      const uint32_t split = f.kids[widest];
      f.kids[widest] = binary[split].first;
      f.kids[f.n++] = binary[split].first + 1;
    }
    const uint32_t at = uint32_t(rayLines.size());
    f.node = f.n > 4 ? at | RAY_WIDE : at;
    rayLines.resize(rayLines.size() + (f.n > 4 ? 2 : 1));
    return f;
  };
  std::vector<Fold> folds = {kids_of(0, 1)};
  rayRoot = folds[0].node;
  uint32_t depth = 1;
  auto fill = [&]<int W>(RayNodeOf<W> &node, const Fold &f) {
    float lo[3][W], hi[3][W];
    for (uint32_t i = 0; i < W; i++)
    {
      const uint32_t kid = f.kids[std::min(i, f.n - 1)]; // places without a child repeat a box
      for (int a = 0; a < 3; a++)
        lo[a][i] = binary[kid].box.lo[a], hi[a][i] = binary[kid].box.hi[a];
      if (i >= f.n)
        continue;
      if (binary[kid].count)
        node.child[i] = addRayLeaf(&faces[binary[kid].first], &refs[binary[kid].first], binary[kid].count);
      else
      {
        folds.push_back(kids_of(kid, f.depth + 1));
        node.child[i] = folds.back().node;
      }
    }
    for (int a = 0; a < 3; a++)
      quantize_boxes(lo[a], hi[a], node.origin[a], node.scale[a], node.lo[a], node.hi[a]);
    memcpy(&rayLines[f.node & ~RAY_WIDE], &node, sizeof(node));
  };
  while (!folds.empty())
  {
    const Fold f = folds.back();
    folds.pop_back();
    depth = std::max(depth, f.depth);
    if (f.node & RAY_WIDE)
    {
      RayNodeOf<RAY_WIDTH> node{};
      fill(node, f);
    }
    else
    {
      RayNodeOf<4> node{};
      fill(node, f);
    }
  }
  rayStack.resize((RAY_WIDTH - 1) * depth + RAY_WIDTH);
}

void StaticSceneRayTracer::copyRayFlags()
{
  for (RayTriangles &g : rayTriangles)
    for (int i = 0; i < 4; i++)
      if (g.ref[i] != NOT_LISTED)
        g.flags[i] = faceRefs[g.ref[i]] >> REF_FLAGS_SHIFT;
}
