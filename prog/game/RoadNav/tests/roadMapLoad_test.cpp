// Reading the "RdMp" section: what a map holds after the load, and the faults of bad data.
#include "roadTestMaps.h"
#include <byteWriter.h>
#include <debugRender.h>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace
{
// The first block of the tag.
size_t find_tag(const std::vector<uint8_t> &p, const char *tag)
{
  // The search goes byte by byte and knows nothing of blocks, so a name with the same four letters
  // ahead of the block would match first. Adding 4 to i, instead of taking 4 from the size, keeps
  // a payload shorter than a tag from wrapping around.
  for (size_t i = 0; i + 4 <= p.size(); i++)
    if (!memcmp(&p[i], tag, 4))
      return i;
  ADD_FAILURE() << "no block " << tag;
  return 0;
}

// The row of two roads with the first int32 after the tag's first block (its count) replaced.
std::vector<uint8_t> with_count(const char *tag, int32_t count)
{
  std::vector<uint8_t> p = road_map_section(road_row(2));
  std::vector<uint8_t> v;
  put_i32(v, count);
  // Only the four count bytes change. The block's length and its records stay as they were, so a
  // large count claims more than the block holds.
  memcpy(&p[find_tag(p, tag) + 4], v.data(), 4);
  return p;
}

// Runs a whole load and returns the text of the fatal error it ends in, so one test can go through
// many bad payloads.
std::string fault_of(const std::vector<uint8_t> &payload)
{
  return mvu::fatal_text_of([&] { load_road_section(payload); });
}
} // namespace

TEST_F(RoadMapTest, LoadKeepsJointsBordersRoadsAndMesh)
{
  // Two 10 by 10 squares side by side along x: three pairs of joints make 6, and two roads of four
  // borders make 8, less the shared one, so 7.
  RoadMapDesc m = road_row(2);
  m.roads[0].street = "abcde"; // 3 padding bytes
  m.roads[1].street = "abcdefgh"; // none
  // A value other than 1 shows that the field is read as a flag.
  m.roads[1].blocked = 7;
  m.roads[1].minY = -2;
  m.roads[1].maxY = 5;
  // The length differs from the square's side of 10, so the value checked below must come from the
  // section and not from the joints.
  m.roads[1].length = 25;
  add_road_mesh(m);
  RoadMap *map = load_road_map(m);
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->joints.size(), 6u);
  EXPECT_EQ(map->joints[5], Point3(20, 0, 10));
  ASSERT_EQ(map->borders.size(), 7u);
  // Borders point into the map's joints and roads into its borders, so neither list may move its
  // elements once they are linked.
  EXPECT_EQ(map->borders[3].jointA, &map->joints[2]);
  EXPECT_EQ(map->borders[3].jointB, &map->joints[3]);
  ASSERT_EQ(map->roads.size(), 2u);
  const BaseRoad &a = *map->roads[0], &b = *map->roads[1];
  EXPECT_STREQ(a.getStreet(), "abcde");
  EXPECT_STREQ(b.getStreet(), "abcdefgh");
  EXPECT_FALSE(a.isBlocked());
  EXPECT_TRUE(b.isBlocked());
  EXPECT_EQ(b.length, 25);
  EXPECT_EQ(b.minY, -2);
  EXPECT_EQ(b.maxY, 5);
  EXPECT_EQ(b.minX, 10);
  EXPECT_EQ(b.maxX, 20);
  EXPECT_EQ(b.minZ, 0);
  EXPECT_EQ(b.maxZ, 10);
  EXPECT_STREQ(a.groupName, "TrafficRails");
  EXPECT_STREQ(map->borders[0].groupName, "RoadMap");
  ASSERT_EQ(a.bordersCount(), 4);
  EXPECT_EQ(a.getBorder(2), &map->borders[3]);
  // The shared border links both roads, road1 first.
  EXPECT_EQ(map->borders[3].road1, &a);
  EXPECT_EQ(map->borders[3].road2, &b);
  EXPECT_EQ(map->borders[0].road2, nullptr);
  ASSERT_EQ(map->meshVertices.size(), 8u);
  // The ring's corners in driving order: each border's end the next one does not share.
  EXPECT_EQ(map->meshVertices[0].pos, Point3(0, 0, 10));
  EXPECT_EQ(map->meshVertices[2].pos, Point3(10, 0, 0));
  EXPECT_EQ(map->meshVertices[2].tc.x, 10.f / 12.f);
  EXPECT_EQ(map->meshVertices[2].color.u, 0xFFFFFFFFu);
  // Each ring of four corners gives two triangles, so 2 roads * 2 * 3 = 12 indices. They count
  // through the vertices of the whole map, not of one road.
  ASSERT_EQ(map->meshIndices.size(), 12u);
  EXPECT_EQ(map->meshIndices[5], 3) << "a fan: 0 1 2, 0 2 3";
  EXPECT_EQ(map->meshIndices[6], 4) << "the second road's vertices follow";

  EXPECT_EQ(roads_count(), 2);
  EXPECT_EQ(get_road(1), &b);
  EXPECT_EQ(get_road(-1), nullptr);
  EXPECT_NE(mvu::fatal_text_of([] { get_road(2); }).find("invalid road id(2), total count=2"), std::string::npos);
  // In a lookup -1 gives null and only an index past the end is fatal; in a border's data -1 is a
  // fault too, as the bad data cases show.
  EXPECT_EQ(map->joint(-1), nullptr);
  EXPECT_NE(mvu::fatal_text_of([&] { map->joint(6); }).find("RoadNav/roadmap"), std::string::npos);
}

TEST_F(RoadMapTest, NameFieldsArePadded)
{
  struct Case
  {
    const char *name;
    size_t bytes;
  } cases[] = {{"", 4}, {"a", 8}, {"abcde", 12}, {"abcdefgh", 12}};
  // The size is a 4-byte length plus the characters filled up to a multiple of 4: "abcde" takes 4
  // + 5 + 3 = 12 and "abcdefgh" 4 + 8 = 12.
  for (const Case &c : cases)
  {
    std::vector<uint8_t> out;
    put_name(out, c.name);
    EXPECT_EQ(out.size(), c.bytes) << c.name;
  }
  // The first letter goes into the lowest byte, so a tag stored in little-endian order reads as
  // its letters, which find_tag relies on.
  EXPECT_EQ(road_tag("basr"), 0x72736162) << "bytes 62 61 73 72";
}

TEST_F(RoadMapTest, ANewMapReplacesTheOldOne)
{
  RoadMap *first = load_road_map(road_row(1));
  RoadMap *second = load_road_map(road_row(3));
  // The second load has already replaced this map, so only the pointer may be looked at, not what
  // it points to.
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(road_map(), second);
  EXPECT_EQ(roads_count(), 3);
  delete_road_map();
  EXPECT_EQ(road_map(), nullptr);
  EXPECT_EQ(roads_count(), 0);
  EXPECT_EQ(get_road(0), nullptr);
}

// Indexes are tried at the count itself, the first value out of range: 6 of 6 joints, 7 of 7
// borders. In the case of the third road, the copy of road 0 brings along border 3, which already
// links both roads.
TEST_F(RoadMapTest, BadDataEndsInItsFatalError)
{
  // Each case starts from a fresh row of two roads, so one change cannot leak into the next.
  auto with = [](auto change) {
    RoadMapDesc m = road_row(2);
    change(m);
    return road_map_section(m);
  };
  struct Case
  {
    const char *what;
    std::vector<uint8_t> payload;
    // Null where the load just returns false, which load_road_map_section turns into its general
    // error; otherwise a part of the fault's own text.
    const char *fault;
  } cases[] = {
    {"version 2", with([](RoadMapDesc &m) { m.version = 2; }), "unsupported roadmap version [2]"},
    {"version 0", with([](RoadMapDesc &m) { m.version = 0; }), "unsupported roadmap version [0]"},
    {"unknown road tag", with([](RoadMapDesc &m) { m.roads[1].tag = "xxxx"; }), "unsupported road type"},
    {"third road on a border", with([](RoadMapDesc &m) { m.roads.push_back(m.roads[0]); }), "can't link more 2 roads to border!"},
    {"joint index = count", with([](RoadMapDesc &m) { m.borders[2].second = 6; }), "invalid joint(6) total count=6"},
    {"negative joint", with([](RoadMapDesc &m) { m.borders[2].first = -1; }), "invalid joint(-1) total count=6"},
    {"border index = count", with([](RoadMapDesc &m) { m.roads[0].borders[1] = 7; }), "invalid border(7) total count=7"},
    {"negative border", with([](RoadMapDesc &m) { m.roads[1].borders[0] = -3; }), "invalid border(-3) total count=7"},
    {"joint count past the block", with_count("rmjn", 1000), nullptr},
    {"negative joint count", with_count("rmjn", -1), nullptr},
    {"negative road border count", with_count("basr", -1), nullptr},
    {"road border count past the block", with_count("basr", 0x7FFFFFFF), nullptr},
    {"mesh vertex count past the block", with_count("rmms", 5000), nullptr},
    {"name length past the block", with([](RoadMapDesc &m) { m.roads[1].street = "x"; }), nullptr},
    {"mesh index past the vertices", with([](RoadMapDesc &m) { add_road_mesh(m); m.meshIndices[4] = 8; }), nullptr},
    {"negative mesh index", with([](RoadMapDesc &m) { add_road_mesh(m); m.meshIndices[0] = -1; }), nullptr},
  };
  for (Case &c : cases)
    if (!strcmp(c.what, "name length past the block"))
    {
      // The last road's street length (its block ends the roads block before the mesh block).
      std::vector<uint8_t> &p = c.payload;
      const size_t mesh = find_tag(p, "rmms");
      const size_t street = mesh - 4 - 8; // length, "x" and padding, then the mesh block's length
      // This is the lowest byte of the little-endian length, which becomes 64 and so runs past the
      // road's block.
      p[street] = 0x40;
    }
  for (const Case &c : cases)
  {
    const std::string text = fault_of(c.payload);
    EXPECT_NE(text.find(c.fault ? c.fault : "error on load roadmap"), std::string::npos) << c.what << ": " << text;
  }
}

TEST_F(RoadMapTest, CountsBeyondTheDataEndAtTheStreamsEnd)
{
  // A block may claim more than the stream holds: a count within the claim reads on into what follows
  // (whose bytes make no valid joints) or to the stream's end, either of which stops it, and it does
  // not take the memory of its hundred million records first.
  std::vector<uint8_t> p = with_count("rmbr", 100000000);
  // A block's length stands in the 4 bytes ahead of its tag. This one leaves about 21 bytes for
  // each of the 100000000 records, so the count alone does not contradict it.
  std::vector<uint8_t> claim;
  put_i32(claim, 0x7FFFFF00);
  memcpy(&p[find_tag(p, "rmbr") - 4], claim.data(), 4);
  const std::string text = fault_of(p);
  EXPECT_TRUE(text.find("invalid joint(") != std::string::npos || text.find("read error") != std::string::npos) << text;
}

TEST_F(RoadMapTest, TrafficRoadsWithoutTrafficAreBaseRoads)
{
  RoadMapDesc m = road_row(2);
  m.roads[0].tag = "drrd";
  // The tail announces a rail and holds a block for it. The loader has to skip to the end of the
  // road's block, or these bytes would be taken for the next road.
  put_i32(m.roads[0].tail, 1); // one rail, never read without traffic
  put_tagged_block(m.roads[0].tail, road_tag("drrl"), std::vector<uint8_t>(20, 0));
  m.roads[1].tag = "crrd";
  m.roads[1].street = "cross";
  put_i32(m.roads[1].tail, 0);
  add_road_mesh(m);
  RoadMap *map = load_road_map(m);
  ASSERT_EQ(roads_count(), 2);
  EXPECT_TRUE(map->roads[0]->inside(Point3(5, 0, 5)));
  EXPECT_STREQ(map->roads[1]->getStreet(), "cross");
  EXPECT_EQ(map->meshVertices.size(), 8u) << "the mesh block after the roads is read in place";
}

TEST_F(RoadMapTest, StopPointsComeFromTheLevelsBlock)
{
  FILE *f = fopen("config/scenesSettings.blk", "w");
  // Opening for writing does not create a folder, so a failure is first taken to mean that config
  // is missing, and the open is tried once more.
  if (!f)
  {
    ASSERT_EQ(system("mkdir -p config"), 0);
    f = fopen("config/scenesSettings.blk", "w");
  }
  ASSERT_NE(f, nullptr);
  // The level "city/part-1" has to find the block city_part_1: the slash and the hyphen become
  // underscores for the lookup. The block "other" shows that points of another level stay out.
  fputs("city_part_1{ stopPoints{ p:p3=1, 2, 3; q:p3=4, 5, 6; } }\nother{ stopPoints{ p:p3=9, 9, 9; } }\n", f);
  fclose(f);
  // The map is the global one: each made replaces the one before.
  const RoadMap *map = new RoadMap("city/part-1");
  ASSERT_EQ(map->stopPoints.points.size(), 2);
  EXPECT_EQ(map->stopPoints.points[1], Point3(4, 5, 6));
  // The name itself keeps its spelling; only the lookup uses the changed form.
  EXPECT_EQ(map->levelName, "city/part-1");
  map = new RoadMap("");
  EXPECT_EQ(map->stopPoints.points.size(), 0) << "an empty name reads an empty block";
  map = new RoadMap("nowhere");
  EXPECT_EQ(map->stopPoints.points.size(), 0);
  // A map reads this file when it is made, so a file left behind could add stop points to the maps
  // of later tests.
  remove("config/scenesSettings.blk");
}

TEST_F(RoadMapTest, AddStopPointOnlyOffTheRoads)
{
  RoadMap *map = load_road_map(road_row(1));
  // The only road covers x and z from 0 to 10, so x = 5 is on it and x = 15 is beyond its end.
  map->addStopPoint(Point3(5, 1, 5));
  EXPECT_EQ(map->stopPoints.points.size(), 0) << "on a road";
  map->addStopPoint(Point3(15, 1, 5));
  ASSERT_EQ(map->stopPoints.points.size(), 1);
  EXPECT_EQ(map->stopPoints.points[0], Point3(15, 1, 5));
}

TEST_F(RoadMapTest, TheMapJoinsItsDebugRenderGroups)
{
  FILE *f = fopen("settings.blk", "w");
  ASSERT_NE(f, nullptr);
  fputs("debugRender{ enabled:b=yes; RoadMap:b=yes; TrafficRails:b=yes; StopPoints:b=yes; }\n", f);
  fclose(f);
  // The order matters: the settings must be on disk before the registry is made from them, and the
  // registry must exist before the map, whose objects join their groups as they are made.
  create_debug_render_registry();
  DebugRenderRegistry *registry = get_debug_render_registry();
  ASSERT_NE(registry, nullptr);
  ASSERT_EQ(registry->groups.size(), 3);
  load_road_map(road_row(2));
  // The groups stand in the order of the settings: RoadMap, TrafficRails, StopPoints.
  EXPECT_EQ(registry->groups[0]->objects.size(), 7) << "the borders";
  EXPECT_EQ(registry->groups[1]->objects.size(), 2) << "the roads";
  // One object draws the whole list, so it counts once whatever the number of points, even with
  // none.
  EXPECT_EQ(registry->groups[2]->objects.size(), 1) << "the stop points";
  delete_road_map();
  // Deleting the map must take its objects out of the groups, or the registry would go on to draw
  // freed ones.
  for (DebugRenderRegistry::Group *g : registry->groups)
    EXPECT_EQ(g->objects.size(), 0) << g->name.str();
}
