// Object shadows on the headless device with the demo's classes: caster groups, the order and
// number of groups drawn, the fade after each kind of blur, and a box's shadow on the ground read
// back from the frame.
#include "objectShadowsFixture.h"

#include <3d/mvu_drv3dBuffers.h>
#include <fx/mvu_gameView.h>
#include <testing/mvu_testing.h>

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
// Watches shadows from the receiving side: casters go into the fixture's list, renderAll() groups
// and draws them, and Ground notes the shader globals set for each shadow it receives.
// global_real() reads such a global by name. The number of entries in Ground's vectors therefore
// counts the shadows drawn, and entries with the same index belong to the same shadow. renderAll()
// also empties the list, so casters have to be added again for another run.
float global_real(const char *name)
{
  float v = -1;
  get_shader_global_real(get_shader_variable_id(name), v);
  return v;
}

// Flat ground at y = 0 over [-4, 4] in x and z, drawn with "shadow".
class Ground final : public ShadowReceiver
{
public:
  Ground()
  {
    const float quad[4][3] = {{-4, 0, -4}, {4, 0, -4}, {-4, 0, 4}, {4, 0, 4}};
    // The triangles share the edge between corners 1 and 2 and wind the same way, so culling
    // treats both alike.
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    vb = Driver3d::create_vb(0, sizeof(quad), 0);
    ib = Driver3d::create_ib(sizeof(idx), 0);
    void *p = nullptr;
    uint16_t *q = nullptr;
    vb->lock(0, sizeof(quad), &p, 0);
    memcpy(p, quad, sizeof(quad));
    vb->unlock();
    ib->lock(0, sizeof(idx), &q, 0);
    memcpy(q, idx, sizeof(idx));
    ib->unlock();
    const ShaderChannel ch = {CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0};
    geometry.pieces = {{ib, vb, get_vdecl_for_channels(&ch, 1, 12), 12, 2}};
  }
  ~Ground() override
  {
    // Goes first, so that the receiver is off the list before its buffers are destroyed.
    unregisterReceiver();
    vb->destroy();
    ib->destroy();
  }
  const char *getShaderName() override { return "shadow"; }
  bool checkChannels(ShaderMaterial *m) override
  {
    const ShaderChannel ch = {CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0};
    return m->checkChannels(&ch, 1);
  }
  int onRegister() override { return 0; }
  void onUnregister() override {}
  // Lends out a member, so the ground must outlive the rendering that uses it.
  ShadowGeometry *prepareForCaster(const BBox3 &, const Point3 *) override { return &geometry; }
  // The globals are read during the draw because the next shadow overwrites them.
  void setupTransform() override
  {
    Color4 axis;
    get_shader_global_color4(get_shader_variable_id("BlurAxis"), axis);
    axes.push_back(Point3(axis.r, axis.g, axis.b));
    fades.push_back(global_real("ShadowFade"));
    intensities.push_back(global_real("ShadowIntensity"));
  }
  void update(int) override { updates++; }
  bool wantsShadow(const BSphere3 &) override { return true; }

  std::vector<float> fades, intensities;
  std::vector<Point3> axes;
  int updates = 0;

private:
  Vbuffer *vb;
  Ibuffer *ib;
  ShadowGeometry geometry;
};

// Registers the ground once the base fixture has the device and the shadow singleton, and destroys
// it before the base gives them up.
class ObjectShadowsTest : public ObjectShadowsDevice
{
protected:
  void SetUp() override
  {
    ObjectShadowsDevice::SetUp();
    ground = std::make_unique<Ground>();
    ground->registerReceiver();
  }
  void TearDown() override
  {
    ground.reset();
    ObjectShadowsDevice::TearDown();
  }

  std::unique_ptr<Ground> ground;
};
} // namespace

TEST_F(ObjectShadowsTest, ReceiversDrawWithTheHolderOfTheirClassWhileTheListGrows)
{
  ASSERT_EQ(shadow_receivers_count(), 1);
  ShadowMaterialHolder *ground_holder = shadow_receiver_get_data(0);
  ASSERT_TRUE(ground_holder && ground_holder->material && ground_holder->elem);
  EXPECT_STREQ(ground_holder->name, "shadow");
  // Twenty further holders make the list grow; the ground's holder must keep its address, since
  // the receiver goes on using it.
  for (int i = 0; i < 20; i++)
    shadows->createReceiverMaterial(("class" + std::to_string(i)).c_str());
  EXPECT_EQ(shadows->createReceiverMaterial("shadow"), ground_holder);
  EXPECT_EQ(shadow_receiver_get_data(0), ground_holder);
  // Null and the empty name share one holder, whose name is null.
  EXPECT_EQ(shadows->createReceiverMaterial(nullptr), shadows->createReceiverMaterial(""));
  EXPECT_EQ(shadows->createReceiverMaterial("")->name, nullptr);

  struct Unknown final : ShadowReceiver
  {
    const char *getShaderName() override { return "no_such_class"; }
    bool checkChannels(ShaderMaterial *m) override { return m != nullptr; }
    int onRegister() override { return 7; }
    void onUnregister() override {}
    ShadowGeometry *prepareForCaster(const BBox3 &, const Point3 *) override { return nullptr; }
    void setupTransform() override {}
    void update(int) override {}
    bool wantsShadow(const BSphere3 &) override { return false; }
  } unknown;
  // checkChannels() refuses a null material, so a class that yields none ends in the fatal error,
  // and the count below shows that the receiver was not added.
  EXPECT_THAT(mvu::fatal_text_of([&] { unknown.registerReceiver(); }), ::testing::HasSubstr("invalid channels for: no_such_class"));
  EXPECT_EQ(shadow_receivers_count(), 1);
}

TEST_F(ObjectShadowsTest, JoinedCastersShareAGroupWithinTheJointRadius)
{
  shadow_settings().jointEnabled = true;
  const struct
  {
    float apart;
    int groups;
    // At distance 4 the sphere around both has radius (4 + 3 + 3) / 2 = 5, and the expected 5.05
    // is one percent more. At 16 it would be 11, and the casters stay apart. In the last case b
    // has radius 0.75 and lies inside a, as 1 + 0.75 < 3; the 0 stands for a's unchanged radius.
    float radius;
  } cases[] = {{4, 1, 5.05f}, {16, 2, 3}, {1, 1, 0}};
  for (const auto &c : cases)
  {
    BoxCaster a(Point3(0, 0, 0), 2), b(Point3(c.apart, 0, 0), 2); // spheres of radius 3
    if (c.apart == 1)
      b.half = 0.5f; // inside a's sphere
    shadows->addCaster(list, &a);
    shadows->addCaster(list, &b);
    ASSERT_EQ(list.groups.size(), c.groups) << c.apart;
    // One group holds both casters, two groups hold one each.
    EXPECT_EQ(list.groups[0]->casterCount, 3 - c.groups);
    EXPECT_NEAR(list.groups[0]->sphere.r, c.radius == 0 ? 3.0f : c.radius, 1e-4f) << c.apart;
    shadows->renderAll(list);
    EXPECT_EQ(list.groups.size(), 0);
  }
  BoxCaster a(Point3(0, 0, 0), 2), b(Point3(4, 0, 0), 2);
  b.jointClass = 5; // one joint class 0, the other not: never together
  shadows->addCaster(list, &a);
  shadows->addCaster(list, &b);
  EXPECT_EQ(list.groups.size(), 2);
}

TEST_F(ObjectShadowsTest, NearestGroupsAlongTheViewAreDrawnFirst)
{
  game_camera_pos = Point3();
  game_camera_tm = TMatrix::IDENT;
  std::vector<std::unique_ptr<BoxCaster>> casters;
  for (int i = 0; i < 10; i++)
  {
    // Places the boxes from z = -100 to 80 in steps of 20. Distance counts with its sign along the
    // view, so boxes behind the camera come first and those at 60 and 80 are left over.
    casters.push_back(std::make_unique<BoxCaster>(Point3(0, 1, float(i - 5) * 20), 1));
    shadows->addCaster(list, casters.back().get());
  }
  shadows->renderAll(list);
  for (int i = 0; i < 10; i++)
    EXPECT_EQ(casters[size_t(i)]->draws, i < 8 ? 1 : 0) << i; // the two farthest ahead wait
  EXPECT_EQ(ground->updates, 1);

  shadow_settings().maxShadows = 0; // every group
  for (auto &c : casters)
    shadows->addCaster(list, c.get());
  shadows->renderAll(list);
  // The two left over last time reach only 1, so the first call dropped them and did not save them
  // for later.
  for (int i = 0; i < 10; i++)
    EXPECT_EQ(casters[size_t(i)]->draws, i < 8 ? 2 : 1) << i;
}

TEST_F(ObjectShadowsTest, LargeGroupsCastShadowsAtLeastSteeplyAsTheirSize)
{
  struct Side final : ShadowCaster
  {
    float radius;
    explicit Side(float r) : radius(r) {}
    void getBoundingSphere(BSphere3 &out) override { out.c = Point3(0, 2, 0), out.r = radius, out.r2 = radius * radius; }
    bool castsShadow() override { return true; }
    void getLighting(SH3Lighting &out) override
    {
      out = SH3Lighting();
      out.sh[3] = {1, 1, 1}; // lit from +x
    }
    void renderShadowCaster() override {}
  };
  const struct
  {
    // The axis has length 2 and points away from the light, towards -x. Its sideways share is at
    // most 0.7 / radius: for radius 2 the root gives 0.35, so x is -0.7, while for radius 0.5 the
    // limit exceeds 1 and the axis stays flat at -2.
    float radius, axisX;
  } cases[] = {{0.5f, -2}, {2, -2 * sqrtf(1 - (4 - 0.49f) / 4)}};
  for (const auto &c : cases)
  {
    ground->axes.clear();
    Side caster(c.radius);
    shadows->addCaster(list, &caster);
    shadows->renderAll(list);
    ASSERT_EQ(ground->axes.size(), 1u) << c.radius;
    EXPECT_NEAR(ground->axes[0].x, c.axisX, 1e-4f) << c.radius;
    EXPECT_NEAR(ground->axes[0].z, 0, 1e-5f);
  }
}

TEST_F(ObjectShadowsTest, FadeAfterTheBlurPassAndInPlace)
{
  BoxCaster lit(Point3(0, 1, 0), 1, 1.0f); // strong ambient: a directional and an ambient shadow
  shadows->addCaster(list, &lit);
  shadows->renderAll(list);
  // The directional shadow comes first: the box in the next test, with weak ambient light, gets
  // that one alone.
  ASSERT_EQ(ground->fades.size(), 2u);
  EXPECT_NEAR(ground->fades[0], 0.325f, 1e-5f);
  EXPECT_NEAR(ground->fades[1], 0.3f, 1e-5f);
  EXPECT_NEAR(ground->intensities[0], 0.5f, 1e-4f);
  EXPECT_NEAR(ground->intensities[1], 0.8f, 1e-4f);

  // Only fades is emptied, so it alone tells whether the unlit caster drew something.
  ground->fades.clear();
  struct Dark final : ShadowCaster
  {
    void getBoundingSphere(BSphere3 &out) override { out.c = Point3(), out.r = 1, out.r2 = 1; }
    bool castsShadow() override { return true; }
    void getLighting(SH3Lighting &out) override { out = SH3Lighting(); }
    void renderShadowCaster() override {}
  } none;
  shadows->addCaster(list, &none);
  shadows->renderAll(list);
  EXPECT_TRUE(ground->fades.empty()); // intensity -minIntensity: nothing drawn
}

TEST_F(ObjectShadowsTest, ABoxDarkensTheGroundBelowIt)
{
  // Top-down camera: x across, z up the screen, y into depth.
  const Matrix44 view = {{{0.25f, 0, 0, 0}, {0, 0, -0.01f, 0}, {0, 0.25f, 0, 0}, {0, 0, 0.5f, 1}}};
  // The view matrix does all the mapping, as the projection is identity: x and z are scaled by
  // 0.25, so the ground's edge at 4 lands on 1 and fills the screen. Depth is 0.5 - 0.01 * y,
  // which puts the ground at 0.5.
  Driver3d::settm(Driver3d::TM_VIEW, &view);
  Driver3d::settm(Driver3d::TM_PROJ, &Matrix44::IDENT);
  // Centred on the vertical line through the origin: the shadow camera's usual right vector is zero.
  BoxCaster box(Point3(0, 1, 0), 1);
  ASSERT_TRUE(Driver3d::beginscene());
  Driver3d::clearview(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_ZBUFFER, E3DCOLOR(128, 128, 128), 1.f, 0);
  shadows->addCaster(list, &box);
  shadows->renderAll(list);
  ASSERT_TRUE(Driver3d::endscene());
  ASSERT_EQ(ground->fades.size(), 1u);
  int w = 0, h = 0, stride = 0;
  const uint8_t *px = static_cast<const uint8_t *>(Driver3d::fast_capture_screen(w, h, stride));
  ASSERT_TRUE(px);
  // Takes clip coordinates, flips y because rows run downwards, and reads the second of the four
  // bytes of a pixel; stride is in bytes.
  auto grey = [&](float cx, float cy) {
    const int x = int((cx * 0.5f + 0.5f) * float(w)), y = int((0.5f - cy * 0.5f) * float(h));
    return int(px[size_t(y) * size_t(stride) + size_t(x) * 4 + 1]);
  };
  // Clip 0.75 is 3 units on the ground, well outside the box, which reaches 1 unit from the
  // centre. The pixels must be read before the capture ends.
  const int under = grey(0, 0), beside = grey(0.75f, 0), corner = grey(-0.75f, 0.75f);
  Driver3d::end_fast_capture_screen();
  // Intensity 0.5 times fade 0.325 takes away 0.1625 of the cleared grey, which leaves about 107.
  EXPECT_NEAR(under, 128 * (1 - 0.5 * 0.325), 6);
  EXPECT_NEAR(beside, 128, 4);
  EXPECT_NEAR(corner, 128, 4);
}
