// The demo city's animated prop and crowd fans as the game loads and draws them: the level's walking
// figure moves through its clip, entries that are no character or name a missing state, and fans
// started out of step.
#include "demoCityFixture.h"

#include <animObjects.h>
#include <gameFxParts.h>

#include <animChar/mvu_animCharacter2.h>
#include <dataBlock/mvu_dataBlock.h>
#include <nodeTree/mvu_geomNodeTree.h>

#include <string.h>

namespace
{
class CityProps : public DemoCity
{
protected:
  void beforeLoad() override { install_game_fx_world_hooks(); }
  void TearDown() override
  {
    remove_fans();
    DemoCity::TearDown();
  }
  // The left leg's place along z: +0.3 from the hip at the walk's start, -0.3 at its half.
  static float leftLegZ(IAnimCharacter2 &c) { return c.findNode("Leg_L")->world.col[3].z; }
  static TMatrix placedAt(const Point3 &pos)
  {
    TMatrix tm = TMatrix::IDENT;
    tm.col[3] = pos;
    return tm;
  }
  // One act step and one frame's pose, with the camera in front of the figure.
  void stepAndPose(float dt)
  {
    game_scene().getPart(PART_ANIM_OBJECTS)->act(dt);
    game_scene().getPart(PART_FANS)->act(dt);
    frame(eye, target);
  }
  const Point3 eye{6, 1.2f, -46}, target{6, 1.2f, -50};
};
} // namespace

TEST_F(CityProps, TheLevelsFigureWalksOnThePavementAndIsDrawn)
{
  ASSERT_EQ(animated_object_count(), 1);
  IAnimCharacter2 &figure = *animated_object(0);
  EXPECT_EQ(figure.getPos(false), Point3(6, 0, -50));
  frame(eye, target);
  EXPECT_NEAR(leftLegZ(figure), -50 + 0.3f, 1e-3f);
  stepAndPose(0.5f);
  EXPECT_NEAR(leftLegZ(figure), -50 - 0.3f, 1e-3f);
  stepAndPose(0.25f);
  EXPECT_NEAR(leftLegZ(figure), -50, 1e-3f);

  // Its torso fills the middle of the view; without it the street behind shows there.
  const uint32_t with = at(frame(eye, target), 0.5f, 0.5f);
  unload_animated_objects();
  const uint32_t without = at(frame(eye, target), 0.5f, 0.5f);
  EXPECT_NE(with, without);
  unload_animated_objects(); // twice: nothing left to destroy
  EXPECT_EQ(animated_object_count(), 0);
}

TEST_F(CityProps, OnlyCharacterEntriesBecomePropsAndAMissingStateStartsNothing)
{
  unload_animated_objects();
  DataBlock level;
  const struct
  {
    const char *name, *defAnim;
  } entries[] = {{"demo_pedestrian", "no_such_state"}, {"demo_car_body", "walk"}, {"no_such_resource", "walk"},
    {nullptr, "walk"}, {"demo_pedestrian", ""}};
  for (const auto &e : entries)
  {
    DataBlock *b = level.addNewBlock("object");
    if (e.name)
      b->setStr("name", e.name);
    b->setStr("defAnim", e.defAnim);
  }
  load_animated_objects(level);
  ASSERT_EQ(animated_object_count(), 2);
  IAnimCharacter2 &figure = *animated_object(0);
  EXPECT_EQ(find_anim_state(figure, "no_such_state"), -1);
  EXPECT_GE(find_anim_state(figure, "walk"), 0);
  start_anim_state(figure, -1);
  start_anim_state(figure, 1 << 20);
  stepAndPose(0.5f); // the graph plays as it was
  EXPECT_NEAR(leftLegZ(figure), -0.3f, 1e-3f);
}

TEST_F(CityProps, FansStartOutOfStepAndGoTogether)
{
  create_fan("no_such_resource", "walk", placedAt(Point3(0, 0, -50)), 0);
  create_fan("demo_car_body", "walk", placedAt(Point3(0, 0, -50)), 0);
  EXPECT_EQ(fan_count(), 0);
  create_fan("demo_pedestrian", "walk", placedAt(Point3(5.5f, 0, -50)), 0);
  create_fan("demo_pedestrian", "walk", placedAt(Point3(6.5f, 0, -50)), 0.5f);
  create_fan("demo_pedestrian", "no_such_state", placedAt(Point3(7, 0, -50)), 0.25f);
  ASSERT_EQ(fan_count(), 3);
  frame(eye, target);
  EXPECT_NEAR(leftLegZ(*fan_character(0)), -50 + 0.3f, 1e-3f);
  EXPECT_NEAR(leftLegZ(*fan_character(1)), -50 - 0.3f, 1e-3f);
  EXPECT_NEAR(leftLegZ(*fan_character(2)), -50, 1e-3f);
  stepAndPose(0.5f); // in range: both move on by half a stride
  EXPECT_NEAR(leftLegZ(*fan_character(0)), -50 - 0.3f, 1e-3f);
  EXPECT_NEAR(leftLegZ(*fan_character(1)), -50 + 0.3f, 1e-3f);

  remove_fans();
  EXPECT_EQ(fan_count(), 0);
  remove_fans();
  create_fan("demo_pedestrian", "walk", placedAt(Point3(6, 0, -50)), 0);
  EXPECT_EQ(fan_count(), 1);
}
