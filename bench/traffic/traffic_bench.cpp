// A 20 x 20 grid of 20 m roads, each row a ring of two lanes (east 3 m north of the row's middle,
// west 3 m south, U-turn rails in the end roads), read from the road-map writer's section; traffic of
// one car type without a physical car (the physics is not what is measured) with 150 bodies, the
// viewer at the city's centre. Pedestrians: 500 points of 2 m in a 25 x 20 lattice 9 m apart over the
// same roads, linked to their neighbours, 64 characters, 4 player cars circling through them at
// 20 m/s so that pedestrians keep dodging (each dodge asks the road map for roads under its landing
// points), the viewer riding with the first car so that points keep coming near and every character
// is out walking. The demo's road loop with 12 and with 50 bodies, for the cost of a bound car.
#include <dataBlock/mvu_dataBlock.h>
#include <ioSys/mvu_memIo.h>
#include <math/mvu_random.h>
#include <pedestrians.h>
#include <roadMap.h>
#include <roadMapWriter.h>
#include <traffic.h>
#include <trafficRoadMap.h>
#include <trafficSettings.h>

#include <benchmark/benchmark.h>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
constexpr int SIDE = 20;
constexpr float CELL = 20;

RoadMapDesc city()
{
  RoadMapDesc m;
  auto joint = [](int i, int j) { return j * (SIDE + 1) + i; };
  for (int j = 0; j <= SIDE; j++)
    for (int i = 0; i <= SIDE; i++)
      m.joints.push_back(Point3(CELL * float(i), 0, CELL * float(j)));
  for (int j = 0; j <= SIDE; j++)
    for (int i = 0; i < SIDE; i++)
      m.borders.push_back({joint(i, j), joint(i + 1, j)});
  const int across0 = int(m.borders.size());
  for (int i = 0; i <= SIDE; i++)
    for (int j = 0; j < SIDE; j++)
      m.borders.push_back({joint(i, j), joint(i, j + 1)});
  // Lane joints per row: east lane 0..SIDE, west lane SIDE+1..2 SIDE+1 (x from 0).
  auto lane = [](int j, int i, bool east) { return j * 2 * (SIDE + 1) + (east ? 0 : SIDE + 1) + i; };
  for (int j = 0; j < SIDE; j++)
    for (int east = 1; east >= 0; east--)
      for (int i = 0; i <= SIDE; i++)
        m.trafficJointPoints.push_back(Point3(CELL * float(i), 0, CELL * (float(j) + 0.5f) + (east ? 3.f : -3.f)));
  m.trafficJoints = traffic_joints_block(m.trafficJointPoints);
  for (int j = 0; j < SIDE; j++)
    for (int i = 0; i < SIDE; i++)
    {
      RoadDesc r;
      r.tag = "drrd";
      r.borders = {j * SIDE + i, across0 + (i + 1) * SIDE + j, (j + 1) * SIDE + i, across0 + i * SIDE + j};
      r.length = CELL;
      r.minY = -1;
      r.maxY = 3;
      fit_road_rect(m, r);
      auto rail = [&](int from, int to) {
        RailDesc d;
        d.entry = from;
        d.exit = to;
        sample_rail(d, {m.trafficJointPoints[size_t(from)], m.trafficJointPoints[size_t(to)]}, 5);
        r.rails.push_back(d);
      };
      rail(lane(j, i, true), lane(j, i + 1, true));
      rail(lane(j, i + 1, false), lane(j, i, false));
      if (i == SIDE - 1)
        rail(lane(j, SIDE, true), lane(j, SIDE, false));
      if (i == 0)
        rail(lane(j, 0, false), lane(j, 0, true));
      m.roads.push_back(r);
    }
  for (int j = 0; j < 20; j++)
    for (int i = 0; i < 25; i++)
    {
      PedPointDesc p;
      p.pos = Point3(8 + 9.f * float(i) + (j % 2 ? 4.5f : 0.f), 0, 8 + 9.f * float(j) * 1.05f);
      p.radius = 2;
      const int k = j * 25 + i;
      if (i > 0)
        p.links.push_back(k - 1);
      if (i < 24)
        p.links.push_back(k + 1);
      if (j > 0)
        p.links.push_back(k - 25);
      if (j < 19)
        p.links.push_back(k + 25);
      m.pedPoints.push_back(p);
    }
  m.pedestrians = pedestrian_points_block(m.pedPoints);
  return m;
}

TMatrix viewer(const Point3 &eye, float yaw)
{
  TMatrix v = TMatrix::IDENT;
  v.col[2] = Point3(std::sin(yaw), 0, std::cos(yaw));
  v.col[0] = Point3(v.col[2].z, 0, -v.col[2].x);
  v.col[3] = eye;
  return v;
}

// The city loaded with traffic and pedestrians, the traffic filled by a minute of steps.
struct City
{
  City()
  {
    traffic_settings = TrafficSettings();
    ped_config = PedConfig();
    random_seed = 1;
    const std::vector<uint8_t> bytes = road_map_section(city());
    MemoryLoadStream s(bytes.data(), int(bytes.size()));
    s.readInt();
    load_traffic_road_map_section(s, "bench", true, false);
    const std::string text = "frontVisibleDistance:r=100\nrearVisibleDistance:r=60\ncreationCarsDistance:r=120\n"
                             "maxCarsDensity:r=0.5\nmaxCarsCount:i=150\nsedan{ maxSpeed:r=50; }\n";
    DataBlock blk;
    blk.loadTextCopy(text.data(), int(text.size()), "traffic.blk");
    traffic_manager()->loadConfig(blk, 0);
    traffic_manager()->viewers = {viewer(Point3(200, 2, 200), 0.3f)};
    for (int i = 0; i < 6000; i++)
      traffic_manager()->act(0.01f);
  }
  ~City() { delete_traffic_road_map(); }
};

// The bodies, those a car drives and the virtual cars, as counters; returns the driven bodies.
size_t count_cars(benchmark::State &state, const TrafficManager &m)
{
  size_t bound = 0;
  for (const auto &b : m.bodies)
    bound += b->car != nullptr;
  state.counters["bodies"] = double(m.bodies.size());
  state.counters["bound"] = double(bound);
  state.counters["virtual"] = double(m.virtualCars.size());
  return bound;
}

void BM_TrafficActStep(benchmark::State &state)
{
  City c;
  TrafficManager &m = *traffic_manager();
  for (auto _ : state)
    m.act(0.01f);
  count_cars(state, m);
  state.counters["roads"] = double(m.railRoads.size());
}
BENCHMARK(BM_TrafficActStep)->Unit(benchmark::kMicrosecond);

void BM_TrafficActTenthStep(benchmark::State &state)
{
  City c;
  TrafficManager &m = *traffic_manager();
  for (auto _ : state)
  {
    traffic_settings.actCounter = 9; // the next act runs the population pass
    m.act(0.01f);
  }
  state.counters["virtual"] = double(m.virtualCars.size());
}
BENCHMARK(BM_TrafficActTenthStep)->Unit(benchmark::kMicrosecond);

// The demo's road loop with its config/traffic.blk, every car in view of a viewer above the loop,
// its rails filled as far as they take cars; the pool holds as many bodies as the argument (the demo's
// 12, or the 50 its roads hold). The act step per bound car is what the bodies' lamps and drivers add to.
void BM_DemoLoopActStep(benchmark::State &state)
{
  std::ifstream in(MVU_DEMO_ROAD_MAP, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  MemoryLoadStream s(bytes.data(), int(bytes.size()));
  s.readInt();
  traffic_settings = TrafficSettings();
  random_seed = 1;
  load_traffic_road_map_section(s, "city", true, false);
  TrafficManager &m = *traffic_manager();
  std::ifstream cfg(MVU_DEMO_TRAFFIC);
  const std::string text((std::istreambuf_iterator<char>(cfg)), std::istreambuf_iterator<char>());
  DataBlock blk;
  blk.loadTextCopy(text.data(), int(text.size()), "traffic.blk");
  blk.setInt("maxCarsCount", int(state.range(0)));
  blk.setReal("maxCarsDensity", 3);
  blk.setReal("frontVisibleDistance", 200);
  blk.setReal("rearVisibleDistance", 200);
  m.loadConfig(blk, 0);
  m.viewers = {viewer(Point3(27, 60, -27), 0)};
  m.firstPass = false;
  for (int i = 0; i < 3000; i++)
    m.act(0.01f);
  for (auto _ : state)
    m.act(0.01f);
  const size_t bound = count_cars(state, m);
  state.counters["us_per_bound_car"] =
    benchmark::Counter(double(bound) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  delete_traffic_road_map();
}
BENCHMARK(BM_DemoLoopActStep)->Arg(12)->Arg(50)->Unit(benchmark::kMicrosecond);

// Pedestrians with the city's road map (no traffic), 4 cars circling over the lattice.
void BM_PedestriansAct(benchmark::State &state)
{
  ped_config = PedConfig();
  random_seed = 1;
  set_pedestrian_density(1);
  const std::vector<uint8_t> bytes = road_map_section(city());
  MemoryLoadStream s(bytes.data(), int(bytes.size()));
  s.readInt();
  // The pedestrians read their block first; the road map goes with them (findRoad for the dodges).
  const std::string text = "frontVisibleAngle:r=90\nfrontVisibleDistance:r=100\nrearVisibleDistance:r=40\n"
                           "maxCharactersCount:i=64\nwalker{ resource:t=\"\" }\n";
  DataBlock blk;
  blk.loadTextCopy(text.data(), int(text.size()), "pedestrians.blk");
  auto *peds = new Pedestrians;
  peds->loadConfig(s, blk);
  s.beginTaggedBlock();
  s.endBlock();
  RoadMap *map = new RoadMap("bench");
  map->load(s);
  peds->createCharacters();
  const Point3 centre(120, 0, 100);
  float t = 0;
  auto drive = [&] {
    peds->cars.clear();
    for (int k = 0; k < 4; k++)
    {
      const float a = t * 20.f / 30.f + float(k) * 1.5707964f; // 20 m/s on a 30 m circle
      PedCar car;
      car.player = true;
      car.pos = centre + Point3(30 * std::cos(a), 0.5f, 30 * std::sin(a));
      car.velocity = Point3(-std::sin(a), 0, std::cos(a)) * 20.f;
      car.capsuleStart = car.pos - car.velocity * 0.1f;
      car.capsuleEnd = car.pos + car.velocity * 0.1f;
      car.capsuleRadius = 1;
      car.halfWidth = 1;
      peds->cars.push_back(car);
    }
    // The viewer rides with the first car, so that points keep coming near and get pedestrians.
    peds->viewers = {viewer(peds->cars[0].pos + Point3(0, 1.5f, 0), -t * 20.f / 30.f)};
    peds->act(0.01f);
    t += 0.01f;
  };
  for (int i = 0; i < 500; i++)
    drive();
  for (auto _ : state)
    drive();
  int walking = 0, onPoints = 0;
  for (const PedCharacterSlot &slot : peds->characterSlots)
    walking += slot.owner != nullptr;
  for (const PedPoint &p : peds->points)
    onPoints += int(p.pedestrians.size());
  state.counters["pedestrians"] = walking;
  state.counters["onPoints"] = onPoints;
  state.counters["far"] = double(peds->farPedestrians.size());
  state.counters["points"] = double(peds->points.size());
  state.counters["slots"] = double(peds->characterSlots.size());
  delete peds;
  delete map;
}
BENCHMARK(BM_PedestriansAct)->Unit(benchmark::kMicrosecond);
} // namespace
