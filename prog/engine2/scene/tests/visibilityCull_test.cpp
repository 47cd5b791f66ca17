// Culling by range, projected size, frustum and the occlusion map, with and without perspective values.
#include "visibilityFixture.h"

#include <scene/mvu_occlusionMap.h>

namespace
{
struct CullCase
{
  const char *what;
  float minSize, sizeGrowth, rangeMul;
  Point3 centre;
  float radius, range;
  bool visible;
};

// Camera at the origin along +z, wk = hk = 1, znear 1, zfar 100.
const CullCase cull_cases[] = {
  {"inside its range", 0, 0, 1, {0, 0, 40}, 1, 50, true},
  {"range reaches the sphere's edge", 0, 0, 1, {0, 0, 51}, 1, 50, true},
  {"beyond range plus radius", 0, 0, 1, {0, 0, 52}, 1, 50, false},
  {"range doubled by the multiplier", 0, 0, 2, {0, 0, 90}, 1, 50, true},
  {"a range of its own ignores the size test", 0.5f, 0, 1, {0, 0, 40}, 0.01f, 50, true},
  {"no range, no size threshold: never culled by distance", 0, 0, 1, {0, 0, 99}, 0.001f, 0, true},
  // Without growth an object stays while radius / distance >= minSize.
  {"large enough", 0.1f, 0, 1, {0, 0, 9}, 1, 0, true},
  {"too small", 0.1f, 0, 1, {0, 0, 11}, 1, 0, false},
  {"the multiplier lowers the threshold", 0.1f, 0, 2, {0, 0, 19}, 1, 0, true},
  // Half the threshold grows with distance squared: at 50 m it is 0.1 x (0.5 + 0.5 x 0.25) = 0.0625.
  {"growing threshold passed", 0.1f, 0.5f, 1, {0, 0, 50}, 3.2f, 0, true},
  {"growing threshold missed", 0.1f, 0.5f, 1, {0, 0, 50}, 3.0f, 0, false},
  {"behind the camera", 0, 0, 1, {0, 0, -5}, 1, 0, false},
  {"beyond the far plane", 0, 0, 1, {0, 0, 200}, 1, 0, false},
  {"left", 0, 0, 1, {-50, 0, 10}, 1, 0, false},
  {"right", 0, 0, 1, {50, 0, 10}, 1, 0, false},
  {"below", 0, 0, 1, {0, -50, 10}, 1, 0, false},
  {"above", 0, 0, 1, {0, 50, 10}, 1, 0, false},
  {"straddling the left plane", 0, 0, 1, {-10, 0, 10}, 1, 0, true},
  {"wholly inside", 0, 0, 1, {0, 0, 10}, 1, 0, true},
};
} // namespace

TEST_F(VisibilityTest, CullsByRangeSizeAndFrustum)
{
  SceneVisibility &v = make();
  for (const CullCase &c : cull_cases)
  {
    v.setVisRange(c.minSize, c.sizeGrowth, c.rangeMul);
    v.updateCamera(false);
    TestObject o(c.centre, c.radius, c.range);
    EXPECT_EQ(v.isVisible(&o), c.visible) << c.what;
  }
}

TEST_F(VisibilityTest, SphereOutcodesFollowThePlaneOrder)
{
  SceneVisibility &v = make();
  v.updateCamera(false);
  Matrix44 vp;
  Point4 extent;
  Driver3d::get_world_view_proj_tm(vp, &extent);
  const struct
  {
    Point3 c;
    float r;
    int code;
  } cases[] = {{{0, 0, 10}, 1, SPHERE_CLIP_INSIDE}, {{-10, 0, 10}, 1, SPHERE_CLIP_STRADDLES},
    {{0, 0, -5}, 1, SPHERE_CLIP_NEAR}, {{0, 0, 200}, 1, SPHERE_CLIP_FAR}, {{-50, 0, 10}, 1, SPHERE_CLIP_LEFT},
    {{50, 0, 10}, 1, SPHERE_CLIP_RIGHT}, {{0, -50, 10}, 1, SPHERE_CLIP_BOTTOM}, {{0, 50, 10}, 1, SPHERE_CLIP_TOP},
    // Behind and to the left at once: the near plane is tested first.
    {{-50, 0, -5}, 1, SPHERE_CLIP_NEAR}};
  for (const auto &c : cases)
  {
    BSphere3 s;
    s.c = c.c, s.r = c.r, s.r2 = c.r * c.r;
    EXPECT_EQ(test_sphere_clip(s, vp, extent), c.code) << c.c.x << " " << c.c.y << " " << c.c.z;
  }
}

TEST_F(VisibilityTest, StraddlingSphereFallsBackToTheBoxOnlyWithPerspective)
{
  SceneVisibility &v = make();
  // A loose sphere around a box that lies wholly right of the view.
  TestObject o({0, 0, 10}, 30);
  o.box.lim[0] = Point3(50, -1, 9);
  o.box.lim[1] = Point3(51, 1, 11);
  v.updateCamera(false);
  ASSERT_TRUE(v.perspectiveKnown());
  EXPECT_FALSE(v.isVisible(&o));

  // An orthographic projection gives no perspective: the range, size and box tests are skipped.
  const Matrix44 ortho = {{{0.1f, 0, 0, 0}, {0, 0.1f, 0, 0}, {0, 0, 0.01f, 0}, {0, 0, 0, 1}}};
  ASSERT_TRUE(Driver3d::settm(Driver3d::TM_PROJ, &ortho));
  v.setVisRange(0.5f, 0, 1);
  v.updateCamera(false);
  EXPECT_FALSE(v.perspectiveKnown());
  EXPECT_TRUE(v.isVisible(&o));
  TestObject tiny({0, 0, 10}, 0.01f, 0.001f);
  EXPECT_TRUE(v.isVisible(&tiny));
}

TEST_F(VisibilityTest, PerspectiveIsReadFromAPlainProjectionMatrix)
{
  SceneVisibility &v = make();
  // wk 2, hk 4, znear 1, zfar 100, set as a matrix so that the driver keeps no perspective values.
  const float q = 100.f / 99.f;
  Matrix44 p = {{{2, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, q, 1}, {0, 0, -q, 0}}};
  ASSERT_TRUE(Driver3d::settm(Driver3d::TM_PROJ, &p));
  v.updateCamera(false);
  ASSERT_TRUE(v.perspectiveKnown());
  EXPECT_NEAR(v.cameraFrustum().nearDist, 1, 1e-5);
  EXPECT_NEAR(v.cameraFrustum().farDist, 100, 1e-3);
  EXPECT_NEAR(v.cameraFrustum().extent1, 0.5f, 1e-6);
  EXPECT_NEAR(v.cameraFrustum().extent2, 0.25f, 1e-6);

  // Any other element set makes it no perspective.
  p.m[1][0] = 0.001f;
  ASSERT_TRUE(Driver3d::settm(Driver3d::TM_PROJ, &p));
  v.updateCamera(false);
  EXPECT_FALSE(v.perspectiveKnown());
}

TEST_F(VisibilityTest, CameraComesFromTheReorthonormalisedView)
{
  SceneVisibility &v = make();
  // Camera at (5, 0, 0) turned to look along -x, its x axis slightly stretched.
  Matrix44 view = {{{0, 0, -1, 0}, {0, 1, 0, 0}, {1.02f, 0, 0, 0}, {0, 0, 5, 1}}};
  setCamera(view);
  v.updateCamera(false);
  const Frustum &f = v.cameraFrustum();
  EXPECT_NEAR(f.origin.x, 5, 1e-4);
  EXPECT_NEAR(f.origin.z, 0, 1e-4);
  EXPECT_NEAR(f.dir.x, -1, 1e-5);
  EXPECT_NEAR(f.side1 * f.side1, 1, 1e-5);
  TestObject ahead({-5, 0, 0}, 1), behind({15, 0, 0}, 1);
  EXPECT_TRUE(v.isVisible(&ahead));
  EXPECT_FALSE(v.isVisible(&behind));
}

TEST_F(VisibilityTest, OcclusionMapServesOnlyTheFramesOwnView)
{
  SceneVisibility &v = make(false, true);
  ASSERT_NE(get_occlusion_map(), nullptr);
  EXPECT_EQ(get_occlusion_map()->getWidth(), 16);
  v.beforeRender();
  EXPECT_TRUE(v.occlusionMapValid());
  // A reflection pass: one element of the view differs.
  Matrix44 view = Matrix44::IDENT;
  view.m[3][1] = 1e-3f;
  setCamera(view);
  v.updateCamera(false);
  EXPECT_FALSE(v.occlusionMapValid());
  setCamera();
  v.updateCamera(true);
  EXPECT_TRUE(v.occlusionMapValid());
  EXPECT_TRUE(v.queriesSuppressedNow());
  vis.reset();
  EXPECT_EQ(get_occlusion_map(), nullptr);
}

TEST_F(VisibilityTest, SettingsDefaultsAndTheVisRangeRoundTrip)
{
  DataBlock empty;
  SceneVisibility v(empty);
  EXPECT_FALSE(v.hardwareOcclusion());
  EXPECT_TRUE(v.sceneQueriesOn());
  EXPECT_EQ(get_occlusion_map(), nullptr);
  float a, b, c;
  v.getVisRange(a, b, c);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 1);
  v.setVisRange(0.25f, 0.5f, 1.5f);
  v.getVisRange(a, b, c);
  EXPECT_EQ(a, 0.25f);
  EXPECT_EQ(b, 0.5f);
  EXPECT_EQ(c, 1.5f);
  TestObject o({0, 0, 10}, 1);
  v.updateCamera(false);
  EXPECT_EQ(v.createQuery(&o), nullptr);
  EXPECT_TRUE(v.isVisibleQueried(&o, nullptr));
  EXPECT_NE(v.getBoxElement(), nullptr);
}

TEST_F(VisibilityTest, BoxResourcesAreRequiredOfTheDump)
{
  const struct
  {
    bool cls;
    int missing;
    const char *text;
  } cases[] = {{false, -1, "invalid channels for occlusion_box"}, {true, 2, "Shader variable 'box_matrix_line2' not found."}};
  for (const auto &c : cases)
  {
    loadDump(visibility_dump_source(c.cls, c.missing));
    DataBlock empty;
    std::unique_ptr<SceneVisibility> v;
    EXPECT_NE(mvu::fatal_text_of([&] { v = std::make_unique<SceneVisibility>(empty); }).find(c.text), std::string::npos)
      << c.text;
  }
}

TEST_F(VisibilityTest, OccluderGridHidesWhatLiesBehindIt)
{
  SceneVisibility &v = make(false, true);
  DumpOccluder wall;
  wall.vertices = {{-20, -20, 5}, {20, -20, 5}, {20, 20, 5}, {-20, 20, 5}};
  wall.indices = {0, 3, 2, 0, 2, 1};
  const float sphere[5] = {0, 0, 5, 29, 841};
  std::copy(sphere, sphere + 5, wall.sphere);
  ASSERT_GE(get_occlusion_map()->addOccluders(&wall, 1), 0);
  v.beforeRender();
  TestObject behind({0, 0, 20}, 1), before({0, 0, 3}, 1);
  EXPECT_FALSE(v.isVisible(&behind));
  EXPECT_TRUE(v.isVisible(&before));
  // Another view does not use the grid prepared for this one.
  Matrix44 view = Matrix44::IDENT;
  view.m[3][0] = 1e-3f;
  setCamera(view);
  v.updateCamera(false);
  EXPECT_TRUE(v.isVisible(&behind));
}
