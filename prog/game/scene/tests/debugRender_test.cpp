// Debug-render groups from settings.blk, the console command and its save, and the segment helpers.
#include "sceneTestConsole.h"

#include <debugRender.h>

#include <dataBlock/mvu_dataBlock.h>
#include <gtest/gtest.h>

namespace
{
// Checks the debug-render registry through its settings file and console command, and two geometry
// helpers through tables of cases. The registry reads its groups when constructed, so a test
// writes settings.blk first and builds the registry after. Commands then go in as lists of words,
// and the tests look at the console's text and at the file written back. The counting object
// serves as the drawable where membership in a group is tested.
struct CountingObject final : DebugRenderObject
{
  explicit CountingObject(const char *group) : DebugRenderObject(group) {}
  void render() override { renders++; }
  int renders = 0;
};

struct DebugRenderTest : testing::Test, SceneFileTest
{
  bool command(std::initializer_list<const char *> words)
  {
    // The words are copied into an array for the pointer and count that processCommand takes; an
    // empty list arrives as a count of 0.
    std::vector<const char *> list(words);
    return registry->processCommand(list.data(), int(list.size()));
  }
  void make(const char *settings)
  {
    write_test_file("settings.blk", settings);
    registry = std::make_unique<DebugRenderRegistry>();
  }
  // Built by each test and not by the fixture, because the settings have to be in place, or
  // deliberately absent, beforehand.
  std::unique_ptr<DebugRenderRegistry> registry;
};
} // namespace

TEST_F(DebugRenderTest, GroupsComeFromTheBlockInOrder)
{
  make("debugRender{ enabled:b=yes; phys:b=no; RoadMap:b=yes; ENABLED:b=no; }\n");
  EXPECT_TRUE(registry->enabled);
  // ENABLED differs from the switch's name only in case, so it makes no group, and its "no" does
  // not override the first value.
  ASSERT_EQ(registry->groups.size(), 2);
  EXPECT_STREQ(registry->groups[0]->name.str(), "phys");
  EXPECT_FALSE(registry->groups[0]->enabled);
  EXPECT_STREQ(registry->groups[1]->name.str(), "RoadMap");
  EXPECT_TRUE(registry->groups[1]->enabled);
}

TEST_F(DebugRenderTest, WithoutSettingsThereAreNoGroupsAndTheSwitchIsOff)
{
  registry = std::make_unique<DebugRenderRegistry>();
  EXPECT_FALSE(registry->enabled);
  EXPECT_EQ(registry->groups.size(), 0);
}

TEST_F(DebugRenderTest, TogglingAGroupPrintsAndRewritesSettings)
{
  make("general{ language:t=\"english\"; }\ndebugRender{ enabled:b=yes; phys:b=no; }\n");
  // The command has a short name, and group names match in any case; the reply uses the spelling
  // from the settings.
  EXPECT_TRUE(command({"DR", "PHYS"}));
  EXPECT_EQ(console.out, "\n render phys on");
  // Loaded afresh, so the checks see what reached the file and not the registry's own state.
  DataBlock saved("settings.blk");
  EXPECT_TRUE(saved.getBlockByNameEx("debugRender")->getBool("phys", false));
  EXPECT_TRUE(saved.getBlockByNameEx("debugRender")->getBool("enabled", false));
  EXPECT_STREQ(saved.getBlockByNameEx("general")->getStr("language", ""), "english"); // the rest is kept
  EXPECT_TRUE(read_test_file("settings.blk.new").empty());                       // renamed over, nothing left
}

TEST_F(DebugRenderTest, OnOffUsageAndUnknownNames)
{
  make("debugRender{ phys:b=no; traffic:b=yes; }\n");
  EXPECT_TRUE(command({"debugrender", "on"}));
  EXPECT_EQ(console.out, "\ndebugRender enabled");
  // The settings had no such entry; switching on adds it to the block.
  EXPECT_TRUE(DataBlock("settings.blk").getBlockByNameEx("debugRender")->getBool("enabled", false));
  console.out.clear();
  EXPECT_TRUE(command({"DR", "off"}));
  EXPECT_EQ(console.out, "\ndebugRender disabled");
  console.out.clear();
  EXPECT_TRUE(command({"DR"}));
  EXPECT_EQ(console.out, "\ntype debugRender {on|off} or\ntype debugRender [group name]\nGroup names:\nphys\ntraffic");
  // False for an unknown group, for another command's word and for no words at all.
  EXPECT_FALSE(command({"DR", "nothing"}));
  EXPECT_FALSE(command({"d3d", "phys"}));
  EXPECT_FALSE(command({}));
}

TEST_F(DebugRenderTest, ObjectsJoinTheirGroupByName)
{
  make("debugRender{ enabled:b=yes; phys:b=yes; traffic:b=no; }\n");
  CountingObject phys("PHYS"), traffic("traffic"), roads("RoadMap");
  EXPECT_TRUE(registry->add(&phys));
  EXPECT_TRUE(registry->add(&traffic));
  // The settings name no such group, and adding an object does not make one.
  EXPECT_FALSE(registry->add(&roads));
  EXPECT_EQ(registry->groups[0]->objects.size(), 1);
  registry->remove(&phys);
  EXPECT_EQ(registry->groups[0]->objects.size(), 0);
}

TEST_F(DebugRenderTest, DamagedSettingsAreNotWrittenOver)
{
  // A length-prefixed text container whose length runs past the file's end.
  const std::string damaged("\0\0SB\xff\0\0\0\0blkdebugRender{phys:b=no;}", 32);
  // The explicit length above keeps the zero bytes, at which a plain C string would end.
  write_test_file("settings.blk", damaged);
  registry = std::make_unique<DebugRenderRegistry>();
  EXPECT_EQ(registry->groups.size(), 0);
  EXPECT_NE(console.out.find("settings.blk could not be read"), std::string::npos);
  // The switch still works for this session, but the file has to keep its bytes: saving over it
  // would lose settings that could not be read.
  EXPECT_TRUE(command({"DR", "on"}));
  EXPECT_EQ(read_test_file("settings.blk"), damaged);
}

TEST(SegmentsIntersectXz, Cases)
{
  // Touching counts as meeting, and y is ignored. The last pair lies on the parallel lines z = x
  // and z = x - 1.5 with overlapping bounding boxes, so a box test alone would wrongly say they
  // meet.
  const struct
  {
    const char *what;
    Point3 a0, a1, b0, b1;
    bool meet;
  } cases[] = {
    {"crossing", {0, 0, 0}, {2, 0, 2}, {0, 0, 2}, {2, 0, 0}, true},
    {"collinear overlap", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, true},
    {"parallel one apart", {0, 0, 0}, {2, 0, 0}, {0, 0, 1}, {2, 0, 1}, false},
    {"end on the other", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 0, 5}, true},
    {"heights do not count", {0, -9, 0}, {2, 9, 2}, {0, 4, 2}, {2, 0, 0}, true},
    {"apart", {0, 0, 0}, {1, 0, 1}, {3, 0, 0}, {4, 0, 1}, false},
    {"boxes overlap, lines miss", {0, 0, 0}, {2, 0, 2}, {1.5f, 0, 0}, {2, 0, 0.5f}, false},
  };
  // The row's name is printed on failure, since all rows share one check.
  for (const auto &c : cases)
    EXPECT_EQ(segments_intersect_xz(c.a0, c.a1, c.b0, c.b1), c.meet) << c.what;
}

TEST(DistanceToSegment, IsThePlainPointToSegmentDistance)
{
  // Past an end the distance is to that end point: (13, 0, 4) lies 3 beyond s1 and 4 to the side,
  // which gives 5. Height counts here, as "before s0" shows. The last row has a segment of length
  // 0, where projecting onto it would divide by zero.
  const struct
  {
    const char *what;
    Point3 s0, s1, p;
    float d;
  } cases[] = {
    {"beside the middle", {0, 0, 0}, {10, 0, 0}, {5, 0, 3}, 3},
    {"beyond s1", {0, 0, 0}, {10, 0, 0}, {13, 0, 4}, 5},
    {"before s0", {0, 0, 0}, {10, 0, 0}, {-3, 4, 0}, 5},
    {"on the segment", {0, 0, 0}, {10, 0, 0}, {7, 0, 0}, 0},
    {"at s1", {0, 0, 0}, {10, 0, 0}, {10, 0, 0}, 0},
    {"a point segment", {1, 1, 1}, {1, 1, 1}, {1, 1, 4}, 3},
  };
  for (const auto &c : cases)
    EXPECT_NEAR(distance_to_segment(c.s0, c.s1, c.p), c.d, 1e-5f) << c.what;
}
