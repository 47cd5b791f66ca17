/*
 * Reads the roads of a level from a tagged block stream and builds the traffic's own road objects,
 * falling back to the base road map when there is no traffic manager. The section loader works in
 * stream order: pedestrians, then the manager with its joints, then the map, whose roads look the
 * manager up through traffic_manager(). Joints must be loaded before any rail, because rails name
 * them by index. Data that does not fit makes a reader return null, and the section loader turns a
 * failed map load into a fatal error.
 */
#include "trafficRoadMap.h"
#include "pedestrians.h"
#include "traffic.h"
#include <debug/mvu_fatal.h>
#include <ioSys/mvu_genIo.h>

namespace
{
// The first letter goes into the lowest byte, so "drrl" becomes 0x6C727264.
constexpr int tag_of(const char (&t)[5])
{
  return int(uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 | uint32_t(uint8_t(t[2])) << 16 | uint32_t(uint8_t(t[3])) << 24);
}

// Gives letter k of a tag, counted from the lowest byte. A zero byte becomes a space so the fatal
// message stays readable.
char shown(int tag, int k)
{
  const char c = char((uint32_t(tag) >> (8 * k)) & 0xFF);
  return c ? c : ' ';
}

// A joint index of a rail: negative for none; past the manager's joints the data is refused.
bool read_joint(IGenLoad &s, TrafficManager &m, TrafficJoint *&out)
{
  const int32_t i = s.readInt();
  if (i >= int32_t(m.joints.size()))
    return false;
  out = m.getJoint(i);
  return true;
}

// Reads the part common to all rails, in stream order: samples, length, step, entry, exit, name.
// Cross road phases are read with it too.
bool read_rail_body(IGenLoad &s, TrafficRail &r, TrafficManager &m)
{
  int32_t n;
  if (!read_count(s, int(sizeof(TrafficRailSample)), n))
    return false;
  // A block may claim more than the stream holds: samples are kept as they are read, so a short
  // stream ends in its read error before the memory is taken.
  r.samples.reserve(size_t(n < 1024 ? n : 1024));
  for (int32_t i = 0; i < n; i++)
  {
    TrafficRailSample smp;
    s.read(&smp, sizeof(smp));
    r.samples.push_back(smp);
  }
  r.length = s.readReal();
  r.sampleStep = s.readReal();
  return read_joint(s, m, r.entry) && read_joint(s, m, r.exit) && read_name(s, r.name);
}
} // namespace

// The tag picks the class first and the common body is read into it afterwards. Parking rails are
// accepted only outside cross roads; inside one their tags count as unknown.
std::unique_ptr<TrafficRail> read_traffic_rail(IGenLoad &s, int tag, TrafficManager &m, bool crossRoad)
{
  std::unique_ptr<TrafficRail> r;
  if (tag == tag_of("drrl"))
    r = std::make_unique<TrafficRail>();
  else if (tag == tag_of("arrl"))
    r = std::make_unique<TrafficArcRail>();
  else if (!crossRoad && tag == tag_of("prrl"))
    r = std::make_unique<TrafficParkingRail>();
  else if (!crossRoad && tag == tag_of("sprl"))
    r = std::make_unique<TrafficSideParkingRail>();
  else
  {
    set_fatal_location("traffic/traffic_roads", __LINE__);
    // No rail has been made at this point, so control must not come back from fatal_error.
    if (crossRoad)
      fatal_error("unknown rail type %d, %c%c%c%c", tag, shown(tag, 0), shown(tag, 1), shown(tag, 2), shown(tag, 3));
    fatal_error("unknown rail type %d", tag);
  }
  if (!read_rail_body(s, *r, m))
    return nullptr;
  // Only arc rails carry extra data, and it follows the common body.
  if (auto *arc = dynamic_cast<TrafficArcRail *>(r.get()))
  {
    s.read(arc->arc, sizeof(arc->arc));
    arc->curvatureScale = s.readReal();
  }
  return r;
}

std::unique_ptr<BaseRoad> TrafficRoadMap::readRoad(IGenLoad &s, int tag)
{
  TrafficManager *m = traffic_manager();
  if (m && tag == tag_of("drrd"))
    return readRailRoad(s, *m);
  if (m && tag == tag_of("crrd"))
    return readCrossRoad(s, *m);
  return RoadMap::readRoad(s, tag);
}

// Works in two passes, since a link may name a rail that comes later in the stream: first all
// rails are made, then the link table is resolved.
std::unique_ptr<BaseRoad> TrafficRoadMap::readRailRoad(IGenLoad &s, TrafficManager &m)
{
  auto road = std::make_unique<TrafficRoad>();
  int32_t n;
  // The 8 is the size of a rail's two link indexes in the table below.
  if (!readBaseRoad(s, *road) || !read_count(s, 8, n))
    return nullptr;
  for (int32_t i = 0; i < n; i++)
  {
    const int tag = s.beginTaggedBlock();
    std::unique_ptr<TrafficRail> r = read_traffic_rail(s, tag, m, false);
    s.endBlock();
    if (!r)
      return nullptr;
    // The plain pointer is stored before ownership moves to ownRails; the rail's address stays the
    // same when either vector grows.
    r->road = road.get();
    road->rails.push_back(r.get());
    road->ownRails.push_back(std::move(r));
  }
  s.beginTaggedBlock();
  if (s.blockRemaining() < 8 * n)
    return nullptr;
  for (int32_t i = 0; i < n; i++)
  {
    const int32_t a = s.readInt(), b = s.readInt();
    // A negative index means no link. With 3 rails, the pair (1, -1) on rail 0 sets link1 to rail
    // 1 and link2 to null, while an index of 3 refuses the road.
    if (a >= n || b >= n)
      return nullptr;
    road->rails[size_t(i)]->link1 = a < 0 ? nullptr : road->rails[size_t(a)];
    road->rails[size_t(i)]->link2 = b < 0 ? nullptr : road->rails[size_t(b)];
  }
  s.endBlock();
  for (TrafficRail *r : road->rails)
    r->linkJoints();
  // Registration comes last, after the final failing return, so the manager never holds a pointer
  // to a road that was dropped halfway.
  m.railRoads.push_back(road.get());
  return road;
}

// Each phase owns its sub-rails, while the road's rails list gathers those of all phases as plain
// pointers. A phase is itself a rail, with its body read ahead of its sub-rails.
std::unique_ptr<BaseRoad> TrafficRoadMap::readCrossRoad(IGenLoad &s, TrafficManager &m)
{
  auto road = std::make_unique<TrafficCrossRoad>();
  int32_t n;
  if (!readBaseRoad(s, *road) || !read_count(s, 8, n))
    return nullptr;
  for (int32_t i = 0; i < n; i++)
  {
    s.beginTaggedBlock();
    auto phase = std::make_unique<CrossRoadPhase>();
    int32_t subs;
    if (!read_rail_body(s, *phase, m) || !read_count(s, 8, subs))
      return nullptr;
    phase->road = road.get();
    for (int32_t k = 0; k < subs; k++)
    {
      const int tag = s.beginTaggedBlock();
      std::unique_ptr<TrafficRail> r = read_traffic_rail(s, tag, m, true);
      s.endBlock();
      if (!r)
        return nullptr;
      r->road = road.get();
      road->rails.push_back(r.get());
      phase->subRails.push_back(std::move(r));
    }
    phase->duration = s.readReal();
    int32_t c;
    if (!read_count(s, 4, c))
      return nullptr;
    for (int32_t k = 0; k < c; k++)
      phase->lightStates.push_back(s.readInt());
    if (!read_count(s, 8, c))
      return nullptr;
    for (int32_t k = 0; k < c; k++)
    {
      const int32_t a = s.readInt();
      phase->crossings.push_back({a, s.readInt()});
    }
    s.endBlock();
    road->phases.push_back(std::move(phase));
  }
  // The smallest size of a light: 108 bytes are the 27 lighting floats, 48 the matrix, and 4 are
  // left for the name.
  if (!read_count(s, 4 + 48 + 108, n))
    return nullptr;
  for (int32_t i = 0; i < n; i++)
  {
    CrossRoadLight light;
    if (!read_name(s, light.name))
      return nullptr;
    s.read(&light.tm, sizeof(light.tm));
    s.read(light.lighting, sizeof(light.lighting));
    // Without the factory the light keeps its name, matrix and state but has no object.
    if (traffic_make_light_object)
    {
      light.object.reset(traffic_make_light_object(light.name));
      light.object->setTm(light.tm);
      light.object->setLighting(light.lighting);
    }
    road->lightObjects.push_back(std::move(light));
  }
  if (!road->phases.empty())
  {
    road->currentPhase = road->activePhase = 0;
    // The lights show the first phase from the start.
    const std::vector<int32_t> &states = road->phases[0]->lightStates;
    // Stops at the shorter list: with 4 lights and 3 states, the fourth light keeps its state of
    // 0.
    for (size_t i = 0; i < road->lightObjects.size() && i < states.size(); i++)
      road->lightObjects[i].setState(states[i]);
    // Only the first phase is linked to the joints here; act() links the others when their turn
    // comes. A cross road without phases is not registered with the manager.
    road->phases[0]->linkJoints();
    m.crossRoads.push_back(road.get());
  }
  return road;
}

namespace
{
// Ending a block moves the stream past whatever was not read, so the next block starts in the
// right place.
void skip_block(IGenLoad &s)
{
  s.beginTaggedBlock();
  s.endBlock();
}
} // namespace

bool load_traffic_road_map_section(IGenLoad &s, const char *levelName, bool traffic, bool walkers)
{
  delete pedestrians();
  if (walkers)
  {
    Pedestrians *p = new Pedestrians;
    if (!p->loadConfig(s))
    {
      set_fatal_location("scene/easyLoad", 140);
      fatal_error("error on load pedestrians roads");
    }
  }
  else
    skip_block(s);
  s.beginTaggedBlock();
  delete traffic_manager(); // its rails go with the road map the new one replaces
  if (traffic)
  {
    // The road map below finds the manager through traffic_manager(), so the pointer is not passed
    // on. If the joints cannot be read, the level goes on without traffic.
    TrafficManager *m = new TrafficManager;
    if (!m->loadJoints(s))
      delete m;
  }
  s.endBlock();
  RoadMap *map = new TrafficRoadMap(levelName);
  if (!map->load(s))
  {
    set_fatal_location("scene/easyLoad", 150);
    fatal_error("error on load roadmap");
  }
  return true;
}

// May be called when some of the three were never made, as deleting null does nothing.
void delete_traffic_road_map()
{
  delete traffic_manager(); // its cars leave the rails of the road map
  delete pedestrians();
  delete road_map();
}
