// The animated camera: the path's loop and clamp, the jump over 100 m against the spring, the 5 %
// turn per step, the field of view, the offset frame of an upright target, and its conversions.
#include "fakeCar.h"
#include <anim/mvu_animData.h>
#include <animWriter.h>
#include <animatedCamera.h>
#include <dataBlock/mvu_dataBlock.h>
#include <gameScene.h>
#include <gtest/gtest.h>
#include <ioSys/mvu_memIo.h>
#include <math.h>

namespace
{
constexpr float PI = 3.14159265f;

// A path of 100 key ticks along +x, 10 m long, facing the way the clip faces.
AnimData *clip_with_node(const char *node)
{
  AnimWriterClip c;
  c.track(ANIM_KIND_POINT3, CHANNEL_POS, node).point3(0, Point3(0, 0, 0), Point3(10, 0, 0)).point3(100, Point3(10, 0, 0));
  c.track(ANIM_KIND_QUAT, CHANNEL_ROT, node).quat(0, Quat()).quat(100, Quat());
  const std::vector<uint8_t> bytes = anim_clip_bytes(c, 0x200);
  MemoryLoadStream s(bytes.data(), int(bytes.size()));
  // Returned without a reference taken here: the tests call addRef() at once and delRef() when
  // done.
  AnimData *a = new AnimData;
  EXPECT_TRUE(a->load(s));
  return a;
}

// A level frame turned about the vertical: at a yaw of PI / 2 the forward axis, column 2, is +x
// and the side axis, column 0, is -z.
TMatrix turned(float yaw, const Point3 &pos)
{
  TMatrix tm = TMatrix::IDENT;
  tm.col[0] = Point3(cosf(yaw), 0, -sinf(yaw));
  tm.col[2] = Point3(sinf(yaw), 0, cosf(yaw));
  tm.col[3] = pos;
  return tm;
}

// The absolute value is needed because q and -q are the same rotation, and the cap because
// rounding can lift the dot product above 1, where acosf gives NaN.
float angle_between(const Quat &a, const Quat &b) { return 2 * acosf(fminf(fabsf(a.dot(b)), 1.f)); }

void expect_near(const Point3 &a, const Point3 &b, float tol)
{
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

struct AnimatedCameraTest : ::testing::Test
{
  void SetUp() override
  {
    init_math3d();
    clip = clip_with_node("Camera01");
    clip->addRef();
  }
  void TearDown() override
  {
    // The camera goes before the reference to the clip it was made from; a test that made none
    // leaves null here, which delete ignores.
    delete cam;
    clip->delRef();
  }
  AnimData *clip = nullptr;
  AnimatedCamera *cam = nullptr;
  FakeCar car;
};
} // namespace

TEST_F(AnimatedCameraTest, LoopWrapsThePlayTimeAndOnceHoldsTheEnd)
{
  // 2.5 s into a clip of 2 s wraps to 0.5 s, a quarter of the 10 m path, or stops at its end.
  struct Case
  {
    bool loop;
    float x;
  } cases[] = {{true, 2.5f}, {false, 10.f}};
  for (const Case &c : cases)
  {
    delete cam;
    cam = AnimatedCamera::make(clip, c.loop, 2);
    ASSERT_NE(cam, nullptr);
    cam->setTarget(&car);
    cam->step(2.5f);
    EXPECT_NEAR(cam->samplePosition().x, c.x, 1e-5f) << c.loop;
  }
}

TEST_F(AnimatedCameraTest, FarMovesJumpNearOnesFollowTheSpring)
{
  cam = AnimatedCamera::make(clip, true, 100);
  cam->setTarget(&car);
  car.tm = turned(0, Point3(0, 0, 150));
  cam->step(0.01f);
  TMatrix m;
  ASSERT_TRUE(cam->getITm(m));
  expect_near(m.col[3], Point3(0, 0, 150), 1e-4f); // the path starts at the target
  // 50 m more is under the jump distance, so one step must leave the camera strictly between the
  // old and the new place.
  car.tm = turned(0, Point3(0, 0, 200));
  cam->step(0.01f);
  cam->getITm(m);
  EXPECT_GT(m.col[3].z, 150.f);
  EXPECT_LT(m.col[3].z, 200.f);
  TMatrix view;
  ASSERT_TRUE(cam->getViewTm(view));
  // The view matrix is the inverse of the camera's own, so it takes the camera's position to the
  // origin.
  expect_near(view * m.col[3], Point3(0, 0, 0), 1e-3f);
}

TEST_F(AnimatedCameraTest, TheOrientationTurnsFivePercentPerStepAlsoAfterAJump)
{
  cam = AnimatedCamera::make(clip, true, 100);
  cam->setTarget(&car);
  // Read after setTarget(), which has already posed the camera. The 500 m move makes the position
  // jump, yet the quarter turn must advance by 4.5 degrees, 5 % of 90.
  const Quat start = cam->orientation;
  car.tm = turned(PI / 2, Point3(0, 0, 500));
  cam->step(0.01f);
  const float turned_by = angle_between(start, cam->orientation);
  EXPECT_NEAR(turned_by, 0.05f * PI / 2, 1e-3f);
  // The camera looks the way the path's frame turned by half a turn about the vertical says.
  TMatrix m;
  cam->getITm(m);
  EXPECT_NEAR(m.col[1].y, 1.f, 1e-4f);
}

TEST_F(AnimatedCameraTest, TheFieldOfViewIsTheScenesAndUpdatesKeepIt)
{
  cam = AnimatedCamera::make(clip, true, 2);
  // An arbitrary value, to show that a refusing getFov() leaves its argument alone.
  float fov = 33;
  EXPECT_FALSE(cam->getFov(fov));
  EXPECT_EQ(fov, 33.f);
  // Differs from the camera's own 90, so that an overwrite by update() would show.
  camera_fov = 70;
  cam->update(&car, 0.01f);
  EXPECT_EQ(camera_fov, 70.f);
  cam->setTarget(&car); // a reset gives the scene the camera's own
  EXPECT_EQ(camera_fov, 90.f);
}

TEST_F(AnimatedCameraTest, WithoutATargetNothingMoves)
{
  cam = AnimatedCamera::make(clip, true, 2);
  cam->setTarget(nullptr);
  cam->step(1);
  EXPECT_EQ(cam->playTime, 0.f);
}

TEST(AnimatedCameraMake, NeedsACameraNodeAndADuration)
{
  init_math3d();
  AnimData *other = clip_with_node("Bip01");
  other->addRef();
  EXPECT_EQ(AnimatedCamera::make(other, true, 2), nullptr);
  other->delRef();
  // Together with the fixture's "Camera01" this shows that neither the capital letter nor the
  // number is required of the node's name.
  AnimData *clip = clip_with_node("camera");
  clip->addRef();
  EXPECT_EQ(AnimatedCamera::make(clip, true, 0), nullptr);
  EXPECT_EQ(AnimatedCamera::make(clip, true, -1), nullptr);
  // The same clip works with a positive duration, so the two refusals before came from the
  // duration alone.
  AnimatedCamera *cam = AnimatedCamera::make(clip, false, 1);
  EXPECT_NE(cam, nullptr);
  delete cam;
  clip->delRef();
}

TEST(AnimatedCameraOffset, AnUprightTargetUsesTheFallbackFrame)
{
  TMatrix up = TMatrix::IDENT;
  // Forward points straight up here, so its cross product with the world's up is zero and yields
  // no side axis. The expected point has the forward 3 on y and the upward 2 on z.
  up.col[1] = Point3(0, 0, -1);
  up.col[2] = Point3(0, 1, 0);
  expect_near(AnimatedCamera::offset(Point3(1, 2, 3), up), Point3(1, 3, 2), 1e-6f);
  // A level target: side = up x forward, up' = forward x side.
  expect_near(AnimatedCamera::offset(Point3(1, 2, 3), turned(0, Point3(5, 0, 0))), Point3(4, 2, 3), 1e-6f);
}

TEST(CameraQuaternions, AxesConversionsAndTheHamiltonProduct)
{
  // A yaw of PI is the half turn, where the quaternion's w is zero and a conversion that divides
  // by w breaks down.
  const float yaws[] = {0, 0.5f, PI / 2, PI, -2.5f};
  for (float yaw : yaws)
  {
    const TMatrix m = turned(yaw, Point3());
    TMatrix back = TMatrix::IDENT;
    axes_of_quat(quat_of_axes(m.col[0], m.col[1], m.col[2]), back);
    for (int c = 0; c < 3; c++)
      expect_near(back.col[c], m.col[c], 1e-5f);
  }
  // (a ⊗ b) rotates by b, then a.
  const Quat a = quat_of_axes(turned(0.7f, Point3()).col[0], Point3(0, 1, 0), turned(0.7f, Point3()).col[2]);
  // A quaternion holds half the angle, so 45 degrees here make a quarter turn about x.
  const Quat x90(sinf(PI / 4), 0, 0, cosf(PI / 4));
  TMatrix ra = TMatrix::IDENT, rb = TMatrix::IDENT, rab = TMatrix::IDENT;
  axes_of_quat(a, ra), axes_of_quat(x90, rb), axes_of_quat(quat_mul(a, x90), rab);
  // Turns about different axes do not commute, so a product taken in the wrong order fails here.
  for (int c = 0; c < 3; c++)
    expect_near(rab.col[c], ra * rb.col[c], 1e-5f);
  // The slerp's fraction and its short way.
  EXPECT_NEAR(angle_between(quat_slerp(Quat(), x90, 0.05f), Quat()), 0.05f * PI / 2, 1e-4f);
  // The negated identity is the same rotation, but 135 degrees away from x90 as a four-vector
  // instead of 45. Without the sign flip the step would be 13.5 degrees, not 4.5.
  EXPECT_NEAR(angle_between(quat_slerp(-Quat(), x90, 0.05f), Quat()), 0.05f * PI / 2, 1e-4f);
}

TEST(CameraDescriptions, UseModesAndDefaults)
{
  // The modes are bits: control 1, tv 2 and replay 4, so "tv+replay" is 6. Both separators work,
  // case is ignored and an unknown word adds nothing.
  struct Case
  {
    const char *text;
    int mode;
  } cases[] = {{"def", 3}, {"ALL", 3}, {"off", 0}, {"control", 1}, {"tv+replay", 6}, {"Control,TV", 3}, {"x", 0}};
  for (const Case &c : cases)
    EXPECT_EQ(camera_use_mode(c.text), c.mode) << c.text;
  CameraDescription d;
  d.load(DataBlock{});
  EXPECT_EQ(d.useMode, 3);
  EXPECT_EQ(d.kind, 0xFFFF);
  expect_near(d.cameraOffset, Point3(0, 2.5f, -6), 0);
  expect_near(d.springef, Point3(30000, 10000, 500000), 0);
  EXPECT_EQ(d.shakes.size(), 0);
}

TEST(AnimatedCameraOrbit, TheWrittenOrbitCirclesTheTargetFacingIt)
{
  init_math3d();
  const std::vector<uint8_t> bytes = anim_clip_bytes(camera_orbit_clip(7, 2.5f, 16), 0x200);
  MemoryLoadStream s(bytes.data(), int(bytes.size()));
  AnimData *clip = new AnimData;
  ASSERT_TRUE(clip->load(s));
  clip->addRef();
  AnimatedCamera *cam = AnimatedCamera::make(clip, true, 16);
  ASSERT_NE(cam, nullptr);
  FakeCar car;
  // Away from the origin, so that an orbit about the world's centre instead of the car would fail.
  car.tm = turned(0.6f, Point3(3, 0, -4));
  for (float t : {0.f, 4.f, 9.f})
  {
    cam->setTarget(&car); // the path's start, taken directly
    if (t > 0)
    {
      // Set one step early, so that step() lands on t.
      cam->playTime = t - 0.01f;
      cam->step(0.01f);
      for (int i = 0; i < 400; i++) // the orientation settles, the spring follows
      {
        // Takes back what step() adds, which holds the path at t while the camera settles. At 5 %
        // per step, 0.95 to the power of 400 leaves about a billionth of the turn.
        cam->playTime -= 0.01f;
        cam->step(0.01f);
      }
    }
    TMatrix m;
    cam->getITm(m);
    const Point3 to_car = car.tm.col[3] - m.col[3];
    EXPECT_NEAR(sqrtf(to_car.x * to_car.x + to_car.z * to_car.z), 7.f, 0.1f) << t;
    EXPECT_NEAR(m.col[3].y, 2.5f, 0.05f) << t;
    const Point3 flat = Point3(to_car.x, 0, to_car.z).normalized();
    // The dot product of two unit vectors: 0.99 allows about 8 degrees off the car.
    EXPECT_GT(m.col[2] * flat, 0.99f) << t; // looking at the car
  }
  delete cam;
  clip->delRef();
}
