// The passes the renderer answers per object box and the variables of each pass.
#include "islFixture.h"

#include <osApiWrappers/mvu_timer.h>

namespace
{
// Checks the renderer through what a draw call would see: the number of passes for a box, then the
// global shader variables after each setPass. The tests make a renderer, add lights, call a
// prepare function and step through the passes with the same additive choice. Since an object
// without lights also gets one pass, the count often can't tell whether a light was chosen, and
// num_lights is read as well. Some tests put a marker value into a variable first to show that a
// call leaves it alone.
BBox3 unit_box(const Point3 &c)
{
  BBox3 b;
  b.lim[0] = c - Point3(1, 1, 1);
  b.lim[1] = c + Point3(1, 1, 1);
  return b;
}

// The length of passTypes is also the expected number of passes, and numLights must have the same
// length.
struct PassCase
{
  const char *name;
  int lights;
  bool basePass, additive;
  std::vector<int> passTypes, numLights;
};

class IslPasses : public IslDevice
{
};
} // namespace

TEST_F(IslPasses, PassTable)
{
  // The last row asks for a base pass but draws additively, so no pass is spent on the base: the
  // three lights fill passes 0 to 2 and the fourth is left with none.
  const PassCase cases[] = {
    {"no light", 0, false, false, {2}, {0}},
    {"three lights", 3, false, false, {2, 3, 3}, {1, 1, 1}},
    {"base pass", 3, true, false, {2, 3, 3, 3}, {0, 1, 1, 1}},
    {"additive", 3, true, true, {3, 3, 3, 3}, {1, 1, 1, 0}},
  };
  for (const PassCase &c : cases)
  {
    SCOPED_TRACE(c.name);
    makeRender(DataBlock());
    // Done after makeRender, when the old renderer that held these addresses is gone.
    lights.clear();
    for (int i = 0; i < c.lights; i++)
    {
      Isl2Record r;
      r.diffuse = Point3(float(i + 1), 0, 0);
      addLight(r, Point3(float(i), 0, 0));
    }
    const BBox3 box = unit_box(Point3());
    ASSERT_EQ(render->preparePasses(box, false, c.basePass), c.passTypes.size());
    for (unsigned p = 0; p < c.passTypes.size(); p++)
    {
      render->setPass(box, p, c.additive);
      EXPECT_EQ(globalInt("pass_type"), c.passTypes[p]) << "pass " << p;
      EXPECT_EQ(globalInt("num_lights"), c.numLights[p]) << "pass " << p;
    }
    render->endPasses();
    EXPECT_EQ(globalInt("pass_type"), 2);
    EXPECT_EQ(globalInt("num_lights"), 0);
    // No light carries a scene record here, so record geometry gets no pass at all.
    EXPECT_EQ(render->preparePassesForRecord(SceneLightRecord(), box), 0u);
  }
}

TEST_F(IslPasses, HardwareWithoutExtendedShadersDrawsTheBaseApart)
{
  // 15 lies between 4 and 16, the bounds within which the renderer splits off the base pass.
  makeRender(DataBlock(), 15);
  for (int i = 0; i < 3; i++)
    addLight(Isl2Record(), Point3());
  const BBox3 box = unit_box(Point3());
  ASSERT_EQ(render->preparePasses(box, false, false), 4u);
  render->setPass(box, 0, false);
  EXPECT_EQ(globalInt("num_lights"), 0);
  // With the base in pass 0, pass 3 binds group 2, the third light.
  render->setPass(box, 3, false);
  EXPECT_EQ(globalInt("num_lights"), 1);
  EXPECT_EQ(globalInt("pass_type"), 3);
}

TEST_F(IslPasses, EachPassBindsItsLightInOrder)
{
  makeRender(DataBlock());
  for (int i = 0; i < 3; i++)
  {
    Isl2Record r;
    r.diffuse = Point3(float(i + 1), 0, 0);
    r.gloss = 0.5f;
    addLight(r, Point3(float(i), 0, 0));
  }
  // Changed after the light was added, so the pass has to read the intensity when it is set.
  lights[1]->res.intensity = 0.5f;
  const BBox3 box = unit_box(Point3());
  ASSERT_EQ(render->preparePasses(box, false, false), 3u);
  // Red times intensity: 1 * 1, 2 * 0.5 and 3 * 1.
  const float expectRed[3] = {1, 1, 3};
  for (unsigned p = 0; p < 3; p++)
  {
    render->setPass(box, p, false);
    // The lights stand at x = 0, 1 and 2, so the position equals the pass index and shows the
    // order.
    EXPECT_FLOAT_EQ(globalColor("light_pos1").r, float(p));
    EXPECT_FLOAT_EQ(globalColor("light_diffuse1").r, expectRed[p]);
    EXPECT_EQ(globalInt("light_type1"), 2);
    EXPECT_FLOAT_EQ(globalColor("light_shininess_and_shadow_map_offsets1").r, 2.0f);
  }
}

TEST_F(IslPasses, BoxesOutOfReachAndSoloFilter)
{
  makeRender(DataBlock());
  Isl2Record r;
  r.radius = 2;
  IslLightObject *a = addLight(r, Point3(0, 0, 0));
  addLight(r, Point3(10, 0, 0));
  // The box starts at z = 1.5 and 1.5 squared is 2.25, within 2 squared = 4. At 3.5 it starts at
  // 2.5, and 6.25 is too far. The second light is 9 away in x both times.
  EXPECT_EQ(render->preparePasses(unit_box(Point3(0, 0, 2.5f)), false, false), 1u); // reaches
  EXPECT_EQ(render->preparePasses(unit_box(Point3(0, 0, 3.5f)), false, false), 1u); // none: one pass, no light
  render->setPass(unit_box(Point3(0, 0, 3.5f)), 0, false);
  EXPECT_EQ(globalInt("num_lights"), 0);
  // Even if the second light has this id, it doesn't reach the box at the origin, so no light may
  // remain.
  render->setSoloId(a->id + 1);
  EXPECT_EQ(render->preparePasses(unit_box(Point3(0, 0, 0)), false, false), 1u);
  render->setPass(unit_box(Point3()), 0, false);
  EXPECT_EQ(globalInt("num_lights"), 0);
}

TEST_F(IslPasses, ProjectorLightsOnlyReachBoxesInTheirFrustum)
{
  makeRender(DataBlock());
  Isl2Record r;
  isl2_projector(r, 0.5f, 10);
  r.radius = 10;
  addLight(r, Point3());
  EXPECT_EQ(render->preparePasses(unit_box(Point3(0, 0, 5)), false, false), 1u);
  render->setPass(unit_box(Point3(0, 0, 5)), 0, false);
  EXPECT_EQ(globalInt("num_lights"), 1);
  EXPECT_EQ(globalInt("light_type1"), 0);
  // The box is 4 away and well within the radius of 10, so just the frustum test can reject it.
  render->preparePasses(unit_box(Point3(0, 0, -5)), false, false); // behind the projector
  render->setPass(unit_box(Point3(0, 0, -5)), 0, false);
  EXPECT_EQ(globalInt("num_lights"), 0);
}

TEST_F(IslPasses, DisabledSuspendedAndShadowLight)
{
  DataBlock off;
  off.addBool("enabled", false);
  makeRender(off);
  addLight(Isl2Record(), Point3());
  // A value that setPass doesn't use, so finding it again proves that nothing was written.
  set_shader_global_int(get_shader_variable_id("pass_type"), 7);
  EXPECT_EQ(render->preparePasses(unit_box(Point3()), false, false), 1u);
  EXPECT_EQ(render->preparePassesForRecord(SceneLightRecord(), unit_box(Point3())), 0u);
  render->setPass(unit_box(Point3()), 0, false);
  EXPECT_EQ(globalInt("pass_type"), 7); // nothing set
  EXPECT_FLOAT_EQ(globalReal("first_pass_z_bias"), 0);

  makeRender(DataBlock());
  lights.clear();
  Isl2Record r;
  r.radius = 2;
  IslLightObject *light = addLight(r, Point3());
  render->suspend();
  EXPECT_EQ(render->preparePasses(unit_box(Point3()), false, false), 1u);
  render->setPass(unit_box(Point3()), 0, false);
  EXPECT_EQ(globalInt("pass_type"), 1);
  render->resume();

  render->setShadowLight(light);
  // The box starts 9 away from a light of radius 2, so it gets no pass into the shadow map. The
  // next one starts 1 away and gets one.
  EXPECT_EQ(render->preparePasses(unit_box(Point3(0, 0, 10)), false, false), 0u);
  EXPECT_EQ(render->preparePasses(unit_box(Point3(0, 0, 2)), false, false), 1u);
  set_shader_global_int(get_shader_variable_id("num_lights"), 5);
  render->setPass(unit_box(Point3()), 0, false);
  EXPECT_EQ(globalInt("num_lights"), 5); // nothing set while a shadow map is drawn
  // Ends the shadow state while the light is still alive.
  render->setShadowLight(nullptr);
}

TEST_F(IslPasses, OnlyPriorityLightsWhenNotAllLightsAreEnabled)
{
  DataBlock s;
  s.addBool("allLightsEnabled", false);
  makeRender(s);
  // This light has a priority below 2, so addLight drops it and the object is drawn unlit.
  addLight(Isl2Record(), Point3());
  EXPECT_EQ(render->preparePasses(unit_box(Point3()), false, false), 1u);
  render->setPass(unit_box(Point3()), 0, false);
  EXPECT_EQ(globalInt("num_lights"), 0);
}

TEST_F(IslPasses, DepthRangeRescalesTheFirstPassBiases)
{
  makeRender(DataBlock());
  // The range for which the rescaling factor is 1, so the default settings come back unchanged.
  render->setDepthRange(0.1f, 1000);
  EXPECT_NEAR(globalReal("first_pass_z_bias"), -0.01f, 1e-6f);
  EXPECT_NEAR(globalReal("first_pass_slope_z_bias"), -1.0f, 1e-4f);
  // The factor is 99900 / 999900, about 0.0999, which takes the bias from -0.01 to about -0.001.
  render->setDepthRange(1, 1000);
  EXPECT_NEAR(globalReal("first_pass_z_bias"), -0.01f * 999 * 100 / (1000 * 999.9f), 1e-7f);
}

TEST_F(IslPasses, LightsMatchSceneRecordsAndRecordGeometry)
{
  makeRender(DataBlock());
  Isl2Record r;
  r.radius = 5;
  r.margin = 1;
  IslLightObject *light = addLight(r, Point3(3, 0, 0));
  SceneLightRecord records[2];
  records[0].id = 7;
  records[0].pos = Point3(30, 0, 0);
  records[0].radius = 5;
  records[0].margin = 1;
  // The copies differ in id and position alone, so position decides the match: 3.01 is within 0.05
  // of the light's 3, and 30 is not.
  records[1] = records[0];
  records[1].id = 9;
  records[1].pos = Point3(3.01f, 0, 0);
  render->matchSceneLights(records, 2);
  EXPECT_EQ(light->record.id, 9);
  EXPECT_GE(light->recheckTime, 5000);
  // The clock is read after the match, so the remaining time can't exceed the longest delay of
  // 10000.
  EXPECT_LE(light->recheckTime - getCurTime(), 10000);
  EXPECT_TRUE(light->coversRecord(light->record));
  // Geometry of the record: lit in one pass; other geometry skips the light.
  EXPECT_EQ(render->preparePassesForRecord(records[1], unit_box(Point3(3, 0, 0))), 1u);
  EXPECT_EQ(render->preparePassesForRecord(records[0], unit_box(Point3(3, 0, 0))), 0u);
  // Asks to skip lights that cover their record, which this one now does; the object keeps its one
  // unlit pass.
  render->preparePasses(unit_box(Point3(3, 0, 0)), true, false);
  render->setPass(unit_box(Point3()), 0, false);
  EXPECT_EQ(globalInt("num_lights"), 0);
}

TEST_F(IslPasses, ShadowLightsRequestMapsAndLetThemGoWhenDestroyed)
{
  makeRender(DataBlock());
  // Declared in the test and so destroyed before the fixture's lights, which is why the test
  // clears those itself at the end.
  ShadowMaps maps(false, 2, 0, 0, 0);
  Isl2Record r;
  isl2_projector(r, 0.5f, 10);
  r.shadows = true;
  r.shadowMapWidth = r.shadowMapHeight = 128;
  IslLightObject *light = addLight(r, Point3());
  light->requestShadowMap(maps);
  ASSERT_TRUE(light->shadowEntry);
  ShadowMapEntry *entry = light->shadowEntry;
  EXPECT_EQ(entry->owner, static_cast<ShadowOwner *>(light));
  // The pass variables of a light with a map: its size and texel offsets.
  BBox3 box;
  // On the projector's axis and inside its range, so the light is chosen and its map variables are
  // set.
  box.lim[0] = Point3(-1, -1, 4);
  box.lim[1] = Point3(1, 1, 6);
  ASSERT_EQ(render->preparePasses(box, false, false), 1u);
  render->setPass(box, 0, false);
  // 1 is a projector with a map; without one it is 0, and an omni light is 2.
  EXPECT_EQ(globalInt("light_type1"), 1);
  EXPECT_FLOAT_EQ(globalColor("light_shadow_map_size1").r, float(entry->width));
  // Half a texel: a map 128 wide gives 0.5 / 128 = 0.0039.
  EXPECT_FLOAT_EQ(globalColor("light_shininess_and_shadow_map_offsets1").g, 0.5f / float(entry->width));
  TextureId map = BAD_TEXTUREID;
  get_shader_global_texture(get_shader_variable_id("light_shadow_map1"), map);
  EXPECT_EQ(map, entry->shadowTexId);

  // The renderer has to drop its pointers before the lights are destroyed.
  render->clearLights();
  lights.clear(); // the light goes within the frame it asked in
  // Destroying the light frees the entry for others and takes its texture out of the shader
  // variable.
  EXPECT_EQ(entry->owner, nullptr);
  get_shader_global_texture(get_shader_variable_id("light_shadow_map1"), map);
  EXPECT_EQ(map, BAD_TEXTUREID);
  IslLightObject *next = addLight(r, Point3());
  next->requestShadowMap(maps);
  // The freed entry is used again, so the number of maps stays at 1.
  EXPECT_EQ(next->shadowEntry, entry);
  EXPECT_EQ(maps.entryCount(), 1);
  lights.clear();
}

TEST_F(IslPasses, SoloAndShadowlessLightsAskForNoMap)
{
  makeRender(DataBlock());
  ShadowMaps maps(false, 2, 0, 0, 0);
  Isl2Record r;
  isl2_projector(r, 0.5f, 10);
  r.shadows = true;
  IslLightObject *light = addLight(r, Point3());
  // Any id other than this light's own will do; the filter then keeps it from asking for a map.
  render->setSoloId(light->id + 1);
  light->requestShadowMap(maps);
  EXPECT_EQ(light->shadowEntry, nullptr);
  render->setSoloId(-1);
  light->res.shadows = false;
  light->requestShadowMap(maps);
  EXPECT_EQ(light->shadowEntry, nullptr);
  EXPECT_EQ(maps.entryCount(), 0);
  lights.clear();
}

TEST_F(IslPasses, SettingsSteerTheLightsAdded)
{
  DataBlock s;
  // Both settings act inside addLight, so their effect is read from the light and not from a pass.
  s.addBool("shadows", false);
  s.addBool("highlightDynamic", true);
  makeRender(s);
  Isl2Record r;
  r.shadows = true;
  IslLightObject *light = addLight(r, Point3());
  EXPECT_FALSE(light->res.shadows);
  EXPECT_EQ(light->res.diffuse, Point3(10, 0, 0)); // covers no record of its own
  EXPECT_EQ(light->res.specular, Point3(10, 0, 0));
  EXPECT_FLOAT_EQ(render->getShadowSlopeBias(), 0.05f);
  EXPECT_TRUE(render->softShadowsEnabled());
}
