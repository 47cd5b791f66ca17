// The road map: the level's road graph of joints, borders and roads (areas inside a ring of borders
// with a height band, a traversal cost, a blocked flag and a street name), read from the level's
// "RdMp" section; it answers which road a point is on, the entries of the network and paths between
// roads, and keeps the level's stop points and the road-surface mesh. Traffic rails are not here.
#pragma once
#include "roadGrid.h"
#include "stopPoints.h"
#include <math/mvu_math3d.h>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

class IGenLoad;
class BaseRoad;

class RoadBorder final : public DebugRenderObject
{
public:
  RoadBorder() : DebugRenderObject("RoadMap") {}

  Point3 getPos() const { return (*jointA + *jointB) * 0.5f; }
  Point3 getCenter() const { return getPos(); }
  // Unit vector from jointB towards jointA; zero when they coincide.
  Point3 getVector() const;
  float getLength() const { return (*jointA - *jointB).length(); }
  // The border shortened by margin at each end.
  void getGate(float margin, Point3 &outA, Point3 &outB) const;
  float distanceTo(const Point3 &p) const;
  // The road across this border from `from`; null when there is none or it is blocked.
  BaseRoad *getNextRoad(const BaseRoad *from) const;
  bool isEqual(const RoadBorder *other) const { return this == other; }
  void render() override;

  const Point3 *jointA = &origin, *jointB = &origin;
  BaseRoad *road1 = nullptr, *road2 = nullptr; // road1 is filled first

private:
  static const Point3 origin; // the joints of a border made by a script
};

class BaseRoad : public DebugRenderObject
{
public:
  // A road made by a script: no borders, a rectangle nothing is inside, no group.
  BaseRoad();
  // A road read from a level.
  explicit BaseRoad(const char *group) : DebugRenderObject(group) {}

  void render() override {}
  // The road reached by going from -> to: across the first ring border the segment crosses in x/z
  // (null when that road is missing or blocked), else this road.
  virtual BaseRoad *crossedBorder(const Point3 &from, const Point3 &to);
  // In the rectangle and inside the ring in x/z; a point level with a border's upper end counts it.
  virtual bool inside(const Point3 &p) const;
  // The direction the traffic drives at p, into direction; false for a road without rails.
  virtual bool getTrafficDirection(const Point3 &, Point3 &) const { return false; }

  // Walking the ring from its start to the first b3 after b1 or b2: true when b1 was the last of the
  // two met and b3 runs on into the next border (its jointB is one of the next's joints), or b2 was
  // and it does not. Bounded to two passes: false when no such b3 comes within them.
  bool checkDirection(const RoadBorder *b1, const RoadBorder *b2, const RoadBorder *b3) const;
  Point3 getCenter() const;
  bool isNeighbour(const BaseRoad *r) const { return getSplitBorder(r) != nullptr; }
  RoadBorder *getSplitBorder(const BaseRoad *r) const;
  const char *getStreet() const { return street.c_str(); }
  bool isBlocked() const { return blocked; }
  int bordersCount() const { return int(borders.size()); }
  // Null outside 0 .. bordersCount() - 1.
  RoadBorder *getBorder(int i) const { return i >= 0 && i < bordersCount() ? borders[size_t(i)] : nullptr; }
  bool isEqual(const BaseRoad *other) const { return this == other; }

  std::vector<RoadBorder *> borders;
  float length = 0;
  float minX = 3.4028235e38f, minZ = 3.4028235e38f, maxX = -3.4028235e38f, maxZ = -3.4028235e38f;
  float cost = 0; // the path search's scratch value
  float minY = 0, maxY = 0;
  bool blocked = false;
  std::string street;
};

// The minimap's road-surface vertex, as stored.
struct RoadMeshVertex
{
  Point3 pos;
  E3DCOLOR color;
  Point2 tc;
};
static_assert(sizeof(RoadMeshVertex) == 24);

class RoadMap
{
public:
  // Replaces the road map there is (the new one is the global one) and reads the level's stop points
  // from config/scenesSettings.blk.
  explicit RoadMap(const char *levelName);
  virtual ~RoadMap();
  RoadMap(const RoadMap &) = delete;
  RoadMap &operator=(const RoadMap &) = delete;

  // The joints, borders, roads and mesh, the reader placed after the traffic-joint block. False for
  // counts that do not fit the section; bad indices and tags are the fatal errors of the format.
  virtual bool load(IGenLoad &stream);

  // Null for a negative index; fatal "invalid joint(%d) total count=%d" past the end.
  const Point3 *joint(int index) const;
  // The open road holding p within 4 m of its height band, the one whose floor is nearest p's height
  // (the first in the map's order on a tie).
  BaseRoad *findRoad(const Point3 &p) const;
  // The nearest border with exactly one road, that road open: the network's entries.
  RoadBorder *nearestRoadBorder(const Point3 &p) const;
  void addStopPoint(const Point3 &p);

  // A route of borders from the start to the end (in pathBorders); false when there is none.
  bool findPath(const Point3 &from, BaseRoad *fromRoad, const Point3 &to, BaseRoad *toRoad);

  std::vector<Point3> joints;
  std::vector<RoadBorder> borders;
  std::vector<std::unique_ptr<BaseRoad>> roads;
  std::vector<RoadMeshVertex> meshVertices;
  std::vector<int32_t> meshIndices;
  std::vector<RoadBorder *> pathBorders;
  StopPoints stopPoints;
  std::string levelName;

protected:
  // The borders, roads and stop points in the debug-render groups "RoadMap", "TrafficRails" and
  // "StopPoints" (when the game has the registry), or out of them.
  void joinDebugRender(bool join);
  bool debugRenderJoined = false;
  // Built at the end of a load; built again when the roads have changed in number since.
  mutable RoadGrid roadGrid;
  // The border at index, or the fatal "invalid border(%d) total count=%d".
  RoadBorder *border(int index);
  // One road record (the base part of every kind), linked to its borders.
  bool readBaseRoad(IGenLoad &stream, BaseRoad &road);
  // A road block's payload of the given tag; the base map reads every kind as a base road.
  virtual std::unique_ptr<BaseRoad> readRoad(IGenLoad &stream, int tag);
};

// The level's road map, or null.
RoadMap *road_map();
int roads_count();
// Null without a road map or for a negative id; fatal "invalid road id(%d), total count=%d" past the end.
BaseRoad *get_road(int id);
// The road map's own reading of the "RdMp" section after its version (settings.blk "cityai" decides
// what reads the pedestrian and traffic blocks; here both are skipped).
bool load_road_map_section(IGenLoad &stream, const char *levelName);
void delete_road_map();

// Readers the road kinds share. A count of records of the given size that must fit what is left of
// the block; int32 n, n bytes, padding to a multiple of 4 (false when they do not fit).
bool read_count(IGenLoad &s, int recordSize, int32_t &n);
bool read_name(IGenLoad &s, std::string &out);
