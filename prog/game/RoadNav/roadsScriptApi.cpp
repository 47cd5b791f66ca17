/*
 * Exposes the road map to scripts: small adapter functions wrap road, border and map calls, and
 * register_roads_script_api binds them to two classes and the table "scene". Functions that return
 * a road or border take the VM itself, check their argument and leave a handle or an error; the
 * others go through typed binding. The scene functions work on the current global map and have an
 * answer for when there is none. A path query takes two stages: roadsFindPath fills the map's
 * pathBorders, then roadsPathBordersCount and roadsPathBorder read that list, which the next
 * search replaces.
 */
#include "roadsScriptApi.h"
#include "roadMap.h"
#include <bindSquirrel/mvu_sqBind.h>
#include <sqplus/mvu_sqplus.h>

using SqPlus::ArgTraits;
using SqPlus::SQClassDef;

namespace
{
// A road or border of the road map, as a handle that is cut off when the map goes.
template <class T>
SQInteger push_handle(HSQUIRRELVM v, T *object)
{
  // object may be null: callers pass on a lookup that found nothing, or nullptr when no map is
  // loaded.
  if (!SqPlus::PushTracked(v, object))
    SqPlus::sq_plus_fatal("Push(): could not create INSTANCE (check registration name)");
  return 1;
}

// Slot 1 holds the script's "this", so the first real argument is at 2. The stack size is tested
// first: getBorder() without arguments has a top of 1, 1 >= 2 fails, and match never looks at a
// slot that is not there.
template <class T>
bool has_arg(HSQUIRRELVM v, SQInteger idx)
{
  return sq_gettop(v) >= idx && ArgTraits<T>::match(v, idx);
}

SQInteger bad_argument(HSQUIRRELVM v) { return sq_throwerror(v, "Incorrect function argument"); }

SQInteger road_get_border(HSQUIRRELVM v, BaseRoad &road)
{
  if (!has_arg<int>(v, 2))
    return bad_argument(v);
  const int i = ArgTraits<int>::get(v, 2);
  // A bad index from a script becomes a script error here: with 4 borders, 0 to 3 pass while -1
  // and 4 throw.
  if (i < 0 || i >= road.bordersCount())
    return sq_throwerror(v, "border index out of range");
  return push_handle(v, road.getBorder(i));
}

SQInteger road_get_split_border(HSQUIRRELVM v, BaseRoad &road)
{
  if (!has_arg<BaseRoad *>(v, 2))
    return bad_argument(v);
  return push_handle(v, road.getSplitBorder(ArgTraits<BaseRoad *>::get(v, 2)));
}

bool road_check_direction(BaseRoad &road, RoadBorder *b1, RoadBorder *b2, RoadBorder *b3)
{
  return road.checkDirection(b1, b2, b3);
}

bool road_inside(BaseRoad &road, const Point3 &p) { return road.inside(p); }
Point3 road_center(BaseRoad &road) { return road.getCenter(); }
bool road_traffic_direction(BaseRoad &road, const Point3 &p, Point3 &out) { return road.getTrafficDirection(p, out); }
bool road_is_equal(BaseRoad &road, BaseRoad *other) { return road.isEqual(other); }
bool road_is_neighbour(BaseRoad &road, BaseRoad *other) { return road.isNeighbour(other); }

SQInteger border_next_road(HSQUIRRELVM v, RoadBorder &b)
{
  if (!has_arg<BaseRoad *>(v, 2))
    return bad_argument(v);
  return push_handle(v, b.getNextRoad(ArgTraits<BaseRoad *>::get(v, 2)));
}

Point3 border_pos(RoadBorder &b) { return b.getPos(); }
Point3 border_vector(RoadBorder &b) { return b.getVector(); }
void border_gate(RoadBorder &b, float margin, Point3 &outA, Point3 &outB) { b.getGate(margin, outA, outB); }
float border_distance(RoadBorder &b, const Point3 &p) { return b.distanceTo(p); }
bool border_is_equal(RoadBorder &b, RoadBorder *other) { return b.isEqual(other); }
float border_length(RoadBorder &b) { return b.getLength(); }

SQInteger scene_find_road(HSQUIRRELVM v)
{
  if (!has_arg<Point3>(v, 2))
    return bad_argument(v);
  RoadMap *map = road_map();
  return push_handle(v, map ? map->findRoad(ArgTraits<Point3>::get(v, 2)) : nullptr);
}

SQInteger scene_get_road(HSQUIRRELVM v)
{
  if (!has_arg<int>(v, 2))
    return bad_argument(v);
  // The range is left to get_road: a negative id or a missing map gives null, but an id at or past
  // the count, such as 2 of 2, is a fatal error and not a script error.
  return push_handle(v, get_road(ArgTraits<int>::get(v, 2)));
}

SQInteger scene_nearest_border(HSQUIRRELVM v)
{
  if (!has_arg<Point3>(v, 2))
    return bad_argument(v);
  RoadMap *map = road_map();
  return push_handle(v, map ? map->nearestRoadBorder(ArgTraits<Point3>::get(v, 2)) : nullptr);
}

SQInteger scene_path_border(HSQUIRRELVM v)
{
  if (!has_arg<int>(v, 2))
    return bad_argument(v);
  RoadMap *map = road_map();
  // Without a map the index is not looked at and the result is a null handle. The type is spelled
  // out because nullptr gives the template nothing to deduce T from.
  if (!map)
    return push_handle<RoadBorder>(v, nullptr);
  const int i = ArgTraits<int>::get(v, 2);
  if (i < 0 || i >= int(map->pathBorders.size()))
    return sq_throwerror(v, "path border index out of range");
  return push_handle(v, map->pathBorders[size_t(i)]);
}

int scene_roads_count() { return roads_count(); }

bool scene_find_path(const Point3 &from, BaseRoad *fromRoad, const Point3 &to, BaseRoad *toRoad)
{
  // A null road makes findPath start or end at the border nearest to the point. Go by the result,
  // not by the border count: a failed search can leave the start border in the list, and two equal
  // roads give true with no border added between them.
  RoadMap *map = road_map();
  return map && map->findPath(from, fromRoad, to, toRoad);
}

int scene_path_borders_count()
{
  RoadMap *map = road_map();
  return map ? int(map->pathBorders.size()) : 0;
}

void scene_add_stop_point(const Point3 &p)
{
  // The point is dropped without a map, and also when it lies on a road.
  if (RoadMap *map = road_map())
    map->addStopPoint(p);
}
} // namespace

void register_roads_script_api()
{
  SQClassDef<BaseRoad>("BaseRoad")
    .func(&road_center, "getCenter")
    .func(&road_inside, "inside")
    .func(&road_traffic_direction, "getTrafficDirection")
    .func(&BaseRoad::getStreet, "getStreet")
    .func(&BaseRoad::isBlocked, "isBlocked")
    .func(&road_is_equal, "isEqual")
    .func(&road_is_neighbour, "isNeighbour")
    .func(&BaseRoad::bordersCount, "bordersCount")
    .funcVarArgs(&road_get_border, "getBorder")
    .func(&road_check_direction, "checkDirection")
    .funcVarArgs(&road_get_split_border, "getSplitBorder");
  // getCenter and getPos are two script names for the same function.
  SQClassDef<RoadBorder>("RoadBorder")
    .func(&border_pos, "getCenter")
    .func(&border_pos, "getPos")
    .func(&border_gate, "getGate")
    .func(&border_vector, "getVector")
    .func(&border_distance, "distanceTo")
    .funcVarArgs(&border_next_road, "getNextRoad")
    .func(&border_is_equal, "isEqual")
    .func(&border_length, "getLength");

  SquirrelObject scene = get_or_create_script_table("scene");
  SqPlus::RegisterVarArgs(scene, &scene_find_road, "findRoad");
  SqPlus::Register(scene, &scene_roads_count, "roadsCount");
  SqPlus::RegisterVarArgs(scene, &scene_get_road, "getRoad");
  SqPlus::Register(scene, &scene_find_path, "roadsFindPath");
  SqPlus::Register(scene, &scene_path_borders_count, "roadsPathBordersCount");
  SqPlus::RegisterVarArgs(scene, &scene_path_border, "roadsPathBorder");
  SqPlus::RegisterVarArgs(scene, &scene_nearest_border, "nearestRoadBorder");
  SqPlus::Register(scene, &scene_add_stop_point, "addStopPoint");
}
