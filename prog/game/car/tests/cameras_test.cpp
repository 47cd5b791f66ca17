// The script camera, camera clipping against a wall and the chase camera.
#include "carTestVm.h"
#include <cameraClip.h>
#include <carCamera.h>
#include <carSceneCamera.h>
#include <gameScene.h>
#include <chaseCamera.h>
#include <obstacleSpace.h>

#include <ioSys/mvu_memIo.h>
#include <rtDumpBuilder.h>
#include <scene/mvu_sceneRayTracers.h>

#include <math.h>

namespace
{
// The hooks are plain functions without any context, so the values they return have to live at
// namespace level. The wall points at a tracer local to a test and is cleared in TearDown.
SceneRayTracers *wall = nullptr;
SceneRayTracers *the_wall() { return wall; }
float slomo = 0;
float slomo_time() { return slomo; }

// A wall across x = 5 whose solid side faces the origin.
void load_wall(SceneRayTracers &rts)
{
  // The two triangles form a square of 20 by 20 at x = 5. They go through the same serialised form
  // that a level is loaded from, so the payload has to stay alive while the stream reads it. The
  // order of the corners decides which side is solid.
  RtSoup s;
  s.materials = {"wall"};
  s.addTriangle({5, -10, -10}, {5, -10, 10}, {5, 10, -10});
  s.addTriangle({5, 10, -10}, {5, -10, 10}, {5, 10, 10});
  const std::vector<uint8_t> payload = rt_section_payload(s);
  MemoryLoadStream cb(payload.data(), int(payload.size()));
  // A failed ASSERT leaves only this helper and not the test that called it; it also requires the
  // function to return void.
  ASSERT_GE(rts.addFromStream(cb, -1), 0);
}

// A tolerance of 0 demands exactly equal values. The camera tests use it where the position must
// come back untouched.
void expect_near(const Point3 &a, const Point3 &b, float tol, const char *what)
{
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

// The classes count their hook calls so that tests can read the counts from script. Scripted
// returns the global nextTm from update, so a test has to set that global before it updates the
// camera. Bare defines no hooks at all.
const char *camera_classes = R"(
class Scripted extends CarCamera {
  lookBackSeen = null; resets = 0; cars = 0
  function reset() { resets++ }
  function update(car, dt, lookBack) { lookBackSeen = lookBack; if (car) cars++; return ::nextTm }
  function getFov() { return 70 }
}
class Bare extends CarCamera {}
class Chase extends ChaseScriptedCamera {
  resets = 0; updates = 0
  function reset() { resets++ }
  function update(car, dt) { updates++ }
}
)";
} // namespace

class CameraTest : public CarScriptTest
{
protected:
  void SetUp() override
  {
    CarScriptTest::SetUp();
    run(camera_classes);
    set_global("car", static_cast<IPhysCar *>(&car));
  }
  void TearDown() override
  {
    CarScriptTest::TearDown();
    // Hooks are global and would otherwise leak into the next test, where the wall they lead to no
    // longer exists.
    level_ray_tracers_hook = nullptr;
    slow_motion_time_hook = nullptr;
    wall = nullptr;
  }
  // The camera is created by the script and kept alive by the global cam. The returned pointer is
  // only good while cam still holds that object.
  ChaseScriptedCamera *chase()
  {
    run("cam <- Chase()");
    return native_of<ChaseScriptedCamera>("cam");
  }
  FakeCar car;
};

TEST_F(CameraTest, ScriptCameraKeepsOrthonormalAxesAndAnInverseOnDemand)
{
  run("cam <- Scripted()");
  CarCamera *cam = native_of<CarCamera>("cam");
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(run("return cam.resets").ToInteger(), 1) << "native construction resets";
  // The axes are made unit length and perpendicular, starting from x: (2,0,0) becomes (1,0,0),
  // (1,3,0) loses its x part and becomes (0,1,0), and the third ends as (0,0,1). The position is
  // kept as it is.
  TMatrix scaled = TMatrix::IDENT;
  scaled.col[0] = Point3(2, 0, 0);
  scaled.col[1] = Point3(1, 3, 0);
  scaled.col[2] = Point3(5, 5, 5);
  scaled.col[3] = Point3(1, 2, 3);
  set_global("nextTm", scaled);
  cam->lookBack(true);
  cam->update(&car, 0.01f);
  EXPECT_TRUE(run("return cam.lookBackSeen == true && cam.cars == 1").ToBool());
  TMatrix itm;
  ASSERT_TRUE(cam->getITm(itm));
  expect_near(itm.col[0], Point3(1, 0, 0), 1e-6f, "x");
  expect_near(itm.col[1], Point3(0, 1, 0), 1e-6f, "y");
  expect_near(itm.col[2], Point3(0, 0, 1), 1e-6f, "z");
  EXPECT_EQ(itm.col[3], Point3(1, 2, 3));

  TMatrix view;
  ASSERT_TRUE(cam->getViewTm(view));
  // The axes are the identity here, so the inverse simply negates the position.
  expect_near(view.col[3], Point3(-1, -2, -3), 1e-6f, "view translation");
  cam->itm.col[3] = Point3(9, 9, 9); // behind the cache's back: the inverse is not recomputed
  cam->getViewTm(view);
  expect_near(view.col[3], Point3(-1, -2, -3), 1e-6f, "cached");

  // The y axis now points the same way as x, and no perpendicular frame can be built from the two.
  // All three axes come out as zero vectors, so a script that returns such a matrix gets a
  // degenerate camera and not an error.
  TMatrix parallel = TMatrix::IDENT;
  parallel.col[1] = Point3(4, 0, 0);
  set_global("nextTm", parallel);
  cam->update(nullptr, 0.01f);
  cam->getITm(itm);
  EXPECT_EQ(itm.col[0], Point3(0, 0, 0));
  EXPECT_EQ(itm.col[1], Point3(0, 0, 0));
  EXPECT_EQ(itm.col[2], Point3(0, 0, 0));
  EXPECT_EQ(run("return cam.cars").ToInteger(), 1) << "a null car reaches the script as null";

  float fov = 0;
  EXPECT_TRUE(cam->getFov(fov));
  EXPECT_EQ(fov, 70.f);
  EXPECT_TRUE(run("local m = TMatrix(); return cam.getITm(m) == true && m[3].x == 0").ToBool());
  EXPECT_EQ(error_of("cam.getITm(Point3(0, 0, 0))"), "Incorrect function argument");
  EXPECT_EQ(error_of("cam.lookBack(1)"), "Incorrect function argument");
  EXPECT_EQ(error_of("CarCamera.lookBack.call(Point3(0, 0, 0), true)"), "Invalid Instance Type");

  // A hook that returns something other than a matrix is a fatal error, not a value that gets
  // skipped.
  set_global("nextTm", 5);
  EXPECT_THAT(mvu::fatal_text_of([&] { cam->update(&car, 0.01f); }), ::testing::HasSubstr("GetInstance: Invalid argument type"));
}

TEST_F(CameraTest, CameraWithoutHooks)
{
  run("cam <- Bare()");
  CarCamera *cam = native_of<CarCamera>("cam");
  cam->update(&car, 0.01f);
  TMatrix itm;
  cam->getITm(itm);
  // Without an update hook the matrix keeps its initial identity, and the step itself raises no
  // error.
  EXPECT_EQ(itm, TMatrix::IDENT);
  float fov = 55;
  EXPECT_FALSE(cam->getFov(fov));
  EXPECT_EQ(fov, 55.f) << "the caller keeps its field of view";
  EXPECT_THAT(mvu::fatal_text_of([] { CarCamera::construct(SquirrelVM::GetVMPtr()); }), ::testing::HasSubstr("construct empty object"));
}

TEST_F(CameraTest, MoveCameraStopsInFrontOfAWall)
{
  SceneRayTracers rts;
  load_wall(rts);
  wall = &rts;
  level_ray_tracers_hook = the_wall;
  // 0.125 m before the hit, then out until a 0.25 m sphere clears the wall.
  expect_near(moveCamera(Point3(10, 0, 0), Point3(0, 0, 0), nullptr), Point3(4.75f, 0, 0), 1e-3f, "behind the wall");
  expect_near(moveCamera(Point3(3, 1, 0), Point3(0, 0, 0), nullptr), Point3(3, 1, 0), 0, "nothing in the way");
  // Both points are equal, so there is no line to trace and the position comes back as given.
  expect_near(moveCamera(Point3(1, 1, 1), Point3(1, 1, 1), nullptr), Point3(1, 1, 1), 0, "no direction");
  EXPECT_TRUE(run("local p = scene.moveCamera(Point3(10, 0, 0), Point3(0, 0, 0), null); return fabs(p.x - 4.75) < 0.001").ToBool());
  EXPECT_EQ(error_of("scene.moveCamera(Point3(10, 0, 0), 5, null)"), "Incorrect function argument");
}

TEST_F(CameraTest, ChaseCameraJumpsBehindAFarCar)
{
  ChaseScriptedCamera *cam = chase();
  ASSERT_NE(cam, nullptr);
  EXPECT_FALSE(cam->stable);
  // The car is put 100 m from where the camera starts, far enough for it to jump straight to its
  // place, so one short step is enough to check the exact position.
  car.tm = at(Point3(100, 0, 0));
  cam->update(&car, 0.01f);
  EXPECT_EQ(run("return cam.resets").ToInteger(), 1);
  EXPECT_EQ(run("return cam.updates").ToInteger(), 1);
  EXPECT_TRUE(cam->stable);
  TMatrix itm;
  cam->getITm(itm);
  expect_near(itm.col[3], Point3(100, 1.2f, -5.5f), 1e-4f, "5.5 m behind, 1.2 m up");
  // The aim: 1.5 m beyond the car along the camera-to-car direction, 1.5 m above that.
  const Point3 toCar = (Point3(100, 0, 0) - itm.col[3]).normalized();
  const Point3 aim = Point3(100, 1.5f, 0) + toCar * 1.5f;
  expect_near(itm.col[2], (aim - itm.col[3]).normalized(), 1e-4f, "looks at the aim");
  EXPECT_NEAR(itm.col[0] * itm.col[1], 0, 1e-5f);

  // Any earlier update already counted 1, so an unchanged 1 after this step shows that the script
  // hook was not called.
  slomo = 1;
  slow_motion_time_hook = slomo_time;
  cam->update(&car, 0.01f);
  EXPECT_EQ(run("return cam.updates").ToInteger(), 1) << "no update hook in slow motion";
}

// Between 15 and 30 km/h the direction of travel gains weight up to 0.9, and the car's own forward
// axis gets the rest. At 6.25 m/s, which is 22.5 km/h and half way, the weight is 0.45. The mix is
// normalised afterwards. In reverse gear the velocity is turned round first, so backing up still
// looks ahead.
TEST_F(CameraTest, LookDirectionWeighsTheDirectionOfTravel)
{
  ChaseScriptedCamera *cam = chase();
  const Point3 O(0, 0, -1); // the result is then minus the look direction
  struct Case
  {
    Point3 vel;
    int gear;
    Point3 dir;
  } cases[] = {
    {{3, 0, 0}, 1, {0, 0, 1}},                               // below 15 km/h
    {{10, 0, 0}, 1, Point3(0.9f, 0, 0.1f).normalized()},     // above 30 km/h
    {{6.25f, 0, 0}, 1, Point3(0.45f, 0, 0.55f).normalized()}, // half way
    {{0, 0, -10}, CAR_GEAR_STEP_REVERSE, {0, 0, 1}},          // reversing backwards
  };
  for (const Case &c : cases)
  {
    car.gearStep = c.gear;
    car.speed = c.vel;
    expect_near(cam->idealPosition(O, car.tm, c.vel, &car), -c.dir, 1e-4f, "look direction");
  }
  // Looking back mirrors the offset, so a camera 5.5 m behind the car ends up 5.5 m in front of
  // it.
  cam->lookBackOn = true;
  expect_near(cam->idealPosition(Point3(0, 0, -5.5f), car.tm, Point3(), &car), Point3(0, 0, 5.5f), 1e-5f, "in front");
}

TEST_F(CameraTest, ChaseCameraWaitsForACalmCar)
{
  ChaseScriptedCamera *cam = chase();
  car.tm = at(Point3(100, 0, 0));
  cam->update(&car, 0.01f);
  car.angVel = Point3(0, 10, 0); // spinning at a standstill
  for (int i = 0; i < 5; i++)
    cam->update(&car, 0.01f);
  EXPECT_FALSE(cam->stable);
  car.angVel = Point3(0, 0, 0);
  int calm = 0;
  // The bound of 200 steps keeps a camera that never settles from hanging the test; it then fails
  // on the range below.
  while (!cam->stable && calm < 200)
  {
    cam->update(&car, 0.01f);
    calm++;
  }
  // The filter empties below the limit within five samples; then 0.6 s pass.
  EXPECT_GE(calm, 60);
  EXPECT_LE(calm, 66);

  cam->stable = true;
  car.speed = Point3(0, 0, 6); // 21.6 km/h: a fast yaw no longer counts
  car.angVel = Point3(0, 10, 0);
  for (int i = 0; i < 5; i++)
    cam->update(&car, 0.01f);
  EXPECT_TRUE(cam->stable);
  car.speed = Point3();
  car.angVel = Point3();
  // The two axes are turned together, so they stay unit length and perpendicular: 0.6 x 0.8 - 0.8
  // x 0.6 = 0.
  car.tm.col[2] = Point3(0, 0.6f, 0.8f); // nose up beyond cos(45)
  car.tm.col[1] = Point3(0, 0.8f, -0.6f);
  cam->update(&car, 0.01f);
  EXPECT_FALSE(cam->stable);
}

TEST_F(CameraTest, ChaseCameraRollsIntoTurns)
{
  ChaseScriptedCamera *cam = chase();
  car.tm = at(Point3(100, 0, 0));
  run("cam.rot_k = 0.5; cam.rot_thres = 0.1");
  EXPECT_FLOAT_EQ(cam->rot_k, 0.5f);
  car.angVel = Point3(0, 1, 0);
  for (int i = 0; i < 5; i++)
    cam->update(&car, 0.01f);
  TMatrix itm;
  cam->getITm(itm);
  const Point3 z = itm.col[2];
  // These are the right and up axes a camera with the same view direction would have without roll:
  // x0 is horizontal and y0 completes the frame. The angle between them and the real x axis is the
  // roll that the turn added.
  const Point3 x0 = Point3(z.z, 0, -z.x).normalized(), y0 = (z % x0).normalized();
  EXPECT_NEAR(atan2f(-(itm.col[0] * y0), itm.col[0] * x0), 0.16f, 1e-4f);
}

TEST_F(CameraTest, ShakeTableLookup)
{
  ChaseScriptedCamera *cam = chase();
  run("cam.setShakeTable(1, 0.1, 0.2, 0.3, 1); cam.setShakeTable(1, 9, 9, 9, 9); cam.setShakeTable(3, 0.3, 0.4, 0.5, 3.0)");
  EXPECT_EQ(error_of("cam.setShakeTable(1, 2, 3, 4, \"x\")"), "Incorrect function argument");
  // Rows with an equal factor are both kept, and the call with the wrong argument added none.
  ASSERT_EQ(cam->shakeTable.size(), 3);
  EXPECT_EQ(cam->lookupShake(0.5f), nullptr);
  EXPECT_EQ(cam->lookupShake(1)->lift, 0.1f) << "the first row of an equal factor";
  const ShakeRow *mid = cam->lookupShake(2);
  ASSERT_NE(mid, nullptr);
  // Factor 2 lies half way between the second row for 1 and the row for 3, so the lift is 4.5 +
  // 0.15 = 4.65 and the rate 4.5 + 1.5 = 6. The exact factor 1 finds the first row, but values
  // above it blend from the last of the equal rows.
  EXPECT_NEAR(mid->lift, 0.5f * 9 + 0.5f * 0.3f, 1e-5f);
  EXPECT_NEAR(mid->rate, 0.5f * 9 + 0.5f * 3, 1e-5f);
  EXPECT_EQ(cam->lookupShake(5)->lift, 0.3f) << "beyond the last row";

  // A frozen noise (rate 0) keeps the camera displaced by the same amount.
  car.tm = at(Point3(100, 0, 0));
  cam->update(&car, 0.01f);
  TMatrix still;
  cam->getITm(still);
  cam->shakeTable.clear();
  // The only row is for factor 0, so the factor of 1 set next lies beyond it and uses it
  // unchanged. Its rate of 0 keeps noiseTime at 0, which is why the two positions can be compared
  // exactly.
  cam->setShakeTable(0, 1, 0, 0, 0);
  cam->shake_factor = 1;
  TMatrix a, b;
  cam->update(&car, 0.01f);
  cam->getITm(a);
  cam->update(&car, 0.01f);
  cam->getITm(b);
  EXPECT_EQ(a.col[3], b.col[3]);
  EXPECT_EQ(cam->noiseTime, 0);
}

TEST_F(CameraTest, ChaseCameraVariables)
{
  ChaseScriptedCamera *cam = chase();
  EXPECT_FLOAT_EQ(run("return cam.dist_k").ToFloat(), 1.0f);
  EXPECT_FLOAT_EQ(run("return cam.maxCosTeta").ToFloat(), cosf(45.f));
  EXPECT_FLOAT_EQ(run("return cam.vOffsCamera.z").ToFloat(), -5.5f);
  run("cam.vOffsCamera.y = 2.0; cam.testTimeMax = 1");
  EXPECT_EQ(cam->vOffsCamera.y, 2.0f) << "changed in place";
  EXPECT_EQ(cam->testTimeMax, 1.0f);
  // An integer is accepted for a float variable, as with testTimeMax above, but not for a bool
  // one, which needs true or false.
  EXPECT_EQ(error_of("cam.bClip = 1"), "Incorrect function argument");
  EXPECT_EQ(error_of("cam.lookBack(1)"), "Incorrect function argument");
  run("cam.lookBack(true)");
  EXPECT_TRUE(cam->lookBackOn);
  const char *names[] = {"testTimeMax", "dist_k", "vOffsTarget", "vOffsCamera", "bClip", "velDirWeight", "minUsableVel",
    "maxUsableVel", "vSpringEffect", "vExpSlowdown", "maxWVel", "maxCosTeta", "maxVel2ForRotY", "sphAccMax", "sphVelMax",
    "rot_k", "rot_thres", "clipAdjustRadius", "shake_factor"};
  for (const char *n : names)
    EXPECT_EQ(error_of(std::string("local v = cam.") + n), "ok") << n;
}

namespace
{
// The hooks below are lambdas without captures, so the camera and the player they return are kept
// here.
ICarCamera *scene_camera = nullptr;
BaseCarPlayer *scene_player = nullptr;
} // namespace

TEST_F(CameraTest, SceneCameraFollowsTheCamViewPlayersCar)
{
  run("class P extends BaseCarPlayer {} pl <- P(); pl.setCar(car); cam <- Scripted()");
  set_global("nextTm", at(Point3(4, 5, 6)));
  TMatrix tm;
  EXPECT_FALSE(current_car_camera_tm(tm)) << "no camera";
  // Running the part with no hooks installed must do nothing; the count of 1 further down shows
  // the script camera was not updated here.
  car_camera_scene_part().act(0.01f);

  scene_camera = native_of<CarCamera>("cam");
  scene_player = native_of<BaseCarPlayer>("pl");
  car_camera_hooks.currentCamera = [] { return scene_camera; };
  car_camera_hooks.camViewPlayer = [] { return scene_player; };
  car_camera_scene_part().act(0.01f);
  EXPECT_EQ(run("return cam.cars").ToInteger(), 1);
  // A value other than the script's 70 is set first, so the 70 found afterwards can only come from
  // the camera's getFov.
  camera_fov = 90;
  ASSERT_TRUE(current_car_camera_tm(tm));
  EXPECT_EQ(tm.col[3], Point3(4, 5, 6));
  EXPECT_EQ(camera_fov, 70.f);
  // The hooks lead to objects owned by this test's script machine, so they are cleared before it
  // is torn down.
  car_camera_hooks = {};
  camera_fov = 90;
}
