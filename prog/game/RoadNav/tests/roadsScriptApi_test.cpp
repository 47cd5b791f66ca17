// The roads' script API: the scene functions, BaseRoad and RoadBorder as scripts see them, and the
// handles that go with the road map.
#include "roadTestMaps.h"
#include <bindSquirrel/mvu_sqBind.h>
#include <roadsScriptApi.h>
#include <sqplus/mvu_sqplus.h>
#include <string>

namespace
{
// Each test gets a Squirrel VM of its own, with the math and roads APIs registered in it. Answers
// are compared as text.
class RoadsScriptTest : public RoadMapTest
{
protected:
  void SetUp() override
  {
    RoadMapTest::SetUp();
    init_squirrel_vm();
    register_math_api();
    register_roads_script_api();
  }
  void TearDown() override
  {
    // Deleting the road map also invalidates the script handles to its roads and borders, so it
    // comes before the VM that holds them is shut down.
    RoadMapTest::TearDown();
    shutdown_squirrel_vm();
  }
  static SquirrelObject run(const std::string &text)
  {
    return SquirrelVM::RunScript(SquirrelVM::CompileBuffer(text.c_str(), "test"));
  }
  // The parentheses let the expression be anything with a value, even a function called on the
  // spot. Whole floats print without a fraction, so a centre at x 5 compares equal to "5".
  static std::string text(const std::string &expression) { return run("return (" + expression + ").tostring();").ToString(); }
  // Gives "ok" when the statement runs through, otherwise the text of what it threw. It sees
  // script errors only; a fatal error is caught with fatal_text_of.
  static std::string error_of(const std::string &statement)
  {
    SquirrelObject r = run("local r = \"ok\"; try { " + statement + " } catch (e) { r = e } return r;");
    return r.GetType() == OT_STRING ? r.ToString() : "(not a string)";
  }
};
} // namespace

TEST_F(RoadsScriptTest, WithoutARoadMap)
{
  // With no map the questions answer zero, null or false and raise no error, so scripts can ask
  // them on levels without roads.
  EXPECT_EQ(text("::scene.roadsCount()"), "0");
  EXPECT_EQ(text("::scene.findRoad(::Point3(1, 2, 3)) == null"), "true");
  EXPECT_EQ(text("::scene.getRoad(0) == null"), "true");
  EXPECT_EQ(text("::scene.nearestRoadBorder(::Point3(1, 2, 3)) == null"), "true");
  EXPECT_EQ(text("::scene.roadsFindPath(::Point3(), null, ::Point3(), null)"), "false");
  EXPECT_EQ(text("::scene.roadsPathBordersCount()"), "0");
  EXPECT_EQ(text("::scene.roadsPathBorder(0) == null"), "true");
  EXPECT_EQ(error_of("::scene.addStopPoint(::Point3(1, 2, 3));"), "ok");
  // Argument types are checked even when there is no map to ask.
  EXPECT_EQ(error_of("::scene.findRoad(1);"), "Incorrect function argument");
  // A road or border of a script's own owns nothing of a map.
  EXPECT_EQ(text("::BaseRoad().inside(::Point3(0, 0, 0))"), "false");
  EXPECT_EQ(text("::BaseRoad().bordersCount()"), "0");
  EXPECT_EQ(text("::BaseRoad().getStreet()"), "");
  EXPECT_EQ(text("::RoadBorder().getLength()"), "0");
}

TEST_F(RoadsScriptTest, RoadsAndBordersOfTheMap)
{
  RoadMapDesc m = road_row(3);
  m.roads[1].street = "middle";
  load_road_map(m);
  EXPECT_EQ(text("::scene.roadsCount()"), "3");
  // Road 1 covers x 10 to 20 and heights 0 to 3, so this point lies in it.
  EXPECT_EQ(text("::scene.findRoad(::Point3(15, 1, 5)).getStreet()"), "middle");
  EXPECT_EQ(text("::scene.findRoad(::Point3(15, 1, 5)).isEqual(::scene.getRoad(1))"), "true");
  EXPECT_EQ(text("::scene.getRoad(0).isNeighbour(::scene.getRoad(1))"), "true");
  EXPECT_EQ(text("::scene.getRoad(0).isNeighbour(null)"), "false");
  EXPECT_EQ(text("::scene.getRoad(0).getCenter().x"), "5");
  EXPECT_EQ(text("::scene.getRoad(0).inside(::Point3(5, 0, 5))"), "true");
  EXPECT_EQ(text("::scene.getRoad(0).isBlocked()"), "false");
  EXPECT_EQ(text("::scene.getRoad(0).bordersCount()"), "4");
  // Roads 0 and 1 share the cross border at x 10. Roads 0 and 2 do not touch, hence the null after
  // it.
  EXPECT_EQ(text("::scene.getRoad(0).getSplitBorder(::scene.getRoad(1)).getPos().x"), "10");
  EXPECT_EQ(text("::scene.getRoad(0).getSplitBorder(::scene.getRoad(2)) == null"), "true");
  // The index runs along the road's ring {0, 1, 3, 2}, not the map's borders: getBorder(2) is map
  // border 3, the side towards road 1, and getBorder(0) is the open west end.
  EXPECT_EQ(text("::scene.getRoad(0).getBorder(2).getNextRoad(::scene.getRoad(0)).getStreet()"), "middle");
  EXPECT_EQ(text("::scene.getRoad(0).getBorder(0).getNextRoad(::scene.getRoad(0)) == null"), "true");
  EXPECT_EQ(text("::scene.getRoad(0).getBorder(0).isEqual(::scene.nearestRoadBorder(::Point3(-3, 0, 5)))"), "true");
  EXPECT_EQ(text("::scene.getRoad(0).getBorder(0).getLength()"), "10");
  // The vector runs from jointB (z 10) to jointA (z 0), so its z is (0 - 10) / 10 = -1.
  EXPECT_EQ(text("::scene.getRoad(0).getBorder(0).getVector().z"), "-1");
  EXPECT_EQ(text("::scene.getRoad(0).getBorder(0).distanceTo(::Point3(-3, 0, 5))"), "3");
  // South, west and east of the ring: after south the ring meets east before west, and east's
  // jointB belongs to the north border that follows, so the answer is true.
  EXPECT_EQ(text("::scene.getRoad(0).checkDirection(::scene.getRoad(0).getBorder(1), ::scene.getRoad(0).getBorder(0),"
                 " ::scene.getRoad(0).getBorder(2))"),
    "true");
  // getGate writes into the points passed to it, so the script needs locals to read them back. One
  // unit in from the joints at z 0 and 10 gives 1 and 9.
  EXPECT_EQ(text("(function() { local a = ::Point3(), b = ::Point3(); ::scene.getRoad(0).getBorder(0).getGate(1, a, b);"
                 " return a.z + \",\" + b.z })()"),
    "1,9");
  EXPECT_EQ(text("::scene.getRoad(0).getTrafficDirection(::Point3(5, 0, 5), ::Point3())"), "false");

  // Four borders make 3 the last index. Scripts get an error here where the C++ getBorder returns
  // null.
  EXPECT_EQ(error_of("::scene.getRoad(0).getBorder(4);"), "border index out of range");
  EXPECT_EQ(error_of("::scene.getRoad(0).getBorder(-1);"), "border index out of range");
  // Once a map is loaded, a bad road index is a fatal error and not a script error, so error_of
  // would not do.
  EXPECT_NE(mvu::fatal_text_of([] { run("::scene.getRoad(3);"); }).find("invalid road id(3), total count=3"), std::string::npos);
}

// A road kind with a traffic direction answers it to scripts; base roads have none.
TEST_F(RoadsScriptTest, TheTrafficDirectionIsTheRoadKinds)
{
  struct OneWay final : BaseRoad
  {
    OneWay() : BaseRoad("RoadMap") {}
    bool getTrafficDirection(const Point3 &p, Point3 &direction) const override
    {
      direction = Point3(0, 0, p.x > 0 ? 1.f : -1.f);
      return true;
    }
  };
  RoadMap *map = load_road_map(road_row(2));
  // The row's roads take indices 0 and 1, so the added road is getRoad(2). The map owns it from
  // here on.
  map->roads.push_back(std::make_unique<OneWay>());
  EXPECT_EQ(text("::scene.getRoad(0).getTrafficDirection(::Point3(5, 0, 5), ::Point3())"), "false");
  // The direction comes back through the script's own point d, while the return value only tells
  // whether there is one.
  EXPECT_EQ(text("(function() { local d = ::Point3(); local on = ::scene.getRoad(2).getTrafficDirection(::Point3(1, 0, 0), d);"
                 " return on + \",\" + d.z })()"),
    "true,1");
  EXPECT_EQ(text("(function() { local d = ::Point3(); ::scene.getRoad(2).getTrafficDirection(::Point3(-1, 0, 0), d);"
                 " return d.z })()"),
    "-1");
}

TEST_F(RoadsScriptTest, PathsAndStopPoints)
{
  RoadMap *map = load_road_map(road_row(3));
  // Both points lie off the row, so the path runs from entry to entry: borders at x 0, 10, 20 and
  // 30.
  EXPECT_EQ(text("::scene.roadsFindPath(::Point3(-3, 0, 5), null, ::Point3(33, 0, 5), null)"), "true");
  EXPECT_EQ(text("::scene.roadsPathBordersCount()"), "4");
  EXPECT_EQ(text("::scene.roadsPathBorder(1).getPos().x"), "10");
  EXPECT_EQ(text("::scene.roadsPathBorder(3).getPos().x"), "30");
  EXPECT_EQ(error_of("::scene.roadsPathBorder(4);"), "path border index out of range");
  // Between points inside roads 0 and 2 only the borders at x 10 and 20 are passed, and this path
  // replaces the one before.
  EXPECT_EQ(text("::scene.roadsFindPath(::Point3(5, 0, 5), ::scene.getRoad(0), ::Point3(25, 0, 5), ::scene.getRoad(2))"),
    "true");
  EXPECT_EQ(text("::scene.roadsPathBordersCount()"), "2");
  run("::scene.addStopPoint(::Point3(5, 1, 5)); ::scene.addStopPoint(::Point3(5, 1, 15));");
  // The point at z 5, inside road 0, is not in the list; the one at z 15, beside the row, is.
  ASSERT_EQ(map->stopPoints.points.size(), 1);
  EXPECT_EQ(map->stopPoints.points[0], Point3(5, 1, 15));
}

TEST_F(RoadsScriptTest, HandlesGoWithTheRoadMap)
{
  load_road_map(road_row(2));
  // Root table slots outlive the run call, so the handles are still there after the map is
  // deleted. They are reached in three ways: a road, its border and a border of the path.
  run("::road <- ::scene.getRoad(0); ::border <- ::road.getBorder(0); ::path <- ::scene.roadsFindPath(::Point3(-3, 0, 5),"
      " null, ::Point3(23, 0, 5), null) ? ::scene.roadsPathBorder(0) : null;");
  EXPECT_EQ(text("::road.bordersCount()"), "4");
  delete_road_map();
  // A handle whose map is gone raises a script error instead of reaching freed memory.
  EXPECT_EQ(error_of("::road.bordersCount();"), "Invalid Instance Type");
  EXPECT_EQ(error_of("::border.getLength();"), "Invalid Instance Type");
  EXPECT_EQ(error_of("::path.getLength();"), "Invalid Instance Type");
  EXPECT_EQ(text("::scene.roadsPathBordersCount()"), "0");
}
