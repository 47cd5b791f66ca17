// The character's per-frame behaviour: distance and view choice, one evaluation per act, interrupts,
// placement, clones, secondary motion hooks.
#include "charFixture.h"
#include "../animChar_local.h"

#include <anim/mvu_animGraph.h>
#include <nodeTree/mvu_geomNodeTree.h>
#include <phys/mvu_fastPhys.h>

#include <cmath>

namespace
{
// The tests count graph evaluations by notified: an unchanged count means the graph was not
// evaluated.
struct CountingListener final : IAnimBlendListener
{
  int attached = 0, detached = 0, notified = 0;
  void attach(IAnimCharacter2 *, int) override { attached++; }
  void detach(IAnimCharacter2 *, int) override { detached++; }
  void notify(int) override { notified++; }
};

struct RecordingHandler final : IAnimIrqHandler
{
  // Each call adds one type but three arguments, so those of call n start at args[3 * n].
  std::vector<int> types;
  std::vector<intptr_t> args;
  intptr_t onIrq(int type, intptr_t p1, intptr_t p2, intptr_t p3) override
  {
    types.push_back(type);
    args.insert(args.end(), {p1, p2, p3});
    return 0;
  }
};

struct CountingController final : IAnimCharNodeController
{
  int attachedCount = 0, detachedCount = 0, animatedCount = 0;
  float updatedDt = 0;
  void attached(IAnimCharacter2 *) override { attachedCount++; }
  void detached(IAnimCharacter2 *) override { detachedCount++; }
  void animated(GeomNodeTree &) override { animatedCount++; }
  // Summed, not stored, so a time step handed over twice would show as a doubled total.
  void update(float dt, GeomNodeTree &) override { updatedDt += dt; }
};

// The model's node is called Leg_L, so this lookup relies on names matching without regard to
// case. The local matrix leaves out where the character stands.
Point3 leg_pos(IAnimCharacter2 *c) { return c->findNode("leg_l")->local.col[3]; }
} // namespace

// The factor applies to squared distances: 10 * 10 * 2.25 is 225, the square of 15, and 4 * 4 *
// 2.25 is 36, the square of 6. Both limits are exclusive, so z 6 is no longer animated and z 15 no
// longer drawn. At z -3 the character is behind the camera but within 6, so it is animated without
// being drawn.
TEST_F(CharacterDevice, DistancesDecideDrawingAndAnimation)
{
  // no_render_dist 10 and no_anim_dist 4 with the factor 2.25: limits 15 and 6 along the view.
  const struct
  {
    float z;
    bool visible, animated;
  } cases[] = {{3, true, true}, {5.99f, true, true}, {6, true, false}, {14.9f, true, false}, {15, false, false}, {-3, false, true}};
  for (const auto &c : cases)
  {
    IAnimCharacter2 *ch = loaded();
    CountingListener l;
    ch->setBlendListener(&l, 7);
    ch->setPos(Point3(0, 0, c.z));
    frontCamera();
    ch->act(0.1f);
    ch->beforeRender();
    EXPECT_EQ(ch->isVisible(), c.visible) << c.z;
    EXPECT_EQ(l.notified, c.animated ? 1 : 0) << c.z;
    // The listener dies with this iteration while the character lives until TearDown, so it has to
    // be taken off here.
    ch->setBlendListener(nullptr, 0);
  }
}

// The projection goes in through settm instead of setpersp, and the distance limits then do not
// apply: z 500 is far beyond 10 and 4, yet the character is drawn and animated.
TEST_F(CharacterDevice, WithoutPerspectiveEveryCharacterIsAnimatedAndTestedOnlyByTheView)
{
  IAnimCharacter2 *ch = loaded();
  CountingListener l;
  ch->setBlendListener(&l, 0);
  ch->setPos(Point3(0, 0, 500));
  game_camera_pos = Point3();
  Driver3d::settm(Driver3d::TM_VIEW, &Matrix44::IDENT);
  Matrix44 proj = Matrix44::IDENT;
  proj.m[2][3] = 1;
  proj.m[3][3] = 0;
  Driver3d::settm(Driver3d::TM_PROJ, &proj);
  anim_char_prepare_frame();
  ch->act(0.1f);
  ch->beforeRender();
  EXPECT_TRUE(ch->isVisible());
  EXPECT_EQ(l.notified, 1);
  ch->setBlendListener(nullptr, 0);
}

// An act allows one evaluation, made by the first call that needs the pose. Here beforeRender
// takes it, so the second beforeRender and getPos(true) reuse the result. updateAnimation
// evaluates regardless, and after the next act getPos(true) makes the evaluation itself, which
// brings the count to 3.
TEST_F(CharacterDevice, OneGraphEvaluationPerActUnlessAskedForOne)
{
  IAnimCharacter2 *ch = loaded();
  CountingListener l;
  CountingController ctrl;
  ch->setBlendListener(&l, 3);
  EXPECT_EQ(l.attached, 1);
  ch->setNodeController(&ctrl);
  ch->setNodeController(&ctrl);
  EXPECT_EQ(ctrl.attachedCount, 1);
  ch->setPos(Point3(0, 0, 3));
  frontCamera();
  ch->act(0.25f);
  ch->beforeRender();
  ch->beforeRender();
  ch->getPos(true);
  EXPECT_EQ(l.notified, 1);
  EXPECT_EQ(ctrl.animatedCount, 1);
  EXPECT_FLOAT_EQ(ctrl.updatedDt, 0.25f); // given once, then reset
  ch->updateAnimation();
  EXPECT_EQ(l.notified, 2);
  ch->act(0.25f);
  ch->getPos(true);
  EXPECT_EQ(l.notified, 3);
  ch->setBlendListener(nullptr, 0);
  EXPECT_EQ(l.detached, 1);
  ch->setNodeController(nullptr);
  EXPECT_EQ(ctrl.detachedCount, 1);
}

// At z -50 the character is out of view and past both limits, so the one evaluation comes from the
// forced update alone.
TEST_F(CharacterDevice, ForcedUpdateAnimatesAFarCharacterButDrawsNothing)
{
  IAnimCharacter2 *ch = loaded();
  CountingListener l;
  ch->setBlendListener(&l, 0);
  ch->setPos(Point3(0, 0, -50));
  ch->setForceUpdate(true);
  frontCamera();
  ch->act(0.1f);
  ch->beforeRender();
  EXPECT_EQ(l.notified, 1);
  EXPECT_FALSE(ch->isVisible());
  ch->setBlendListener(nullptr, 0);
}

// The expected values are those of the last key reached, not a blend: 0.1 s is 10 of the clip's
// 100, still on key 0 with z 0.3, and 0.6 s is 60, past key 50 with z -0.3. Different times on a
// and b show that the shared graph keeps its time in each character's own state.
TEST_F(CharacterDevice, TheWalkMovesTheLegsAndClonesWalkOnTheirOwn)
{
  IAnimCharacter2 *a = loaded();
  IAnimCharacter2 *b = keep(a->clone(true));
  EXPECT_EQ(b->getSceneResource(), a->getSceneResource());
  EXPECT_EQ(b->getGraph(), a->getGraph());
  EXPECT_NE(b->getGraphState(), a->getGraphState());
  a->act(0.1f);
  b->act(0.6f);
  a->updateAnimation();
  b->updateAnimation();
  EXPECT_FLOAT_EQ(leg_pos(a).z, 0.3f);
  EXPECT_FLOAT_EQ(leg_pos(b).z, -0.3f);
}

// "Leg" is in both Leg_L and Leg_R, and the first in model order wins. A text found in no name
// falls back to Pelvis.
TEST_F(CharacterDevice, TheCentreNodeIsTheFirstModelNameHoldingTheText)
{
  const struct
  {
    const char *centre, *node;
  } cases[] = {{"elv", "Pelvis"}, {"Leg", "Leg_L"}, {"", "Pelvis"}, {"nothing", "Pelvis"}};
  for (const auto &c : cases)
  {
    write_text("chars/centre.blk", std::string("scene{ dat:t=\"./walker.dsc\"; centerForLod:t=\"") + c.centre + "\"; }\n" + graph_text());
    IAnimCharacter2 *ch = loaded("chars/centre.blk");
    EXPECT_EQ(ch->getCentrePos(), ch->findNode(c.node)->world.col[3]) << c.centre;
  }
}

TEST_F(CharacterDevice, PlacementAndBoundingSphere)
{
  IAnimCharacter2 *ch = loaded();
  ch->setPos(Point3(1, 2, 3));
  ch->setRotation(0, 0, 0);
  EXPECT_EQ(ch->getTm().col[0], Point3(1, 0, 0));
  EXPECT_EQ(ch->getTm().col[2], Point3(0, 0, 1));
  EXPECT_EQ(ch->getTm().col[3], Point3(1, 2, 3));
  ch->setRotation(0, 0, float(M_PI / 2));
  EXPECT_NEAR(ch->getTm().col[0].y, -1, 1e-6);
  EXPECT_NEAR(ch->getTm().col[1].x, 1, 1e-6);
  // The two vectors are parallel, so the cross products behind columns 0 and 2 are zero, while
  // column 1 keeps the given length of 2.
  ch->setTm(Point3(4, 5, 6), Point3(0, 1, 0), Point3(0, 2, 0));
  EXPECT_EQ(ch->getTm().col[0], Point3());
  EXPECT_EQ(ch->getTm().col[2], Point3());
  EXPECT_EQ(ch->getTm().col[1], Point3(0, 2, 0));

  // Root scaled 2 along y: radius 2 x 1, less the centre's height above the root.
  TMatrix tm = TMatrix::IDENT;
  tm.col[1] = Point3(0, 2, 0);
  // Pelvis, the centre node, lies 1 above Root, so the scale lifts it to y 2. The description's
  // radius 1 becomes 2, and taking off that height leaves 0.
  ch->setTm(tm);
  const BSphere3 s = ch->getBoundingSphere();
  EXPECT_FLOAT_EQ(s.r, 2 - 2);
  EXPECT_FLOAT_EQ(s.c.y, 2);
}

// Type -1 is no wildcard: h hears nothing of 9 or 0. A handler added twice for a type is called
// twice, which is why one interrupt 2 leaves two entries in h and one in other.
TEST_F(CharacterDevice, InterruptsReachTheirHandlers)
{
  IAnimCharacter2 *ch = loaded();
  RecordingHandler h, other;
  ch->addIrqHandler(-1, &h);
  ch->addIrqHandler(2, &h);
  ch->addIrqHandler(2, &other);
  ch->addIrqHandler(2, &h);
  IAnimGraphState *state = ch->getGraphState();
  ASSERT_NE(state, nullptr);
  state->sendIrq(2, nullptr, 5, 6);
  state->sendIrq(9, nullptr, 0, 0);
  state->sendIrq(0, nullptr, 0, 0);
  state->sendIrq(0x100000, nullptr, 0, 0); // no director
  EXPECT_EQ(h.types, (std::vector<int>{2, 2}));
  EXPECT_EQ(other.types, (std::vector<int>{2}));
  EXPECT_EQ(other.args, (std::vector<intptr_t>{0, 5, 6}));
  // One removal drops both registrations of h for type 2 and leaves other in place. Removing from
  // a type that was never registered does nothing.
  ch->removeIrqHandler(2, &h);
  ch->removeIrqHandler(40, &h);
  state->sendIrq(2, nullptr, 0, 0);
  EXPECT_EQ(h.types.size(), 2u);
  EXPECT_EQ(other.types.size(), 2u);
}

TEST_F(CharacterDevice, VelocityOutputsAreWrittenOnlyWhenSet)
{
  IAnimCharacter2 *ch = loaded();
  // The nines are markers: a zero found later must have been written by act, as the character has
  // not moved.
  Point3 lin(9, 9, 9), ang(9, 9, 9);
  ch->act(0.1f);
  EXPECT_EQ(lin, Point3(9, 9, 9));
  ch->setVelocityOutputs(&lin, &ang);
  ch->act(0.1f);
  EXPECT_EQ(lin, Point3());
  EXPECT_EQ(ang, Point3());
}

// The leg's z stays at the clip's 0.3 and does not become 0.6, so the clip still drives the node
// and the scale leaves its offset alone.
TEST_F(CharacterDevice, NodeScalesKeepTheBindings)
{
  IAnimCharacter2 *ch = loaded();
  Tab<Point3> scales;
  for (int i = 0; i < ch->getNodeTree()->nodesCount(); i++)
    scales.append(Point3(2, 2, 2));
  ch->setNodeScales(&scales);
  ch->act(0.1f);
  ch->updateAnimation();
  EXPECT_FLOAT_EQ(leg_pos(ch).z, 0.3f);
  EXPECT_EQ(ch->getCentrePos(), ch->findNode("Pelvis")->world.col[3]);
}

namespace
{
struct CountingAction final : FastPhysAction
{
  // Points to the test's own counter, because the action itself is handed over to the system's
  // unique_ptr.
  int *performed;
  explicit CountingAction(int *p) : performed(p) {}
  void perform(FastPhysSystem &) override { ++*performed; }
};
} // namespace

// Setting a new system runs its actions once, and setting the same one again does nothing. The act
// times add up until a refresh, 0.1 + 0.2 = 0.3, and the refresh uses them up. The second refresh
// still performs the actions with a step of 0, hence 1 + 2 = 3 runs.
TEST_F(CharacterDevice, SecondaryMotionGetsTheTimeSinceTheLastRefresh)
{
  IAnimCharacter2 *ch = loaded();
  FastPhysSystem fp;
  int performed = 0;
  fp.updateActions.push_back(std::make_unique<CountingAction>(&performed));
  ch->act(0.5f); // dropped when the system is set
  ch->setFastPhys(&fp);
  EXPECT_EQ(fp.nodeTree, ch->getNodeTree());
  EXPECT_EQ(performed, 1);
  ch->setFastPhys(&fp);
  EXPECT_EQ(performed, 1);
  ch->act(0.1f);
  ch->act(0.2f);
  ch->refreshWorldMatrices();
  EXPECT_FLOAT_EQ(fp.dt, 0.3f);
  ch->refreshWorldMatrices();
  EXPECT_FLOAT_EQ(fp.dt, 0);
  EXPECT_EQ(performed, 3);
  // The system is a local and goes before TearDown destroys the character, so the link is cut
  // first.
  ch->setFastPhys(nullptr);
}

// Unlike beforeRender, prepareRender leaves out the perspective factor, so the limit is 10 instead
// of 15, and it does not evaluate the graph.
TEST_F(CharacterDevice, PrepareRenderTestsThePlainDistanceAndTheView)
{
  const struct
  {
    float z;
    bool visible;
  } cases[] = {{3, true}, {9.9f, true}, {10, false}, {-3, false}};
  for (const auto &c : cases)
  {
    IAnimCharacter2 *ch = loaded();
    CountingListener l;
    ch->setBlendListener(&l, 0);
    ch->setPos(Point3(0, 0, c.z));
    frontCamera();
    ch->act(0.1f);
    ch->prepareRender(true);
    EXPECT_EQ(ch->isVisible(), c.visible) << c.z;
    EXPECT_EQ(l.notified, 0);
    ch->setBlendListener(nullptr, 0);
  }
}

// Render scales multiply the axes of the matrix given to the instance, not its position: with (2,
// 3, 4) column 0 has length 2 and column 2 length 4, while column 3 stays at the node's world
// position.
TEST_F(CharacterDevice, TheInstanceGetsTheNodeMatricesWithTheirRenderScales)
{
  IAnimCharacter2 *ch = loaded();
  ch->setPos(Point3(0, 0, 3));
  Tab<Point3> scales;
  for (int i = 0; i < ch->getNodeTree()->nodesCount(); i++)
    scales.append(Point3(1, 1, 1));
  scales[2] = Point3(2, 3, 4); // Leg_L
  ch->setRenderScales(&scales);
  frontCamera();
  ch->act(0.1f);
  ch->beforeRender();
  DynamicRenderableSceneInstance *inst = static_cast<AnimCharacter2 *>(ch)->getInstance();
  const TMatrix &leg = inst->getNodeTm(2); // model node 2 is Leg_L
  EXPECT_EQ(leg.col[0], Point3(2, 0, 0));
  EXPECT_EQ(leg.col[2], Point3(0, 0, 4));
  EXPECT_EQ(leg.col[3], ch->findNode("Leg_L")->world.col[3]);
  EXPECT_EQ(inst->lodRefNode, 1); // Pelvis
}
