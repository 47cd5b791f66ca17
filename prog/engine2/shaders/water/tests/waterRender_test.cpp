// The water renderer on the headless device: the material variables it sets, the two target passes
// over a red pole standing in the water (the reflection mirrored and clipped below the surface, the
// refraction clipped above it), the water surface that mixes them, the states given back afterwards,
// and the occlusion query that skips the passes when no water was seen.
#include "waterFixture.h"

#include <shaders/mvu_shaders.h>
#include <testing/mvu_testing.h>
#include <workCycle/mvu_initVideo.h>

#include <cmath>
#include <iterator>

TEST_F(WaterFixture, MaterialVariablesFollowTheParameters)
{
  makeRender(false);
  game_view_tm = TMatrix::IDENT;
  water_quality = 1;
  render->setShaderVars(*water);
  Color4 c;
  ASSERT_TRUE(water->getColor4Variable(get_shader_variable_id("waveScaleOffset2"), c));
  EXPECT_FLOAT_EQ(c.r, 1 / -10.f);
  EXPECT_FLOAT_EQ(c.g, 1 / 5.f);
  EXPECT_GE(c.b, 0);
  EXPECT_LT(c.b, 1);
  ASSERT_TRUE(water->getColor4Variable(get_shader_variable_id("wave_dir1"), c));
  EXPECT_EQ(c, (Color4{0.5f, 0, 0, -1})); // angle 0, size (2, 1)
  ASSERT_TRUE(water->getColor4Variable(get_shader_variable_id("amplitude_offset"), c));
  EXPECT_LE(c.r, 0);
  EXPECT_GT(c.r, -1);
  EXPECT_EQ(c.b, 0);
  // The identity view: X = (1, 0) and Y = (0, -1), scaled by (1, 10).
  ASSERT_TRUE(water->getColor4Variable(get_shader_variable_id("normal_to_offset_x"), c));
  EXPECT_EQ(c, (Color4{1, 0, 0, 0}));
  ASSERT_TRUE(water->getColor4Variable(get_shader_variable_id("normal_to_offset_y"), c));
  EXPECT_EQ(c, (Color4{0, -10, 0, 0}));
  float r = 0;
  ASSERT_TRUE(water->getRealVariable(get_shader_variable_id("envi_bump_scale"), r));
  EXPECT_FLOAT_EQ(r, 0.4f);
  int q = -1;
  ASSERT_TRUE(get_shader_global_int(get_shader_variable_id("water_quality"), q));
  EXPECT_EQ(q, 1);
  int tex = -1;
  ASSERT_TRUE(water->getTextureVariable(get_shader_variable_id("refractionTex"), tex));
  EXPECT_EQ(tex, targetIds[WaterRender::REFRACTION]);
  water_quality = 0;
}

TEST_F(WaterFixture, TheLayerOneAngleTurnsTheBumpVectors)
{
  DataBlock params;
  params.setReal("waveDir1", 90);
  makeRender(false, &params);
  game_view_tm = TMatrix::IDENT;
  render->setShaderVars(*water);
  Color4 c;
  // (1, 0) turned by -90 degrees is (0, -1); (0, -1) becomes (-1, 0), times 10.
  ASSERT_TRUE(water->getColor4Variable(get_shader_variable_id("normal_to_offset_x"), c));
  EXPECT_NEAR(c.r, 0, 1e-6f);
  EXPECT_NEAR(c.g, -1, 1e-6f);
  ASSERT_TRUE(water->getColor4Variable(get_shader_variable_id("normal_to_offset_y"), c));
  EXPECT_NEAR(c.r, -10, 1e-5f);
  EXPECT_NEAR(c.g, 0, 1e-5f);
}

TEST_F(WaterFixture, TargetsAreLimitedToTheMainDepthBuffer)
{
  makeRender(false);
  for (int i = 0; i < 2; i++)
  {
    TextureInfo info;
    ASSERT_TRUE(static_cast<Tex *>(targets[i])->getinfo(&info, 0));
    EXPECT_EQ(info.width, 512);
    EXPECT_EQ(info.height, 256);
  }
  ASSERT_TRUE(Driver3d::beginscene());
  drawWater();
  WaterPassState state;
  ASSERT_TRUE(render->beginTargets(state));
  EXPECT_TRUE(render->isRenderingTargets());
  render->beginReflection(state);
  int x, y, w, h;
  float minz, maxz;
  Driver3d::getview(x, y, w, h, minz, maxz);
  EXPECT_EQ(w, 512);
  EXPECT_EQ(h, 256);
  render->endTargets(state);
  EXPECT_FALSE(render->isRenderingTargets());
  Driver3d::endscene();
}

TEST_F(WaterFixture, ATargetTheDriverCannotMakeIsFatal)
{
  render.reset(new WaterRender(nullptr, false));
  const std::string text = mvu::fatal_text_of([&] { render->createTarget(WaterRender::REFLECTION, 0x7F000000); });
  EXPECT_NE(text.find("Driver3d error:\ntexture format not supported"), std::string::npos) << text;
}

TEST_F(WaterFixture, ReflectionMirrorsThePoleAndRefractionShowsTheFloor)
{
  makeRender(false);
  ASSERT_TRUE(Driver3d::beginscene());
  Driver3d::clearview(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_ZBUFFER, E3DCOLOR(0, 0, 0, 255), 1, 0);
  drawWater(); // the previous frame saw water
  EXPECT_TRUE(renderTargets());
  Driver3d::clearview(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_ZBUFFER, E3DCOLOR(0, 0, 0, 255), 1, 0);
  drawScene();
  drawWater();
  ASSERT_TRUE(Driver3d::endscene());
  const std::vector<uint32_t> frame = captureScreen();

  // The reflection is upside down: the mirrored pole (screen y -0.2 .. -0.6) lies at v 0.2 .. 0.4.
  const struct
  {
    int target;
    float u, v;
    uint32_t colour;
    const char *what;
  } texels[] = {
    {WaterRender::REFLECTION, 0.5f, 0.3f, RED, "the mirrored pole"},
    {WaterRender::REFLECTION, 0.5f, 0.7f, MAGENTA, "no pole above the mirrored horizon"},
    {WaterRender::REFLECTION, 0.85f, 0.3f, MAGENTA, "the floor under the water clipped away"},
    {WaterRender::REFLECTION, 0.5f, 0.45f, MAGENTA, "above the mirrored pole's base"},
    {WaterRender::REFRACTION, 0.5f, 0.3f, 0, "the pole above the water clipped away"},
    {WaterRender::REFRACTION, 0.5f, 0.55f, GREEN, "the floor behind the clipped pole"},
    {WaterRender::REFRACTION, 0.85f, 0.8f, GREEN, "the floor under the water"},
  };
  for (const auto &t : texels)
    EXPECT_PRED2(near_rgb, texel(t.target, t.u, t.v), t.colour) << t.what;

  // The surface below the pole: half the red reflection, half the green floor.
  EXPECT_PRED2(near_rgb, screen(frame, 0, 0.1f), RED);
  EXPECT_PRED2(near_rgb, screen(frame, 0, -0.4f), 0x808000u);
  EXPECT_PRED2(near_rgb, screen(frame, 0.6f, -0.4f), 0x808080u);
  EXPECT_PRED2(near_rgb, screen(frame, 0.6f, 0.4f), 0u);
}

TEST_F(WaterFixture, PassesGiveBackEveryStateTheyChanged)
{
  makeRender(false);
  visibility->setVisRange(1, 2, 3);
  ASSERT_TRUE(Driver3d::beginscene());
  drawWater();
  Driver3d::setview(10, 20, 300, 200, 0.25f, 0.75f);
  Matrix44 view, proj;
  Driver3d::gettm(Driver3d::TM_VIEW, &view);
  Driver3d::gettm(Driver3d::TM_PROJ, &proj);
  RenderTarget before;
  Driver3d::get_render_target(before);

  WaterPassState state;
  ASSERT_TRUE(render->beginTargets(state));
  float vr[3];
  visibility->getVisRange(vr[0], vr[1], vr[2]);
  EXPECT_FLOAT_EQ(vr[0], 0.05f);
  EXPECT_FLOAT_EQ(vr[1], 0);
  EXPECT_FLOAT_EQ(vr[2], 0.1f);
  render->beginReflection(state);
  DWORD clip = 0;
  Driver3d::get_device()->GetRenderState(D3DRS_CLIPPLANEENABLE, &clip);
  EXPECT_EQ(clip, 1u);
  EXPECT_EQ(scene_clip_plane_mask, 1);
  render->beginRefraction(state);
  render->endTargets(state);

  Matrix44 m;
  Driver3d::gettm(Driver3d::TM_VIEW, &m);
  EXPECT_EQ(m, view);
  Driver3d::gettm(Driver3d::TM_PROJ, &m);
  EXPECT_EQ(m, proj);
  int x, y, w, h;
  float minz, maxz;
  Driver3d::getview(x, y, w, h, minz, maxz);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 200);
  EXPECT_FLOAT_EQ(minz, 0.25f);
  EXPECT_FLOAT_EQ(maxz, 0.75f);
  RenderTarget after;
  Driver3d::get_render_target(after);
  EXPECT_EQ(before.tex, nullptr);
  EXPECT_EQ(after.tex, nullptr); // the back buffer again
  visibility->getVisRange(vr[0], vr[1], vr[2]);
  EXPECT_EQ(vr[0], 1);
  EXPECT_EQ(vr[1], 2);
  EXPECT_EQ(vr[2], 3);
  Driver3d::get_device()->GetRenderState(D3DRS_CLIPPLANEENABLE, &clip);
  EXPECT_EQ(clip, 0u);
  EXPECT_EQ(scene_clip_plane_mask, 0);
  EXPECT_FALSE(render->isRenderingTargets());
  // No water drawn since: no passes in the next frame.
  EXPECT_FALSE(render->beginTargets(state));
  Driver3d::endscene();
}

// Water at height 2: the mirrored view and the clip planes, checked on clip-space positions.
TEST_F(WaterFixture, ClipPlanesKeepTheirSideOfTheSurface)
{
  makeRender(false);
  ASSERT_TRUE(Driver3d::beginscene());
  render->markVisible(nullptr, 2);
  EXPECT_FLOAT_EQ(render->getWaterHeight(), 2);
  WaterPassState state;
  ASSERT_TRUE(render->beginTargets(state));
  render->markVisible(nullptr, 7); // reported during the passes: the height stays
  EXPECT_FLOAT_EQ(render->getWaterHeight(), 2);

  auto clip_of = [](float worldY, const Matrix44 &view) {
    Matrix44 proj;
    Driver3d::gettm(Driver3d::TM_PROJ, &proj);
    const Matrix44 vp = view * proj;
    const Point3 p{0.5f, worldY, 3};
    float c[4];
    for (int j = 0; j < 4; j++)
      c[j] = p.x * vp.m[0][j] + p.y * vp.m[1][j] + p.z * vp.m[2][j] + vp.m[3][j];
    float k[4];
    Driver3d::get_device()->GetClipPlane(0, k);
    return c[0] * k[0] + c[1] * k[1] + c[2] * k[2] + c[3] * k[3];
  };
  render->beginReflection(state);
  Matrix44 mirrored;
  Driver3d::gettm(Driver3d::TM_VIEW, &mirrored);
  // y = 5 is drawn where y = -1 would be without the mirror, upside down.
  const Point3 a = mirrored.transformPoint({0.5f, 5, 3}), b = state.view.transformPoint({0.5f, -1, 3});
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, -b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
  EXPECT_GT(clip_of(1.95f, mirrored), 0);
  EXPECT_LT(clip_of(1.8f, mirrored), 0);
  EXPECT_GT(clip_of(5, mirrored), 0);
  render->beginRefraction(state);
  EXPECT_GT(clip_of(2.05f, state.view), 0);
  EXPECT_LT(clip_of(2.2f, state.view), 0);
  EXPECT_GT(clip_of(-3, state.view), 0);
  render->endTargets(state);
  Driver3d::endscene();
}

TEST_F(WaterFixture, AQueryWithoutVisibleSamplesSkipsThePasses)
{
  makeRender(true);
  ASSERT_TRUE(Driver3d::beginscene());
  Driver3d::clearview(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_ZBUFFER, E3DCOLOR(0, 0, 0, 255), 1, 0);
  // Water reported, but everything it drew was hidden.
  render->markVisible(nullptr, 0);
  render->endVisibilityQuery();
  ASSERT_TRUE(render->hasQuery());
  waitForDevice();
  WaterPassState state;
  EXPECT_FALSE(render->beginTargets(state));
  EXPECT_EQ(render->getLastQueryResult(), 0);
  EXPECT_FALSE(render->wasSeen());
  EXPECT_FALSE(render->isRenderingTargets());

  // Drawn in view: the next frame's passes run.
  drawWater();
  waitForDevice();
  ASSERT_TRUE(render->beginTargets(state));
  EXPECT_GT(render->getLastQueryResult(), 0);
  render->endTargets(state);
  Driver3d::endscene();
}

TEST_F(WaterFixture, WithoutQueriesThePassesAlwaysRun)
{
  makeRender(false);
  ASSERT_TRUE(Driver3d::beginscene());
  drawWater();
  EXPECT_FALSE(render->hasQuery());
  EXPECT_TRUE(renderTargets());
  EXPECT_FALSE(render->hasQuery());
  EXPECT_FALSE(renderTargets()); // nothing seen since
  Driver3d::endscene();
}

namespace
{
// The demo's classes before any water was added, plus the given names; the lookups come in the
// shader's order, so the first name missing is the one reported.
std::string fatal_text_with(const std::string &names)
{
  init_case_tables();
  add_base_path("");
  EXPECT_TRUE(open_headless_driver("waterFatal")) << Driver3d::get_last_error();
  std::ifstream game(std::string(MVU_DEMO_SHADER_SOURCE) + "/game.blk");
  const std::string text((std::istreambuf_iterator<char>(game)), std::istreambuf_iterator<char>());
  load_test_shaders(text + names);
  const std::string message = mvu::fatal_text_of([] { WaterRender(nullptr, false); });
  term_startup_modules(1);
  Driver3d::release_driver();
  return message;
}
} // namespace

TEST(WaterRenderFatal, AMissingTextureVariableIsNamed)
{
  EXPECT_NE(fatal_text_with("").find("Shader variable 'reflectionTex' not found."), std::string::npos);
}

TEST(WaterRenderFatal, VariablesAreLookedUpLayerByLayer)
{
  const std::string names = "name:t=\"reflectionTex\"\nname:t=\"refractionTex\"\nname:t=\"waveScaleOffset1\"\n";
  EXPECT_NE(fatal_text_with(names).find("Shader variable 'wave_dir1' not found."), std::string::npos);
}
