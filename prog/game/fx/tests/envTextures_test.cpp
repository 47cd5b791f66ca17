// The environment textures on the headless device with the demo's shaders: the fog sphere's shader
// values, the reflection texture's life, the cube map's faces drawn around the camera in their
// orientation, its cross-fade schedule and the blend pass between a face's two images.
#include "postFxDevice.h"

#include <cubTex.h>
#include <envFogSphere.h>
#include <envTextures.h>
#include <reflectionTexture.h>

#include <3d/mvu_drv3dTex.h>
#include <3d/mvu_texMgr.h>
#include <cfgReader/mvu_cfgReader.h>
#include <fx/mvu_flareFx.h>
#include <gameScene.h>
#include <shaders/mvu_shaders.h>

#include <math.h>
#include <vector>

namespace
{
// Clears the face being drawn to the colour of the axis the camera looks along.
struct AxisColourSky final : GameScenePart
{
  static uint32_t colourOf(const Point3 &f)
  {
    const struct
    {
      Point3 axis;
      uint32_t rgb;
    } axes[] = {{{1, 0, 0}, 0xFF0000}, {{-1, 0, 0}, 0x00FF00}, {{0, 1, 0}, 0x0000FF}, {{0, -1, 0}, 0xFFFF00},
      {{0, 0, 1}, 0xFF00FF}, {{0, 0, -1}, 0x00FFFF}};
    for (const auto &a : axes)
      if (f * a.axis > 0.99f)
        return a.rgb;
    return 0x808080;
  }
  void render() override
  {
    const uint32_t c = colourOf(current_camera_tm.col[2]);
    Driver3d::clearview(Driver3d::CLEAR_TARGET, E3DCOLOR(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF, 255), 1.f, 0);
    skyDraws++;
  }
  int skyDraws = 0;
};

class EnvTexturesTest : public PostFxDeviceTest
{
protected:
  void SetUp() override
  {
    PostFxDeviceTest::SetUp();
    game_scene().setPart(PART_SKY, &sky);
    set_camera_look_at(Point3(0, 0, 0), Point3(0, 0, 10)); // looking along +z
  }
  void TearDown() override
  {
    get_cube_tex().release();
    ReflectionTexture::release();
    game_scene().setPart(PART_SKY, nullptr);
    PostFxDeviceTest::TearDown();
  }
  static float globalReal(const char *name)
  {
    float v = -1;
    EXPECT_TRUE(get_shader_global_real(get_shader_variable_id(name), v));
    return v;
  }
  static TextureId globalTexture(const char *name)
  {
    TextureId id = BAD_TEXTUREID;
    EXPECT_TRUE(get_shader_global_texture(get_shader_variable_id(name), id));
    return id;
  }
  static CubTex &initCube(const char *level_text = "")
  {
    CfgReader level;
    level.parse(level_text, true);
    CubTex &cube = get_cube_tex();
    cube.init(level);
    return cube;
  }
  AxisColourSky sky;
};

// The face passes open scenes of their own, as the game's before-draw runs outside the frame's.
struct OutsideScene
{
  OutsideScene() { EXPECT_TRUE(Driver3d::endscene()); }
  ~OutsideScene() { EXPECT_TRUE(Driver3d::beginscene()); }
};
} // namespace

TEST_F(EnvTexturesTest, FogSphereGivesTheShadersColourAndStrength)
{
  EnvFogSphere sphere("fog_sphera_env"); // no such resource: nothing to draw, the fog still goes
  EXPECT_EQ(sphere.instance, nullptr);
  sphere.render();
  const struct
  {
    float density, intensity;
  } cases[] = {{0.005f, 1.f}, {0.f, 0.f}, {0.01f, 2.f}};
  for (const auto &c : cases)
  {
    sphere.renderFog(0.25f, 0.5f, 0.75f, c.density);
    EXPECT_FLOAT_EQ(globalReal("fog_intensity"), c.intensity) << c.density;
  }
  Color4 colour;
  ASSERT_TRUE(get_shader_global_color4(get_shader_variable_id("fogcolor"), colour));
  EXPECT_EQ(colour, (Color4{0.25f, 0.5f, 0.75f, 1.f}));
}

// The level module's clouds (speed (0, 10), size (100, 50)): the texture bound until the release, the
// movement as 1 / size and seconds per tile.
TEST_F(EnvTexturesTest, CloudsGiveTheShadersTheirTextureAndMovement)
{
  BaseTexture *made = Driver3d::create_tex(nullptr, 4, 4, TEXFMT_A8R8G8B8, 1, "clouds");
  ASSERT_NE(made, nullptr);
  const TextureId clouds = texmgr_add_texture("env_clouds", made);
  init_environment_clouds("env_clouds", Point2(0.01f, 0.02f), Point2(0, 5));
  EXPECT_EQ(globalTexture("environmentCloudsTex"), clouds);
  Color4 move;
  ASSERT_TRUE(get_shader_global_color4(get_shader_variable_id("environmentCloudsMove"), move));
  EXPECT_EQ(move, (Color4{0.01f, 0.02f, 0, 5}));
  EXPECT_EQ(texmgr_get_refcount(clouds), 1);
  release_environment_clouds();
  EXPECT_EQ(globalTexture("environmentCloudsTex"), BAD_TEXTUREID);
  EXPECT_EQ(texmgr_get_refcount(clouds), 0);
  texmgr_evict(clouds);
  made->destroy();
}

TEST_F(EnvTexturesTest, ReflectionTextureLivesOnlyWhenTheLevelSwitchesItOn)
{
  for (const char *off : {"", "[reflection]\nuse=no\n", "[other]\nuse=yes\n"})
  {
    CfgReader level;
    level.parse(off, true);
    ReflectionTexture::init(level);
    EXPECT_EQ(ReflectionTexture::target(), nullptr) << off;
    ReflectionTexture::render(0.1f); // no target: no driver work
    ReflectionTexture::setShaderVars();
  }
  CfgReader level;
  level.parse("[reflection]\nuse=yes\n", true);
  ReflectionTexture::init(level);
  ASSERT_NE(ReflectionTexture::target(), nullptr);
  EXPECT_EQ(texmgr_find("rtex"), ReflectionTexture::target_id());
  int w = 0, h = 0;
  ASSERT_TRUE(Driver3d::get_target_size(w, h));
  TextureInfo info;
  ASSERT_TRUE(static_cast<Tex *>(ReflectionTexture::target())->getinfo(&info, 0));
  EXPECT_EQ(info.width, w);
  EXPECT_EQ(info.height, h);

  // Filled with white, then a frame with no flares clears it to black; the back buffer stays current.
  RenderTarget before;
  Driver3d::get_render_target(before);
  Driver3d::set_render_target(0, ReflectionTexture::target(), 0, false);
  Driver3d::clearview(Driver3d::CLEAR_TARGET, E3DCOLOR(255, 255, 255, 255), 1.f, 0);
  Driver3d::restore_render_target(before);
  ReflectionTexture::setShaderVars();
  EXPECT_EQ(globalTexture("rtex"), ReflectionTexture::target_id());
  ReflectionTexture::render(0.1f);
  EXPECT_RGB(pixel(ReflectionTexture::target(), 0.5f, 0.5f), 0x000000u);
  RenderTarget after;
  Driver3d::get_render_target(after);
  EXPECT_EQ(after.tex, before.tex);

  ReflectionTexture::release();
  EXPECT_EQ(ReflectionTexture::target(), nullptr);
  EXPECT_EQ(texmgr_find("rtex"), BAD_TEXTUREID);
  EXPECT_EQ(globalTexture("rtex"), BAD_TEXTUREID);
}

TEST_F(EnvTexturesTest, CubeFacesShowTheirAxesOnceForcedAndTheCubeOnlyAfterActivation)
{
  OutsideScene outside;
  CubTex &cube = initCube();
  ASSERT_NE(cube.cubeTex, nullptr);
  EXPECT_EQ(cube.activeTex, nullptr);
  EXPECT_NEAR(cube.updatePeriod, 0.1f / 6, 1e-7f); // no "cubtex" setting counts as "high"
  TextureInfo info;
  ASSERT_TRUE(static_cast<Tex *>(cube.faces[0].newTex)->getinfo(&info, 0));
  EXPECT_EQ(info.width, 512);

  cube.update(1.f, false); // before any activation: nothing at all
  EXPECT_EQ(sky.skyDraws, 0);

  cube.update(100000.f, true); // the start-up modules' forced update: six faces, the cube not shown
  EXPECT_EQ(sky.skyDraws, 6);
  EXPECT_EQ(cube.activeTex, nullptr);
  // Face order and axes: +X, -X, +Y, -Y, +Z, -Z.
  const uint32_t expected[CUBE_FACES] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF};
  for (int i = 0; i < CUBE_FACES; i++)
    EXPECT_RGB(pixel(cube.faces[i].newTex, 0.5f, 0.5f), expected[i]);

  cube.forceUpdate(false);
  EXPECT_EQ(cube.activeTexId, cube.cubeTexId);
  EXPECT_EQ(cube.quality, 3);
  EXPECT_EQ(sky.skyDraws, 12);
  for (const CubTexFace &f : cube.faces)
    EXPECT_EQ(CubTex::blendFactor(f), 1.f); // the elapsed time exceeded every fade
  cube.setShaderVars();
  EXPECT_EQ(globalTexture("cubic_tex"), cube.cubeTexId);
  cube.update(1.f, false); // frozen: no more faces
  EXPECT_EQ(sky.skyDraws, 12);

  // Without a game mode's camera the faces are drawn around the origin; the frame's camera comes back.
  set_camera_look_at(Point3(5, 1, 2), Point3(5, 1, 12));
  cube.forceUpdate(true);
  EXPECT_EQ(current_camera_pos, Point3(5, 1, 2));
  EXPECT_EQ(sky.skyDraws, 18);

  cube.release();
  EXPECT_EQ(cube.cubeTex, nullptr);
  EXPECT_EQ(texmgr_find("cubic_tex"), BAD_TEXTUREID);
  EXPECT_EQ(texmgr_find("cubtex@face_n0"), BAD_TEXTUREID);
}

TEST_F(EnvTexturesTest, SeparateUpdatesDrawOneFaceAPeriodWithItsFade)
{
  OutsideScene outside;
  CubTex &cube = initCube();
  cube.forceUpdate(true);
  const float period = cube.updatePeriod;
  const int drawn = sky.skyDraws;
  cube.update(period / 2, false); // the timer runs
  EXPECT_EQ(sky.skyDraws, drawn);
  // Looking along +z: the main face is 4 and the second 1 (-x); the first update is the rotation's.
  const struct
  {
    int face;
    float fadePeriods;
  } steps[] = {{2, 20}, {4, 2}, {1, 2}, {4, 2}, {1, 2}, {3, 20}};
  for (const auto &s : steps)
  {
    cube.update(period, false);
    const CubTexFace &f = cube.faces[s.face];
    EXPECT_NEAR(f.blendTime, s.fadePeriods * period, 1e-6f) << s.face;
    EXPECT_NEAR(CubTex::blendFactor(f), 1.f / s.fadePeriods, 1e-4f) << s.face; // one period of the fade
  }
  EXPECT_EQ(sky.skyDraws, drawn + 6);
}

// The blend pass's inputs after an update: the last face it blended, or none (BAD_TEXTUREID).
TEST_F(EnvTexturesTest, CrossFadeBlendsOnlyFacesWhoseImageChanged)
{
  OutsideScene outside;
  CubTex &cube = initCube();
  cube.forceUpdate(true); // every face drawn and blended at full weight
  const int tex0 = get_shader_variable_id("tex0"), tex1 = get_shader_variable_id("tex1"), factor = get_shader_variable_id("factor");
  const float period = cube.updatePeriod;
  const auto blended = [&] {
    int id = BAD_TEXTUREID;
    EXPECT_TRUE(cube.blendRenderer.material->getTextureVariable(tex1, id));
    cube.blendRenderer.material->setTextureVariable(tex1, BAD_TEXTUREID);
    return id;
  };
  ShaderMaterial *m = cube.blendRenderer.material;
  blended();
  cube.update(period / 2, false); // no face drawn, every face settled: nothing to blend
  EXPECT_EQ(blended(), BAD_TEXTUREID);

  cube.update(period, false); // the rotation draws face 2 with a fade of 20 periods
  const CubTexFace &f = cube.faces[2];
  EXPECT_EQ(blended(), f.newTexId);
  int old_id = BAD_TEXTUREID;
  EXPECT_TRUE(m->getTextureVariable(tex0, old_id));
  EXPECT_EQ(old_id, f.oldTexId);

  cube.update(period / 4, false); // still fading: blended again, further on
  EXPECT_EQ(blended(), f.newTexId);
  float k = 0;
  EXPECT_TRUE(m->getRealVariable(factor, k));
  EXPECT_NEAR(k, 1.25f / 20, 1e-4f);

  cube.release(); // the next level's faces are new: all blended again once activated
  initCube();
  blended();
  cube.forceUpdate(true);
  EXPECT_EQ(blended(), cube.faces[CUBE_FACES - 1].newTexId);
}

namespace
{
// What the car lights' pass of a face sees.
struct FacePassView
{
  float visScale, maxVisRange, flareX, flareY;
};
std::vector<FacePassView> seen_by_car_lights;
} // namespace

TEST_F(EnvTexturesTest, FacePassesTakeTheCubesVisibilityAndDrawFlaresWiderAndTaller)
{
  OutsideScene outside;
  GameScene &scene = game_scene();
  scene.visScale = 1;
  scene.maxVisRange = 600;
  FlareFx::quadScaleX = FlareFx::quadScaleY = 1;
  seen_by_car_lights.clear();
  cube_tex_render_car_lights = [] {
    seen_by_car_lights.push_back({game_scene().visScale, game_scene().maxVisRange, FlareFx::quadScaleX, FlareFx::quadScaleY});
  };
  const struct
  {
    const char *level;
    float visScale, visRange;
  } cases[] = {{"", 0.01f, 3.4028235e38f}, {"[cubic_map]\nvisible_scale=0.5\nvisible_range=80\n", 0.5f, 80}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.level);
    seen_by_car_lights.clear();
    CubTex &cube = initCube(c.level);
    cube.update(100000.f, true);
    ASSERT_EQ(seen_by_car_lights.size(), size_t(CUBE_FACES));
    for (const FacePassView &v : seen_by_car_lights)
    {
      EXPECT_FLOAT_EQ(v.visScale, c.visScale);
      EXPECT_FLOAT_EQ(v.maxVisRange, c.visRange);
      EXPECT_FLOAT_EQ(v.flareX, 1.5f);
      EXPECT_FLOAT_EQ(v.flareY, 2.f);
    }
    // The frame's own values come back.
    EXPECT_FLOAT_EQ(scene.visScale, 1);
    EXPECT_FLOAT_EQ(scene.maxVisRange, 600);
    EXPECT_FLOAT_EQ(FlareFx::quadScaleX, 1);
    EXPECT_FLOAT_EQ(FlareFx::quadScaleY, 1);
    cube.release();
  }
  cube_tex_render_car_lights = nullptr;
  scene.maxVisRange = 3.4028235e38f;
}

TEST_F(EnvTexturesTest, BlendPassMixesAFacesOldAndNewImagesByTheFactor)
{
  CubTex &cube = initCube();
  const Target old_image = target(64, 64, 0xFFFF0000), new_image = target(64, 64, 0xFF0000FF), out = target(64, 64, 0xFF000000);
  ShaderMaterial *m = cube.blendRenderer.material;
  ASSERT_NE(m, nullptr);
  m->setTextureVariable(get_shader_variable_id("tex0"), old_image.id);
  m->setTextureVariable(get_shader_variable_id("tex1"), new_image.id);
  for (float factor : {0.f, 0.25f, 1.f})
  {
    m->setRealVariable(get_shader_variable_id("factor"), factor);
    RenderTarget saved;
    Driver3d::get_render_target(saved);
    Driver3d::set_render_target(0, out.tex, 0, false);
    cube.blendRenderer.render();
    Driver3d::restore_render_target(saved);
    const uint32_t r = uint32_t(lroundf(255 * (1 - factor))), b = uint32_t(lroundf(255 * factor));
    EXPECT_RGB(pixel(out.tex, 0.5f, 0.5f), r << 16 | b) << factor;
  }
}
