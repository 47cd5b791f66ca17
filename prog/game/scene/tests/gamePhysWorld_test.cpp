// The physical world's lifetime and act order: one world at a time, joined to the game scene's slot,
// scripted objects acted last to first (one may go in its own act), a paused world steps nothing.
#include <gamePhysWorld.h>
#include <gameScene.h>

#include <phys/mvu_physNovodeX.h>
#include <gtest/gtest.h>
#include <string>

namespace
{
std::string order;

class Scripted final : public GameScriptedObject
{
public:
  Scripted(char name, bool leaves) : name(name), leaves(leaves) { game_phys_world->addScriptedObject(this); }
  ~Scripted() { game_phys_world->removeScriptedObject(this); }
  void act(float) override
  {
    order += name;
    if (leaves)
      delete this;
  }
  void beforeRender(float) override {}
  void render() override {}
  void renderTrans() override {}
  char name;
  bool leaves;
};

TEST(GamePhysWorld, OneWorldAtATimeInTheScenesSlot)
{
  new GamePhysWorld;
  GamePhysWorld *first = game_phys_world;
  EXPECT_TRUE(game_scene().getPart(PART_PHYS_WORLD));
  EXPECT_FALSE(first->getPhysWorld());
  new GamePhysWorld; // deletes the first
  EXPECT_NE(game_phys_world, nullptr);
  EXPECT_TRUE(game_scene().getPart(PART_PHYS_WORLD));
  delete game_phys_world;
  EXPECT_EQ(game_phys_world, nullptr);
  EXPECT_FALSE(game_scene().getPart(PART_PHYS_WORLD));
}

TEST(GamePhysWorld, ScriptedObjectsActLastToFirstAndMayLeaveInTheirAct)
{
  new GamePhysWorld;
  Scripted *a = new Scripted('a', false);
  new Scripted('b', true);
  Scripted *c = new Scripted('c', false);
  order.clear();
  game_phys_world->act(0.01f);
  EXPECT_EQ(order, "cba");
  EXPECT_EQ(game_phys_world->scriptedObjects.size(), 2);
  order.clear();
  game_phys_world->paused = true; // the scripted objects still act
  game_phys_world->act(0.01f);
  EXPECT_EQ(order, "ca");
  delete a;
  delete c;
  EXPECT_EQ(game_phys_world->scriptedObjects.size(), 0);
  EXPECT_FALSE(game_phys_world->removeObject(nullptr));
  delete game_phys_world;
}
} // namespace
