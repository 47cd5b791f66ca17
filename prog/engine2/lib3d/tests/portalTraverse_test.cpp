// The walk through portals: which sectors and objects a camera sees, the outside states, doorway start
// sectors, portals that cross or lie behind the near plane, counts that never go below 0, and the placement
// of moving objects with its hysteresis.
#include "portalRooms.h"

#include <gtest/gtest.h>

namespace
{
constexpr float ZNEAR = 0.1f;

// A [0,8]x[0,8]x[0,6] and B [8,16]x[0,8]x[0,6] share a doorway (y 2..6, z 2..4); B has a window of the same
// size in its far wall (x = 16).
class TwoRooms : public ::testing::Test
{
protected:
  PortalInstancesCleanup cleanup;
  PortalVisibility *pv = nullptr;
  PortalVisObject objA, objB, outsideObj;

  void SetUp() override
  {
    RoomMeshBuilder b;
    b.room(Point3(0, 0, 0), Point3(8, 8, 6), 0, {{1, 2, 2, 6, 4}});
    b.room(Point3(8, 0, 0), Point3(16, 8, 6), 1, {{0, 2, 2, 4, 6}, {1, 2, 2, 6, 4}});
    pv = create_portal_visibility(*b.mesh());
    ASSERT_EQ(pv->sectors.size(), 2);
    pv->addObject(&objA, 0);
    pv->addObject(&objB, 1);
    portal_vis_add_outside_object(&outsideObj);
    // Start from a state with nothing visible.
    look(Point3(4, 4, 3), Point3(-1, 0, 0));
    look(Point3(4, 4, 3), Point3(-1, 0, 0));
  }
  void look(const Point3 &pos, const Point3 &dir)
  {
    portal_vis_compute(look_view(pos, dir), pos, 1.f, 1.f, ZNEAR, nullptr);
  }
  int visible(int s) const { return pv->sectors[s]->visible; }
};

class MovingBox : public DynamicPortalVisObject
{
public:
  bool hasBox = true;
  BBox3 box;
  bool getBoundingBox(BBox3 &out) override
  {
    out = box;
    return hasBox;
  }
  void at(const Point3 &c, float half)
  {
    box.lim[0] = c - Point3(half, half, half);
    box.lim[1] = c + Point3(half, half, half);
  }
};
} // namespace

TEST_F(TwoRooms, LookingAwaySeesOnlyTheCameraRoom)
{
  EXPECT_EQ(visible(0), 2);
  EXPECT_EQ(visible(1), 0);
  EXPECT_EQ(get_portal_outside_state(), 0);
  EXPECT_EQ(objA.visibleCount, 1);
  EXPECT_EQ(objB.visibleCount, 0);
  EXPECT_EQ(outsideObj.visibleCount, 0);
}

TEST_F(TwoRooms, TheDoorwayShowsTheNextRoomAndItsWindowTheOutside)
{
  look(Point3(2, 4, 3), Point3(1, 0, 0));
  EXPECT_EQ(visible(0), 2);
  EXPECT_EQ(visible(1), 1);
  EXPECT_EQ(get_portal_outside_state(), 1);
  EXPECT_EQ(objA.visibleCount, 1);
  EXPECT_EQ(objB.visibleCount, 1);
  EXPECT_EQ(outsideObj.visibleCount, 1);
  // Once per compute, however often it is seen.
  look(Point3(2, 4, 3), Point3(1, 0, 0));
  EXPECT_EQ(outsideObj.visibleCount, 1);
  EXPECT_EQ(objB.visibleCount, 1);
  // Turning away hides them again, and further computes keep the counts at 0.
  for (int k = 0; k < 3; k++)
  {
    look(Point3(2, 4, 3), Point3(-1, 0, 0));
    EXPECT_EQ(objB.visibleCount, 0);
    EXPECT_EQ(outsideObj.visibleCount, 0);
    EXPECT_EQ(objA.visibleCount, 1);
  }
}

TEST_F(TwoRooms, ADoorwayOutOfTheWindowIsNotFollowed)
{
  // The doorway lies to the side, wholly outside the view.
  look(Point3(2, 4, 3), Point3(0, 1, 0));
  EXPECT_EQ(visible(1), 0);
}

TEST_F(TwoRooms, FromOutsideTheWindowLeadsIn)
{
  look(Point3(24, 4, 3), Point3(-1, 0, 0));
  EXPECT_EQ(get_portal_outside_state(), 2);
  EXPECT_EQ(get_visible_sectors().size(), 2);
  EXPECT_EQ(visible(1), 1);
  EXPECT_EQ(visible(0), 1);
  EXPECT_EQ(objB.visibleCount, 1);
  EXPECT_EQ(objA.visibleCount, 1);
  EXPECT_EQ(outsideObj.visibleCount, 1);
  // From outside but facing away: nothing inside.
  look(Point3(24, 4, 3), Point3(1, 0, 0));
  EXPECT_EQ(get_visible_sectors().size(), 0);
  EXPECT_EQ(objB.visibleCount, 0);
  EXPECT_EQ(outsideObj.visibleCount, 1);
}

TEST_F(TwoRooms, ACameraInTheDoorwayStartsInBothRooms)
{
  look(Point3(8, 4, 3), Point3(0, 1, 0));
  EXPECT_EQ(visible(0), 2);
  EXPECT_EQ(visible(1), 2);
  EXPECT_EQ(objA.visibleCount, 1);
  EXPECT_EQ(objB.visibleCount, 1);
}

TEST_F(TwoRooms, ADoorwayNearTheCameraStartsTheRoomBehindIt)
{
  // Inside A only, 0.2 from the doorway: within znear + 0.3 of its box.
  look(Point3(7.8f, 4, 3), Point3(-1, 0, 0));
  EXPECT_EQ(visible(0), 2);
  EXPECT_EQ(visible(1), 2);
}

TEST_F(TwoRooms, APortalAcrossTheNearPlanePassesTheWholeWindow)
{
  // Looking along the doorway wall from 0.5 beside it: the doorway runs from behind to in front of the camera.
  look(Point3(7.5f, 5, 3), Point3(0, 1, 0));
  EXPECT_EQ(visible(0), 2);
  ASSERT_EQ(visible(1), 1);
  const Portal *door = get_portal(pv->sectors[0]->portals[0]);
  ASSERT_EQ(door->clipWindow.size(), 4);
  EXPECT_EQ(door->clipWindow[0], Point2(-1, -1));
  EXPECT_EQ(door->clipWindow[2], Point2(1, 1));
}

TEST_F(TwoRooms, AnObjectInTwoSectorsCountsTwice)
{
  // Registered while nothing is visible.
  look(Point3(24, 4, 3), Point3(1, 0, 0));
  PortalVisObject both;
  pv->addObject(&both, 0);
  pv->addObject(&both, 1);
  EXPECT_EQ(both.visibleCount, 0);
  look(Point3(2, 4, 3), Point3(1, 0, 0));
  EXPECT_EQ(both.visibleCount, 2);
  look(Point3(2, 4, 3), Point3(-1, 0, 0));
  EXPECT_EQ(both.visibleCount, 1);
  look(Point3(24, 4, 3), Point3(1, 0, 0));
  EXPECT_EQ(both.visibleCount, 0);
  look(Point3(24, 4, 3), Point3(1, 0, 0));
  EXPECT_EQ(both.visibleCount, 0);
}

TEST_F(TwoRooms, MovingObjectsArePlacedAgainOnlyWhenTheyLeaveTheirPlacement)
{
  MovingBox m;
  m.at(Point3(12, 4, 3), 0.25f);
  portal_vis_register_object(&m);
  look(Point3(2, 4, 3), Point3(1, 0, 0));
  ASSERT_EQ(m.placed, 1);
  Tab<int32_t> sectors;
  bool outside = true;
  pv->getObjectSectors(&m, sectors, outside);
  ASSERT_EQ(sectors.size(), 1);
  EXPECT_EQ(sectors[0], 1);
  EXPECT_FALSE(outside);
  // Placed with the previous compute's states (B hidden), then counted when B came into view.
  EXPECT_EQ(m.visibleCount, 1);

  const BBox3 placed = m.placedBox;
  m.at(Point3(12.5f, 4, 3), 0.25f);
  look(Point3(2, 4, 3), Point3(1, 0, 0));
  EXPECT_EQ(m.placedBox.lim[0], placed.lim[0]);
  m.at(Point3(13.1f, 4, 3), 0.25f);
  look(Point3(2, 4, 3), Point3(1, 0, 0));
  EXPECT_NE(m.placedBox.lim[0], placed.lim[0]);
  const BBox3 moved = m.placedBox;
  m.at(Point3(13.1f, 4, 3), 0.1f); // less than half its diagonal
  look(Point3(2, 4, 3), Point3(1, 0, 0));
  EXPECT_NE(m.placedBox.lim[0], moved.lim[0]);
  EXPECT_EQ(m.visibleCount, 1);

  // Out of the building: an outside object, seen while the outside is.
  m.at(Point3(20, 4, 3), 0.1f);
  look(Point3(2, 4, 3), Point3(1, 0, 0));
  pv->getObjectSectors(&m, sectors, outside);
  EXPECT_EQ(sectors.size(), 0);
  EXPECT_TRUE(outside);
  EXPECT_EQ(m.visibleCount, 1);
  look(Point3(2, 4, 3), Point3(-1, 0, 0));
  EXPECT_EQ(m.visibleCount, 0);

  // Without a box: always visible, nowhere.
  m.hasBox = false;
  look(Point3(2, 4, 3), Point3(-1, 0, 0));
  EXPECT_EQ(m.visibleCount, 1);
  EXPECT_EQ(m.placed, 0);
  pv->getObjectSectors(&m, sectors, outside);
  EXPECT_EQ(sectors.size(), 0);
  EXPECT_FALSE(outside);

  portal_vis_unregister_object(&m);
  portal_vis_unregister_object(&m); // not registered any more: nothing changes
}

TEST_F(TwoRooms, ADestroyedMovingObjectLeavesEverySectorAndTheMovingList)
{
  MovingBox *gone = new MovingBox;
  gone->at(Point3(12, 4, 3), 0.25f);
  portal_vis_register_object(gone);
  look(Point3(2, 4, 3), Point3(1, 0, 0));
  ASSERT_EQ(gone->placed, 1);
  delete gone; // without unregistering
  MovingBox kept;
  kept.at(Point3(4, 4, 3), 0.25f);
  portal_vis_register_object(&kept);
  // The next computes place only the live object and count sector B's objects without the freed one.
  look(Point3(2, 4, 3), Point3(1, 0, 0));
  look(Point3(2, 4, 3), Point3(-1, 0, 0));
  EXPECT_EQ(kept.placed, 1);
  EXPECT_EQ(kept.visibleCount, 1);
  Tab<int32_t> sectors;
  bool outside = true;
  pv->getObjectSectors(&kept, sectors, outside);
  ASSERT_EQ(sectors.size(), 1);
  EXPECT_EQ(sectors[0], 0);
  EXPECT_EQ(pv->sectors[1]->objects.size(), 1); // objB alone
  portal_vis_unregister_object(&kept);
}

TEST_F(TwoRooms, StartFromMakesAnInstancesSectorsTheStartSectors)
{
  portal_vis_compute(look_view(Point3(24, 4, 3), Point3(1, 0, 0)), Point3(24, 4, 3), 1.f, 1.f, ZNEAR, pv);
  EXPECT_EQ(visible(0), 2);
  EXPECT_EQ(visible(1), 2);
  EXPECT_EQ(get_portal_outside_state(), 0);
  EXPECT_EQ(objB.visibleCount, 1);
}

TEST(PortalTraverse, TwoWindowsInViewCountTheOutsideOnce)
{
  PortalInstancesCleanup cleanup;
  RoomMeshBuilder b;
  // Windows in the +x and +y walls, both in view from the opposite corner.
  b.room(Point3(0, 0, 0), Point3(8, 8, 6), 0, {{1, 5, 2, 7, 4}, {3, 2, 5, 4, 7}});
  PortalVisibility *pv = create_portal_visibility(*b.mesh());
  ASSERT_EQ(get_outside_portal_ids().size(), 2);
  PortalVisObject outside;
  portal_vis_add_outside_object(&outside);
  const Point3 pos(2, 2, 3);
  portal_vis_compute(look_view(pos, Point3(1, 1, 0)), pos, 1.f, 1.f, ZNEAR, nullptr);
  EXPECT_EQ(get_portal_outside_state(), 1);
  for (int id : {get_outside_portal_ids()[0], get_outside_portal_ids()[1]})
    EXPECT_GT(get_portal(id)->clipWindow.size(), 0) << id;
  EXPECT_EQ(outside.visibleCount, 1);
  portal_vis_compute(look_view(pos, Point3(-1, -1, 0)), pos, 1.f, 1.f, ZNEAR, nullptr);
  EXPECT_EQ(get_portal_outside_state(), 0);
  EXPECT_EQ(outside.visibleCount, 0);
  pv->destroy();
}
