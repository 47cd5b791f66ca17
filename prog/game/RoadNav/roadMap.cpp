/*
 * Builds the level's road graph from a stream and answers questions about it. Loading runs in a
 * fixed order, joints, borders, roads, then the mesh, because borders hold pointers into the joint
 * array and roads hold pointers into the border array; neither array may be resized afterwards.
 * Reading a road also writes it into its borders, and these two-way links are what stepping from
 * road to road relies on. A point lookup narrows the roads through the grid, then tests ring and
 * height. One global pointer names the current map, set by the constructor and cleared by the
 * destructor.
 */
#include "roadMap.h"
#include <3d/mvu_debug3d.h>
#include <dataBlock/mvu_dataBlock.h>
#include <debug/mvu_fatal.h>
#include <ioSys/mvu_genIo.h>
#include <sqplus/mvu_sqplus.h>
#include <levelEnvironment.h>
#include <levelLoad.h>
#include <cmath>
#include <cstring>

namespace
{
RoadMap *the_road_map = nullptr;

// The first letter goes into the lowest byte, as a little-endian int read from the stream has it:
// "basr" is 0x72736162.
constexpr int road_tag(const char (&t)[5]) { return int(uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 | uint32_t(uint8_t(t[2])) << 16 | uint32_t(uint8_t(t[3])) << 24); }

void fatal_at(int line) { set_fatal_location("RoadNav/roadmap", line); }
} // namespace

bool read_count(IGenLoad &s, int recordSize, int32_t &n)
{
  n = s.readInt();
  // The product is taken in 64 bits: 0x20000000 records of 8 bytes would wrap to 0 in 32 and pass.
  return n >= 0 && int64_t(n) * recordSize <= s.blockRemaining();
}

namespace
{
Point3 read_point3(IGenLoad &s)
{
  Point3 p;
  s.read(&p, sizeof(p));
  return p;
}

// A block's length is not held to the stream's, so a count that fits it may still be far beyond the
// data: records are stored as they are read, and a short stream ends in its read error before the
// memory is spent.
template <class T, class F>
void read_each(int32_t n, std::vector<T> &out, F readOne)
{
  out.reserve(size_t(n < 1024 ? n : 1024));
  for (int32_t i = 0; i < n; i++)
    out.push_back(readOne());
}
} // namespace

bool read_name(IGenLoad &s, std::string &out)
{
  int32_t n;
  if (!read_count(s, 1, n))
    return false;
  out.clear();
  char piece[256];
  // A name of 600 bytes is read as 256, 256 and 88, so memory grows only with data that has
  // arrived.
  for (int left = n; left > 0; left -= int(sizeof(piece)))
  {
    const int size = left < int(sizeof(piece)) ? left : int(sizeof(piece));
    s.read(piece, size);
    out.append(piece, size_t(size));
  }
  // The stored bytes may include a terminator, and the name ends at the first one.
  out.resize(strnlen(out.c_str(), out.size()));
  // The outer remainder turns a padding of 4 into 0: n = 5 skips 3 bytes, n = 8 none.
  const int pad = (4 - n % 4) % 4;
  if (pad > s.blockRemaining())
    return false;
  s.seekRelative(pad);
  return true;
}

const Point3 RoadBorder::origin(0, 0, 0);

Point3 RoadBorder::getVector() const
{
  const Point3 d = *jointA - *jointB;
  const float l = d.length();
  return l > 0 ? d * (1.f / l) : Point3(0, 0, 0);
}

// The unit vector points from B to A, hence the opposite signs: joints at x 10 and 0 with margin 2
// give 8 and 2. A margin over half the length makes the ends pass each other, and coinciding
// joints are returned unmoved.
void RoadBorder::getGate(float margin, Point3 &outA, Point3 &outB) const
{
  const Point3 u = getVector();
  outA = *jointA - u * margin;
  outB = *jointB + u * margin;
}

float RoadBorder::distanceTo(const Point3 &p) const { return distance_to_segment(*jointA, *jointB, p); }

BaseRoad *RoadBorder::getNextRoad(const BaseRoad *from) const
{
  // A null from matches the empty side of a border with a single road and so yields that road.
  BaseRoad *r = from == road1 ? road2 : from == road2 ? road1 : nullptr;
  return r && !r->blocked ? r : nullptr;
}

void RoadBorder::render() { draw_cached_debug_line(*jointA, *jointB, E3DCOLOR(road1 && road2 ? 0xFF00FFFF : 0xFFFF0000)); }

BaseRoad::BaseRoad() : DebugRenderObject(nullptr) {}

BaseRoad *BaseRoad::crossedBorder(const Point3 &from, const Point3 &to)
{
  // The borders are tried in ring order, so when the segment crosses several, the earliest in the
  // ring decides, not the one nearest to from.
  for (RoadBorder *b : borders)
    if (segments_intersect_xz(from, to, *b->jointA, *b->jointB))
      return b->getNextRoad(this);
  return this;
}

bool BaseRoad::inside(const Point3 &p) const
{
  // This also turns away every point for a road whose rectangle was never set, as that one is
  // inverted.
  if (p.x < minX || p.x > maxX || p.z < minZ || p.z > maxZ)
    return false;
  int crossings = 0;
  for (const RoadBorder *b : borders)
  {
    const Point3 &a = *b->jointA, &c = *b->jointB;
    // A border level in z is skipped; the interpolation below would divide by zero on it.
    if (a.z == c.z)
      continue;
    const float lo = a.z < c.z ? a.z : c.z, hi = a.z < c.z ? c.z : a.z;
    if (p.z < lo || p.z > hi || p.z == lo)
      continue;
    if (p.z == hi || a.x + (c.x - a.x) * (p.z - a.z) / (c.z - a.z) >= p.x)
      crossings++;
  }
  // An odd count means inside. In a square from 0 to 10, the point (5, 5) counts the side at x =
  // 10 but not the one at x = 0, which makes 1.
  return crossings & 1;
}

bool BaseRoad::checkDirection(const RoadBorder *b1, const RoadBorder *b2, const RoadBorder *b3) const
{
  const size_t n = borders.size();
  bool metAny = false, flag = false;
  // The second pass is for a b3 that stands before the others: in the ring b3, b1, b2 it is passed
  // over at step 0 and answered at step 3, with b2 the last one met.
  for (size_t step = 0; step < 2 * n; step++)
  {
    const RoadBorder *b = borders[step % n];
    if (metAny && b == b3)
    {
      const RoadBorder *next = borders[(step + 1) % n];
      const bool along = b3->jointB == next->jointA || b3->jointB == next->jointB;
      return along ? flag : !flag;
    }
    if (b == b1)
      metAny = flag = true;
    else if (b == b2)
      metAny = true, flag = false;
  }
  return false;
}

// The middle of the box around the borders' midpoints, not their mean, so many short borders on
// one side do not pull it over: midpoints at x 0, 1, 2 and 10 give 5.
Point3 BaseRoad::getCenter() const
{
  if (borders.empty())
    return Point3(0, 0, 0);
  Point3 lo = borders[0]->getPos(), hi = lo;
  for (const RoadBorder *b : borders)
  {
    const Point3 m = b->getPos();
    for (int k = 0; k < 3; k++)
    {
      lo[k] = m[k] < lo[k] ? m[k] : lo[k];
      hi[k] = m[k] > hi[k] ? m[k] : hi[k];
    }
  }
  return (lo + hi) * 0.5f;
}

RoadBorder *BaseRoad::getSplitBorder(const BaseRoad *r) const
{
  // Without this test a null r would match any border that leads nowhere.
  if (!r)
    return nullptr;
  for (RoadBorder *b : borders)
    if (b->getNextRoad(this) == r)
      return b;
  return nullptr;
}

RoadMap::RoadMap(const char *name) : levelName(name ? name : "")
{
  // The old map goes first, while the global still names it, so that its destructor clears the
  // pointer before the new map takes it.
  delete the_road_map;
  the_road_map = this;
  std::string key = levelName;
  // Settings blocks are named with ASCII letters, digits and underscores: "city/north-2" is looked
  // up as "city_north_2".
  for (char &c : key)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
      c = '_';
  DataBlock settings("config/scenesSettings.blk");
  const DataBlock *own = key.empty() ? nullptr : settings.getBlockByName(key.c_str());
  // A level without a block of its own loads its stop points from an empty one.
  stopPoints.load(own ? *own : DataBlock());
}

void RoadMap::joinDebugRender(bool join)
{
  DebugRenderRegistry *registry = get_debug_render_registry();
  if (!registry)
    return;
  auto one = [&](DebugRenderObject *o) { join ? (void)registry->add(o) : registry->remove(o); };
  // The registry is given the addresses of the borders themselves, so the vector must not
  // reallocate while they are joined.
  for (RoadBorder &b : borders)
    one(&b);
  for (const std::unique_ptr<BaseRoad> &r : roads)
    one(r.get());
  one(&stopPoints);
}

RoadMap::~RoadMap()
{
  if (the_road_map == this)
    the_road_map = nullptr;
  // The objects must leave the registry while they still exist; the members are destroyed only
  // after this body. The same holds for the script references dropped below.
  if (debugRenderJoined)
    joinDebugRender(false);
  for (const std::unique_ptr<BaseRoad> &r : roads)
    SqPlus::forget_native_refs(r.get());
  for (RoadBorder &b : borders)
    SqPlus::forget_native_refs(&b);
}

const Point3 *RoadMap::joint(int index) const
{
  // A negative index is left to the caller, and load turns it into a fatal error of its own.
  if (index < 0)
    return nullptr;
  if (index >= int(joints.size()))
  {
    fatal_at(__LINE__);
    fatal_error("invalid joint(%d) total count=%d", index, int(joints.size()));
  }
  return &joints[size_t(index)];
}

RoadBorder *RoadMap::border(int index)
{
  if (index < 0 || index >= int(borders.size()))
  {
    fatal_at(__LINE__);
    fatal_error("invalid border(%d) total count=%d", index, int(borders.size()));
  }
  return &borders[size_t(index)];
}

bool RoadMap::load(IGenLoad &s)
{
  int32_t n;
  s.beginTaggedBlock();
  if (!read_count(s, 12, n))
    return false;
  read_each(n, joints, [&] { return read_point3(s); });
  s.endBlock();

  s.beginTaggedBlock();
  if (!read_count(s, 8, n))
    return false;
  // The joints are complete by now, so the pointers taken here stay valid. The road links are
  // filled in later, as the roads are read.
  read_each(n, borders, [&] {
    const int32_t a = s.readInt(), c = s.readInt();
    RoadBorder b;
    b.jointA = joint(a);
    b.jointB = joint(c);
    if (!b.jointA || !b.jointB)
    {
      fatal_at(__LINE__);
      fatal_error("invalid joint(%d) total count=%d", b.jointA ? c : a, int(joints.size()));
    }
    return b;
  });
  s.endBlock();

  s.beginTaggedBlock();
  if (!read_count(s, 8, n)) // every road block has at least its length and tag
    return false;
  for (int i = 0; i < n; i++)
  {
    const int tag = s.beginTaggedBlock();
    // A road may read less than its block holds; endBlock then moves to the next record whatever
    // its kind.
    std::unique_ptr<BaseRoad> road = readRoad(s, tag);
    if (!road)
      return false;
    roads.push_back(std::move(road));
    s.endBlock();
  }
  s.endBlock();

  s.beginTaggedBlock();
  if (!read_count(s, int(sizeof(RoadMeshVertex)), n))
    return false;
  read_each(n, meshVertices, [&] {
    RoadMeshVertex v;
    s.read(&v, sizeof(v));
    return v;
  });
  if (!read_count(s, 4, n))
    return false;
  read_each(n, meshIndices, [&] { return s.readInt(); });
  s.endBlock();
  // Checked once the whole mesh is read, as the valid range depends on the vertex count.
  for (int32_t i : meshIndices)
    if (i < 0 || i >= int32_t(meshVertices.size()))
      return false; // the minimap would draw from outside its vertices
  roadGrid.build(roads);
  // The flag is set in the same step as the joining, so a load that returned false earlier leaves
  // nothing for the destructor to take out.
  joinDebugRender(debugRenderJoined = true);
  return true;
}

std::unique_ptr<BaseRoad> RoadMap::readRoad(IGenLoad &s, int tag)
{
  // Roads with rails and cross roads carry traffic data after the base record, which the block's end
  // skips: without the traffic they are base roads.
  if (tag != road_tag("basr") && tag != road_tag("drrd") && tag != road_tag("crrd"))
  {
    fatal_at(__LINE__);
    fatal_error("unsupported road type");
  }
  auto road = std::make_unique<BaseRoad>("TrafficRails");
  return readBaseRoad(s, *road) ? std::move(road) : nullptr;
}

bool RoadMap::readBaseRoad(IGenLoad &s, BaseRoad &road)
{
  int32_t n;
  if (!read_count(s, 4, n))
    return false;
  for (int i = 0; i < n; i++)
  {
    // The stream lists the borders in ring order, and crossedBorder and checkDirection depend on
    // that order being kept.
    RoadBorder *b = border(s.readInt());
    // The first road to name a border takes road1 and the second road2; a third is fatal, since a
    // border has two sides.
    if (!b->road1)
      b->road1 = &road;
    else if (!b->road2)
      b->road2 = &road;
    else
    {
      fatal_at(__LINE__);
      fatal_error("can't link more 2 roads to border!");
    }
    road.borders.push_back(b);
  }
  // The reads follow the stored order, in which the height band comes after the blocked flag,
  // apart from the rectangle.
  road.minX = s.readReal();
  road.minZ = s.readReal();
  road.maxX = s.readReal();
  road.maxZ = s.readReal();
  road.length = s.readReal();
  road.blocked = s.readInt() != 0;
  road.minY = s.readReal();
  road.maxY = s.readReal();
  return read_name(s, road.street);
}

BaseRoad *RoadMap::findRoad(const Point3 &p) const
{
  if (roadGrid.roadCount() != roads.size())
    roadGrid.build(roads);
  int best = -1;
  float bestDiff = 0;
  roadGrid.forEachAt(p.x, p.z, [&](int32_t i) {
    const BaseRoad &r = *roads[size_t(i)];
    // The limits are exclusive: a road with heights 10 to 12 takes points above 6 and below 16.
    if (r.blocked || !r.inside(p) || !(p.y - r.minY > -4.f && p.y - r.maxY < 4.f))
      return;
    // Heights are compared in whole metres, so roads 0.4 below and 0.9 above the point both differ
    // by 0 and tie. The index then decides, because the grid gives its roads in no fixed order.
    const float diff = std::fabs(std::trunc(p.y - r.minY));
    if (best < 0 || diff < bestDiff || (diff == bestDiff && i < best))
    {
      best = i;
      bestDiff = diff;
    }
  });
  return best < 0 ? nullptr : roads[size_t(best)].get();
}

RoadBorder *RoadMap::nearestRoadBorder(const Point3 &p) const
{
  const RoadBorder *best = nullptr;
  float bestDist = 0;
  for (const RoadBorder &b : borders)
  {
    // Borders between two roads, and those with none, leave this null and are passed over.
    const BaseRoad *only = b.road1 && !b.road2 ? b.road1 : !b.road1 && b.road2 ? b.road2 : nullptr;
    if (!only || only->blocked)
      continue;
    const float d = b.distanceTo(p);
    if (!best || d < bestDist)
    {
      best = &b;
      bestDist = d;
    }
  }
  return const_cast<RoadBorder *>(best);
}

void RoadMap::addStopPoint(const Point3 &p)
{
  // A point on an open road is dropped. findRoad does not see blocked roads, so a point on one is
  // still added, and before the roads are loaded every point is.
  if (!findRoad(p))
    stopPoints.addStopPoint(p);
}

RoadMap *road_map() { return the_road_map; }

int roads_count() { return the_road_map ? int(the_road_map->roads.size()) : 0; }

BaseRoad *get_road(int id)
{
  if (!the_road_map || id < 0)
    return nullptr;
  if (id >= int(the_road_map->roads.size()))
  {
    fatal_at(__LINE__);
    fatal_error("invalid road id(%d), total count=%d", id, int(the_road_map->roads.size()));
  }
  return the_road_map->roads[size_t(id)].get();
}

namespace
{
// The level load hands the "RdMp" section to the road map and deletes it with the level.
struct RoadMapSection
{
  // Runs during static initialisation, so the hooks are set without a call from elsewhere.
  RoadMapSection()
  {
    road_map_loader = &load_road_map_section;
    level_load_hooks.deleteTraffic = &delete_road_map;
  }
} road_map_section;
} // namespace
