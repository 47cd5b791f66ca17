// The demo's road loop with its traffic settings: a minute of act steps with the demo's fixed
// camera as the viewer fills the loop, moves the cars along their rails, keeps them on the road and
// holds them at the crossroads while its lights are red.
#include <dataBlock/mvu_dataBlock.h>
#include <ioSys/mvu_memIo.h>
#include <math/mvu_random.h>
#include <traffic.h>
#include <trafficRoadMap.h>
#include <trafficSettings.h>
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace
{
TMatrix looking(const Point3 &eye, const Point3 &target)
{
  TMatrix m;
  m.col[2] = (target - eye).normalized();
  m.col[0] = (Point3(0, 1, 0) % m.col[2]).normalized();
  m.col[1] = m.col[2] % m.col[0];
  m.col[3] = eye;
  return m;
}
} // namespace

TEST(TrafficDemoLoop, AMinuteOfTrafficDrivesTheLoopAndStaysOnTheRoad)
{
  std::ifstream in(MVU_DEMO_ROAD_MAP, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  MemoryLoadStream s(bytes.data(), int(bytes.size()));
  ASSERT_EQ(s.readInt(), 1);
  traffic_settings = TrafficSettings();
  random_seed = 1;
  load_traffic_road_map_section(s, "city", true);
  TrafficManager *m = traffic_manager();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->railRoads.size(), 7u);
  ASSERT_EQ(m->crossRoads.size(), 1u);
  const TrafficCrossRoad &crossroads = *m->crossRoads[0];
  ASSERT_EQ(crossroads.phases.size(), 2u);
  EXPECT_TRUE(crossroads.phases[1]->subRails.empty()); // the red phase lets nobody through
  std::ifstream cfg(MVU_DEMO_TRAFFIC);
  const std::string text((std::istreambuf_iterator<char>(cfg)), std::istreambuf_iterator<char>());
  DataBlock blk;
  ASSERT_TRUE(blk.loadTextCopy(text.data(), int(text.size()), "traffic.blk"));
  m->loadConfig(blk, 0);
  EXPECT_EQ(m->bodies.size(), 12u);
  m->viewers = {looking(Point3(14, 18, -78), Point3(0, 2, 0))}; // the demo's fixed camera

  std::map<const TrafficCar *, float> travelled;
  size_t mostBound = 0;
  int offRoad = 0, heldAtRed = 0;
  for (int step = 0; step < 6000; step++)
  {
    m->act(0.01f);
    if (crossroads.activePhase == 1)
      for (const TrafficRoad *r : m->railRoads)
        for (const TrafficRail *rail : r->rails)
          for (const TrafficCar *c : rail->cars)
            heldAtRed += rail->exit && (rail->exit->pos - Point3(-3, 0, -6)).length() < 0.01f && c->speed == 0 && c->frontRail == rail;
    size_t bound = 0;
    for (const auto &b : m->bodies)
      if (const TrafficCar *c = b->car.get())
      {
        bound++;
        travelled[c] += c->speed * 0.01f;
        if (!road_map()->findRoad(b->tm.col[3]))
          offRoad++;
      }
    mostBound = std::max(mostBound, bound);
  }
  EXPECT_GT(m->virtualCars.size() + mostBound, 0u);
  EXPECT_GT(mostBound, 0u); // cars drove into view and took bodies
  float farthest = 0;
  for (const auto &t : travelled)
    farthest = std::max(farthest, t.second);
  EXPECT_GT(farthest, 20.f);
  EXPECT_EQ(offRoad, 0);
  EXPECT_GT(heldAtRed, 0); // cars wait at the crossroads' entry from the south while it is red
  delete_traffic_road_map();
}
