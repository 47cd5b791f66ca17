/*
 * Builds a small road map in memory, sends it through the binary section writer and the loader,
 * and checks the traffic objects that come out. traffic_map is the shared fixture, load does the
 * round trip, and load_fatal does the same but returns the text of the fatal error the reading
 * ends in. The tests change one field of the fixture or start from the text form, then look at
 * traffic_manager() and road_map(), the global state that loading fills. That state outlives a
 * test body, so TearDown drops it.
 */
#include <dataBlock/mvu_dataBlock.h>
#include <ioSys/mvu_memIo.h>
#include <byteWriter.h>
#include <levelLightsText.h>
#include <roadMapWriter.h>
#include <scene/mvu_levelLights.h>
#include <testing/mvu_testing.h>
#include <traffic.h>
#include <trafficRoadMap.h>
#include <gtest/gtest.h>
#include <cstring>

namespace
{
// Two square roads side by side: road 0 with rails, road 1 a cross road; traffic joints 0..3 along x.
RoadMapDesc traffic_map()
{
  RoadMapDesc m;
  m.joints = {{0, 0, 0}, {0, 0, 10}, {10, 0, 0}, {10, 0, 10}, {20, 0, 0}, {20, 0, 10}};
  m.borders = {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {2, 4}, {3, 5}, {4, 5}};
  m.trafficJointPoints = {{0, 0, 5}, {10, 0, 5}, {20, 0, 5}, {10, 0, 8}};
  m.trafficJoints = traffic_joints_block(m.trafficJointPoints);
  RoadDesc a;
  a.tag = "drrd";
  // Border indices go round the square so that neighbours share a joint: 0-1, 0-2, 2-3, 1-3 in
  // joint numbers. The second road does the same with 3, 4, 6, 5, and border 3 belongs to both
  // roads.
  a.borders = {0, 1, 3, 2};
  fit_road_rect(m, a);
  RailDesc plain;
  plain.entry = 0;
  plain.exit = 1;
  // Sampling comes before the copies below, so the other three rails carry the same samples.
  sample_rail(plain, {{0, 0, 5}, {10, 0, 5}}, 4);
  // Links are indices into a.rails as listed below: 3 is arc, 0 is plain, and -1 means no link.
  // The copies inherit this 3, so each of them sets link1 again.
  plain.link1 = 3;
  plain.name = "bus";
  RailDesc park = plain, side = plain, arc = plain;
  park.tag = "prrl", park.link1 = -1, park.name = "", park.entry = 3, park.exit = -1;
  side.tag = "sprl", side.link1 = -1, side.link2 = 0;
  arc.tag = "arrl", arc.link1 = 0, arc.entry = -1, arc.exit = -1;
  // Each value equals its own index, so a dropped or shifted element shows when arc[16] is
  // compared with 16.
  for (int i = 0; i < 17; i++)
    arc.arc[i] = float(i);
  arc.curvatureScale = 2.5f;
  a.rails = {plain, park, side, arc};
  RoadDesc x;
  x.tag = "crrd";
  x.borders = {3, 4, 6, 5};
  fit_road_rect(m, x);
  for (int k = 0; k < 2; k++)
  {
    CrossRoadPhaseDesc p;
    RailDesc sub;
    // Rails of a phase use the same traffic joint numbers as rails of a road: this one starts at
    // joint 1, where plain ends.
    sub.entry = 1;
    sub.exit = 2;
    p.rails = {sub};
    p.duration = 5.f + float(k);
    // Phase 0 gets {0, 1} and phase 1 gets {1, 0}, so the light at index 0 must go from 0 to 1
    // when the phase changes.
    p.lightStates = {k, 1 - k};
    p.crossings = {{k, 7}};
    x.phases.push_back(p);
  }
  CrossRoadLightDesc light;
  light.name = "light_a";
  light.tm.col[3] = Point3(15, 0, 5);
  light.lighting[3] = 0.25f;
  x.lights = {light};
  m.roads = {a, x};
  return m;
}

void load(const RoadMapDesc &m, bool traffic)
{
  const std::vector<uint8_t> bytes = road_map_section(m);
  MemoryLoadStream s(bytes.data(), int(bytes.size()));
  // The section opens with an int of 1 that must be taken off before the loader starts. ASSERT_EQ
  // needs a void function, and a failure here leaves load but not the test that called it.
  ASSERT_EQ(s.readInt(), 1);
  load_traffic_road_map_section(s, "test", traffic);
}

std::string load_fatal(const RoadMapDesc &m)
{
  return mvu::fatal_text_of([&] { load(m, true); });
}
} // namespace

class TrafficRoadMapTest : public ::testing::Test
{
protected:
  void TearDown() override { delete_traffic_road_map(); }
};

TEST_F(TrafficRoadMapTest, RailsLinksPhasesAndLightsRoundTrip)
{
  load(traffic_map(), true);
  TrafficManager *m = traffic_manager();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->joints.size(), 4u);
  ASSERT_EQ(m->railRoads.size(), 1u);
  ASSERT_EQ(m->crossRoads.size(), 1u);
  // The manager's list and the road map point at one and the same road object.
  EXPECT_EQ(road_map()->roads[0].get(), m->railRoads[0]);

  const TrafficRoad &road = *m->railRoads[0];
  ASSERT_EQ(road.rails.size(), 4u);
  TrafficRail *plain = road.rails[0];
  // typeid is needed for the plain kind: the parking, side and arc rails derive from TrafficRail,
  // so a cast to it would accept them too.
  EXPECT_EQ(typeid(*plain), typeid(TrafficRail));
  EXPECT_NE(dynamic_cast<TrafficParkingRail *>(road.rails[1]), nullptr);
  EXPECT_NE(dynamic_cast<TrafficSideParkingRail *>(road.rails[2]), nullptr);
  auto *arc = dynamic_cast<TrafficArcRail *>(road.rails[3]);
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->arc[16], 16.f);
  EXPECT_EQ(arc->curvatureScale, 2.5f);
  EXPECT_EQ(plain->samples.size(), 4u); // int(10 / 4) + 2
  EXPECT_FLOAT_EQ(plain->length, 10.f);
  EXPECT_EQ(plain->sampleStep, 4.f);
  EXPECT_EQ(plain->samples[1].pos.x, 4.f);
  EXPECT_EQ(plain->samples[1].lighting[2], 0.5f);
  EXPECT_EQ(plain->name, "bus");
  EXPECT_EQ(plain->entry, &m->joints[0]);
  EXPECT_EQ(road.rails[1]->exit, nullptr);
  EXPECT_EQ(plain->link1, arc);
  EXPECT_EQ(road.rails[2]->link2, plain);
  EXPECT_EQ(plain->road, &road);
  // plain and side both start at joint 0, and the joint keeps the first of them.
  EXPECT_EQ(m->joints[0].outgoing, plain);
  EXPECT_EQ(m->joints[3].outgoing, road.rails[1]);

  const TrafficCrossRoad &x = *m->crossRoads[0];
  ASSERT_EQ(x.phases.size(), 2u);
  EXPECT_EQ(x.phases[1]->duration, 6.f);
  EXPECT_EQ(x.phases[1]->lightStates, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(x.phases[0]->crossings, (std::vector<std::pair<int32_t, int32_t>>{{0, 7}}));
  // The cross road also lists the rails of its phases together, here one from each of two phases.
  EXPECT_EQ(x.rails.size(), 2u);
  EXPECT_EQ(m->joints[1].outgoing, x.phases[0].get()); // phase 0 is open
  EXPECT_EQ(m->joints[2].incoming, x.phases[0].get());
  ASSERT_EQ(x.lightObjects.size(), 1u);
  EXPECT_EQ(x.lightObjects[0].name, "light_a");
  EXPECT_EQ(x.lightObjects[0].tm.col[3].x, 15.f);
  EXPECT_EQ(x.lightObjects[0].lighting[3], 0.25f);
}

// In the game the cross road's light objects are made from their resources as the road is read, and
// show the first phase's states; no such resource is fatal.
TEST_F(TrafficRoadMapTest, LightObjectsAreMadeFromTheirResourcesAndShowTheFirstPhase)
{
  EXPECT_NE(mvu::fatal_text_of([] { TrafficLightObject light("no_such_light"); }).find(
              "traffic light resource no_such_light not found"),
    std::string::npos);
  EXPECT_NE(mvu::fatal_text_of([] {
    traffic_make_light_object = [](const std::string &name) { return new TrafficLightObject(name); };
    load(traffic_map(), true);
  }).find("traffic light resource light_a not found"),
    std::string::npos);
  // The hook is a global. Left in place, it would end the next load in the same fatal error.
  traffic_make_light_object = nullptr;
  load(traffic_map(), true);
  TrafficCrossRoad &x = *traffic_manager()->crossRoads[0];
  EXPECT_EQ(x.lightObjects[0].object, nullptr); // the traffic's own tests make none
  EXPECT_EQ(x.lightObjects[0].state, 0); // phase 0's state for it
  x.act(5.5f); // past phase 0's 5 s
  EXPECT_EQ(x.lightObjects[0].state, 1);
}

TEST_F(TrafficRoadMapTest, WithoutTrafficTheRoadsAreBaseRoads)
{
  // The same section, with its rails, phases and lights, must still be readable when no traffic is
  // wanted.
  load(traffic_map(), false);
  EXPECT_EQ(traffic_manager(), nullptr);
  ASSERT_EQ(road_map()->roads.size(), 2u);
  EXPECT_EQ(dynamic_cast<TrafficRoadBase *>(road_map()->roads[0].get()), nullptr);
  EXPECT_EQ(road_map()->roads[1]->borders.size(), 4u);
}

TEST_F(TrafficRoadMapTest, BadRailDataEndsInTheFormatsErrors)
{
  // Each case starts again from a fresh traffic_map, so a single broken field is in play at a
  // time.
  RoadMapDesc m = traffic_map();
  m.roads[0].rails[0].exit = 4; // one past the joints
  EXPECT_NE(load_fatal(m).find("error on load roadmap"), std::string::npos);
  m = traffic_map();
  // The road has four rails, so valid links run from 0 to 3.
  m.roads[0].rails[1].link2 = 4;
  EXPECT_NE(load_fatal(m).find("error on load roadmap"), std::string::npos);
  m = traffic_map();
  m.roads[0].rails[0].tag = "prrx";
  const std::string bad = load_fatal(m);
  EXPECT_NE(bad.find("unknown rail type " + std::to_string(road_tag("prrx"))), std::string::npos);
  EXPECT_NE(bad.find("traffic/traffic_roads"), std::string::npos);
  m = traffic_map();
  // The explicit length 4 keeps the two zero bytes, which a plain literal would lose. The message
  // is expected to show a blank for each.
  m.roads[1].phases[0].rails[0].tag = std::string("ab\0\0", 4);
  EXPECT_NE(load_fatal(m).find(", ab  "), std::string::npos);
  m = traffic_map();
  m.roads[1].phases[0].rails[0].tag = "prrl"; // no parking inside a cross road
  EXPECT_NE(load_fatal(m).find("unknown rail type"), std::string::npos);
}

TEST_F(TrafficRoadMapTest, TheTextFormDescribesRailsAndPhases)
{
  // The second rail gives no points or step; its length of 10 shows that it runs straight between
  // its two traffic joints.
  const char *text = "trafficJoint:p3=0,0,5\ntrafficJoint:p3=10,0,5\njoint:p3=0,0,0\njoint:p3=0,0,10\njoint:p3=10,0,0\n"
                     "border:ip2=0,1\nborder:ip2=1,2\nborder:ip2=2,0\n"
                     "road{\ntag:t=\"drrd\"\nborder:i=0\nborder:i=1\nborder:i=2\n"
                     "rail{\nkind:t=\"drrl\"\nfrom:i=0\nto:i=1\npoint:p3=0,0,5\npoint:p3=10,0,5\nstep:r=2\n}\n"
                     "rail{\nfrom:i=1\nto:i=0\n}\n}\n";
  DataBlock b;
  ASSERT_TRUE(b.loadTextCopy(text, int(strlen(text)), "map.blk"));
  const RoadMapDesc m = road_map_from_text(b);
  ASSERT_EQ(m.roads[0].rails.size(), 2u);
  // Length 10 with step 2 gives int(10 / 2) + 2 = 7 samples.
  EXPECT_EQ(m.roads[0].rails[0].samples.size(), 7u);
  EXPECT_FLOAT_EQ(m.roads[0].rails[1].length, 10.f);
  load(m, true);
  ASSERT_EQ(traffic_manager()->railRoads.size(), 1u);
  // No link is written between the rails, so the successor is found through traffic joint 1, where
  // one ends and the other starts.
  EXPECT_EQ(traffic_manager()->railRoads[0]->rails[0]->getNextRail(nullptr), traffic_manager()->railRoads[0]->rails[1]);
}

// The text form's light set, named beside the text: every rail sample and pedestrian point is lit as
// the set lights it there, the lamp's pool brighter than the sky alone; a set that is not there ends
// the writing with a message.
TEST_F(TrafficRoadMapTest, TheTextFormLightsRailsAndPedestriansFromTheLightSet)
{
  const std::string lights = "sky:p3=1, 1, 1\nomni{ pos:p3=0, 4, 5; range:r=6; bodyRadius:r=1; lobe{ color:p3=300, 300, 300; } }\n";
  const std::string map = "lights:t=\"lights.blk\"\ntrafficJoint:p3=0,0,5\ntrafficJoint:p3=20,0,5\n"
                          "joint:p3=0,0,0\njoint:p3=0,0,10\njoint:p3=20,0,0\nborder:ip2=0,1\nborder:ip2=1,2\nborder:ip2=2,0\n"
                          "pedPoint{ pos:p3=20, 0, 0; light:p3=5, 5, 5; }\n"
                          "road{\ntag:t=\"drrd\"\nborder:i=0\nborder:i=1\nborder:i=2\n"
                          "rail{\nfrom:i=0\nto:i=1\npoint:p3=0,0,5\npoint:p3=20,0,5\nstep:r=10\n}\n}\n";
  ASSERT_TRUE(write_bytes_file("lights.blk", std::vector<uint8_t>(lights.begin(), lights.end())));
  ASSERT_TRUE(write_bytes_file("map.blk", std::vector<uint8_t>(map.begin(), map.end())));
  ASSERT_TRUE(write_text_road_map("map.blk", "map.RdMp"));

  DataBlock b;
  ASSERT_TRUE(b.loadTextCopy(map.data(), int(map.size()), "map.blk"));
  // The text is read and lit again in memory, so that the light values can be compared one by one.
  RoadMapDesc m = road_map_from_text(b);
  const std::unique_ptr<LevelLights> set = load_described_lights(read_text_level_lights("lights.blk"));
  light_road_map(m, *set);
  const std::vector<RailSampleDesc> &samples = m.roads[0].rails[0].samples;
  ASSERT_EQ(samples.size(), 4u); // the last one at or past the end
  float want[27];
  // A rail sample is lit 0.7 above its point, a pedestrian point 1 above. With step 10, samples[2]
  // lies at x = 20.
  sample_level_lights(*set, Point3(20, 0.7f, 5), want);
  EXPECT_FLOAT_EQ(samples[2].lighting[0], want[0]);
  EXPECT_FLOAT_EQ(samples[2].lighting[3], want[3]);
  // The lamp hangs 4 - 0.7 = 3.3 above the first lit point, inside its range of 6; the sample at x
  // = 20 is out of its reach.
  EXPECT_GT(samples[0].lighting[0], samples[2].lighting[0] * 1.2f); // under the lamp
  sample_level_lights(*set, Point3(20, 1, 0), want);
  EXPECT_FLOAT_EQ(m.pedPoints[0].lighting[0], want[0]); // the set's, not the text's 5
  load(m, true);
  // Distance 20 with step 10 falls on sample 2 itself, so its value can be compared directly.
  EXPECT_FLOAT_EQ(traffic_manager()->railRoads[0]->rails[0]->getLighting(nullptr, 20)[0], samples[2].lighting[0]);

  const std::string missing = "lights:t=\"none.blk\"\n";
  ASSERT_TRUE(write_bytes_file("missing.blk", std::vector<uint8_t>(missing.begin(), missing.end())));
  EXPECT_FALSE(write_text_road_map("missing.blk", "missing.RdMp"));
}
