// The demo city as the game draws it: the level loaded by the game's own load, the world renderer's
// frame through "WorldRenderer@targtex" and the post chain into the back buffer, from a fixed camera;
// the street lamp's light, the water targets of the frame after water was seen, a loose object's
// projected shadow on the street, loose objects drawn only while seen, and the loose objects'
// resources returned by the unload.
#include "demoCityFixture.h"

#include <gamePhysObject.h>
#include <gamePhysWorld.h>
#include <levelLights.h>

#include <dataBlock/mvu_dataBlock.h>
#include <fx/mvu_islLightRender.h>
#include <gameRes/mvu_gameResSystem.h>
#include <generic/mvu_DObject.h>
#include <fx/mvu_shadowMaps.h>
#include <heightMapLand/mvu_heightmapLand.h>
#include <heightMapLand/mvu_hmlRender.h>
#include <phys/mvu_physResource.h>
#include <scene/mvu_visibility.h>
#include <shaders/mvu_waterRender.h>
#include <testing/mvu_testing.h>
#include <texPack/mvu_texPack.h>

#include <array>
#include <math.h>
#include <string>

namespace
{
class WorldRendererCity : public DemoCity
{
protected:
  void SetUp() override
  {
    DemoCity::SetUp();
    GameScene &scene = game_scene();
    ASSERT_TRUE(scene.land && scene.landRenderer);
    const float pos[2] = {0, -50};
    for (int i = 0; i < 2; i++)
    {
      scene.landRenderer->prepare(pos, *scene.land, false, false);
      scene.land->finishLoading();
    }
  }
  // The demo's crate on the east-west street; null when the level has none there.
  static GamePhysObject *demoCrate()
  {
    if (game_phys_world)
      for (GamePhysObject *o : game_phys_world->objects)
        if ((o->getTm().col[3] - Point3(-24, 0, 1.5f)).length() < 1)
          return o;
    return nullptr;
  }
};

TEST_F(WorldRendererCity, TheFrameShowsTheCityThroughThePostChain)
{
  ASSERT_TRUE(game_phys_world);
  EXPECT_EQ(game_phys_world->objects.size(), 2); // the parked car and the crate of the level's "REpr"
  EXPECT_NE(texmgr_find("WorldRenderer@targtex"), BAD_TEXTUREID);
  const std::vector<uint32_t> px = frame(Point3(14, 18, -78), Point3(0, 2, 0));
  ASSERT_EQ(px.size(), size_t(w) * size_t(h));
  const auto rgb = [](uint32_t p) { return std::array<int, 3>{int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)}; };
  // Above the roofs: the level's dusk sky dome, between its violet and its orange there (the clear
  // colour under it is grey, 0x40), through the chain.
  for (float fx : {0.1f, 0.5f, 0.9f})
  {
    const auto sky = rgb(at(px, fx, 0.05f));
    EXPECT_GT(sky[0], sky[1] + 20) << fx;
    EXPECT_GT(sky[2], sky[1] + 10) << fx;
  }
  // The street ahead: grey asphalt under the warm low sun and the dusk haze (red a little over green
  // and blue); the lot south-east of the crossroads: grass, greener than the street; the west
  // building's warm wall: red over green over blue.
  const auto street = rgb(at(px, 0.42f, 0.8f)), lot = rgb(at(px, 0.75f, 0.75f)), wall = rgb(at(px, 0.15f, 0.35f));
  EXPECT_NEAR(street[1], street[2], 10) << street[0] << " " << street[1] << " " << street[2];
  EXPECT_GE(street[0], street[1]);
  EXPECT_LT(street[0], street[2] + 40);
  EXPECT_GT(lot[1] - lot[0], street[1] - street[0] + 10) << lot[0] << " " << lot[1] << " " << lot[2];
  EXPECT_GT(lot[1], lot[2] + 10) << lot[0] << " " << lot[1] << " " << lot[2];
  EXPECT_GT(wall[0], wall[1] + 10);
  EXPECT_GT(wall[1], wall[2] + 10);
}
// The lamp on the west kerb at z = -30 lights the street at its foot; further up the street, out of
// its radius, the frame is the same with and without the light.
TEST_F(WorldRendererCity, TheStreetLampLightsTheStreetAtItsFoot)
{
  ASSERT_TRUE(isl_light_render);
  ASSERT_EQ(level_light_count(), 1);
  const Point3 eye(-3, 10, -42), foot(-3, 0, -30);
  const std::vector<uint32_t> lit = frame(eye, foot);
  isl_light_render->setSoloId(level_light(0)->id + 1); // only another light's passes: none
  const std::vector<uint32_t> unlit = frame(eye, foot);
  isl_light_render->setSoloId(-1);
  const auto channel = [](uint32_t p, int c) { return int(p >> (16 - 8 * c) & 0xFF); };
  const uint32_t a = at(lit, 0.5f, 0.5f), b = at(unlit, 0.5f, 0.5f);
  EXPECT_GT(channel(a, 0), channel(b, 0) + 30);
  EXPECT_GT(channel(a, 1), channel(b, 1) + 25);
  EXPECT_GT(channel(a, 0) - channel(b, 0), channel(a, 2) - channel(b, 2)); // a warm light
  const uint32_t far_lit = at(lit, 0.5f, 0.12f), far_unlit = at(unlit, 0.5f, 0.12f);
  for (int c = 0; c < 3; c++)
    EXPECT_NEAR(channel(far_lit, c), channel(far_unlit, c), 3) << c;
  // The shadow maps came with the first frame of lights; the lamp casts no shadow and asks for no map.
  ASSERT_TRUE(renderer->shadowMaps);
  EXPECT_EQ(shadow_maps, renderer->shadowMaps);
  EXPECT_EQ(renderer->shadowMaps->entryCount(), 0);
}

// The level's crate as a caster lit from one side: everything its own but the lighting, whose first
// band points up and towards +x at 45 degrees (no ambient part to speak of: no shadow straight down).
struct SideLitCaster final : ShadowCaster
{
  void getBoundingSphere(BSphere3 &out) override { object->getBoundingSphere(out); }
  bool castsShadow() override { return object->castsShadow(); }
  void getLighting(SH3Lighting &out) override
  {
    out = SH3Lighting{};
    out.sh[0] = Color3{0.2f, 0.2f, 0.2f}; // constant: ambient intensity 0.2 less the floor 0.2, none
    out.sh[1] = Color3{0.8f, 0.8f, 0.8f}; // y
    out.sh[3] = Color3{0.8f, 0.8f, 0.8f}; // x
  }
  void renderShadowCaster() override { object->renderShadowCaster(); }
  GamePhysObject *object = nullptr;
};

// The scene's object-shadow slot with one caster, or none.
struct OneCasterShadows final : GameScenePart
{
  void renderTrans() override
  {
    if (caster)
      shadows->addCaster(casters, caster);
    shadows->renderAll(casters);
  }
  ObjectShadows *shadows = ObjectShadows::acquire();
  ShadowCasterList casters;
  ShadowCaster *caster = nullptr;
  ~OneCasterShadows() { shadows->release(); }
};

// The crate held 0.3 m over the east-west street and lit from +x at 45 degrees throws its shadow
// towards -x: the street west of it darkens, the street as far on its lit side does not, nor the street
// far from both. Seen from above.
TEST_F(WorldRendererCity, ALooseObjectsShadowFallsOnTheStreetAwayFromItsLight)
{
  GamePhysObject *crate = demoCrate();
  ASSERT_NE(crate, nullptr);
  TMatrix held = TMatrix::IDENT;
  held.col[3] = Point3(-24, 0.3f, 1.5f);
  crate->setTm(held);
  OneCasterShadows part;
  SideLitCaster caster;
  caster.object = crate;
  GameScenePart *own = game_scene().getPart(PART_OBJECT_SHADOWS);
  game_scene().setPart(PART_OBJECT_SHADOWS, &part);
  const Point3 eye(-24, 10, -1), target(-24, 0, 1.5f);
  frame(eye, target); // the crate's visibility of the frame: a caster casts once it was seen
  const std::vector<uint32_t> without = frame(eye, target);
  part.caster = &caster;
  frame(eye, target);
  const std::vector<uint32_t> with = frame(eye, target);
  game_scene().setPart(PART_OBJECT_SHADOWS, own);
  ASSERT_TRUE(crate->castsShadow());
  // Where a street point lands in the frame, through the frame's view and projection.
  float wk = 1, hk = 1, zn = 0, zf = 0;
  ASSERT_TRUE(Driver3d::getpersp(wk, hk, zn, zf));
  const auto lum_at = [&](const std::vector<uint32_t> &px, const Point3 &p) {
    const Point3 v = current_view_tm * p;
    const uint32_t c = at(px, 0.5f + 0.5f * v.x * wk / v.z, 0.5f - 0.5f * v.y * hk / v.z);
    return int(c >> 16 & 0xFF) + int(c >> 8 & 0xFF) + int(c & 0xFF);
  };
  // The shadow's middle lies 0.8 m west of the crate's (its centre's height); of its width the street
  // shows the part past the crate's west face, at x -24.5 .. -26.
  const Point3 shade(-25.25f, 0, 1.5f), lit(-22.75f, 0, 1.5f), far(-24, 0, -3.5f);
  EXPECT_LE(lum_at(with, shade), lum_at(without, shade) - 5);
  EXPECT_NEAR(lum_at(with, lit), lum_at(without, lit), 1);
  EXPECT_NEAR(lum_at(with, far), lum_at(without, far), 1);
}

// A loose object is drawn, lit and casts only in frames whose view the scene visibility finds it in:
// looking away from the crate leaves it out; looking back brings it in again.
TEST_F(WorldRendererCity, ALooseObjectIsDrawnOnlyWhileTheViewSeesIt)
{
  GamePhysObject *crate = demoCrate();
  ASSERT_NE(crate, nullptr);
  GameScene &scene = game_scene();
  ASSERT_FALSE(scene.sceneVisibility); // the game's module makes it, as here
  scene.sceneVisibility = new SceneVisibility(DataBlock());
  set_scene_visibility(scene.sceneVisibility);
  const Point3 eye(-24, 10, -1);
  const struct
  {
    Point3 target;
    bool seen;
  } views[] = {{Point3(-24, 0, 1.5f), true}, {Point3(-24, 10, -20), false}, {Point3(-24, 0, 1.5f), true}};
  for (const auto &v : views)
  {
    frame(eye, v.target);
    frame(eye, v.target); // the visibility the frame's own camera gives
    EXPECT_EQ(crate->castsShadow(), v.seen) << v.target.z;
  }
  delete scene.sceneVisibility; // and with it the global
  scene.sceneVisibility = nullptr;
  // Without shapes the box is empty, so nothing is ever seen of it.
  BBox3 box;
  crate->getBoundingBox(box);
  EXPECT_FALSE(box.isEmpty());
  const float radius = crate->sphereRadius;
  crate->sphereRadius = -1;
  crate->getBoundingBox(box);
  crate->sphereRadius = radius;
  EXPECT_TRUE(box.isEmpty());
}

// The level's loose objects hold their physics-object resources only while the level lives: after the
// unload the unused ones go, and with them their hold on the physics descriptions.
TEST_F(WorldRendererCity, TheUnloadReturnsTheLooseObjectsResources)
{
  ASSERT_TRUE(game_phys_world);
  std::vector<DObjectRef<DObject>> physics;
  for (GamePhysObject *o : game_phys_world->objects)
    if (o->source && o->source->physics)
      physics.emplace_back(o->source->physics);
  ASSERT_FALSE(physics.empty());
  unload_level();
  free_unused_game_resources();
  for (const DObjectRef<DObject> &p : physics)
    EXPECT_EQ(p->getRefCount(), 2); // the physics factory's record and this test's
}

// The environment views the world renderer asks for, in order: "env" a drawn view, "clear" a cleared one.
class RecordingEnv final : public IGameEnvRenderer
{
public:
  void renderEnvironment() override { calls += "env "; }
  void clearEnvironment() override { calls += "clear "; }
  std::string calls;
};

// Water seen in a frame (its visibility query passing samples) gives the next frame its targets: the
// reflection drawn, the refraction only cleared; without water neither is asked for.
TEST_F(WorldRendererCity, WaterTargetsOnlyInTheFrameAfterWaterWasSeen)
{
  ASSERT_TRUE(water_render);
  RecordingEnv env;
  IGameEnvRenderer *own = renderer->environmentRenderer;
  renderer->environmentRenderer = &env;
  const Point3 eye(14, 18, -78), target(0, 2, 0);
  frame(eye, target);
  EXPECT_EQ(env.calls, "");
  set_camera_look_at(eye, target);
  game_scene().beforeDraw(16000, 0.016f);
  EXPECT_TRUE(Driver3d::beginscene());
  renderer->renderScene(nullptr);
  // As the scene's pass does around a water node: the city drawn again is the query's water.
  water_render->markVisible(nullptr, 0);
  game_scene().renderOpaque();
  water_render->endVisibilityQuery();
  EXPECT_TRUE(Driver3d::endscene());
  EXPECT_EQ(env.calls, "");
  frame(eye, target);
  EXPECT_EQ(env.calls, "env clear ");
  renderer->environmentRenderer = own;
}
} // namespace
