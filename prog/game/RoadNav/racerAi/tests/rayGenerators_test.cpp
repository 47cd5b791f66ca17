// The rays generators: the rose's arcs and the script generator's defaults and calls.
#include "racerAiTest.h"
#include <cmath>

TEST_F(RacerAiTest, RoseArcsFollowTheSpeed)
{
  // The rose gets 31 rays of 10 nodes. The velocity below is only 10 long, so init raises the
  // speed to 15 and the numbers that follow all rest on 15.
  RoseRaysGenerator rose(31, 10);
  TMatrix tm = at(Point3(1, 2, 3));
  rose.init(tm, Point3(0, 0, 10));
  EXPECT_EQ(rose.speed, 15) << "at least 15";
  // The ratio is 411.6 / 225 = 1.829, so k is about 1.07. The angle grows with the square of the
  // fan position and keeps its sign: 0.5 gives about 0.287.
  const float k = std::atan(2.8f * 9.8f * 15.f / 225.f);
  EXPECT_FLOAT_EQ(rose.k, k);
  EXPECT_FLOAT_EQ(rose.getAngle(0.5f), k * k * 0.25f);
  EXPECT_FLOAT_EQ(rose.getAngle(-0.5f), -k * k * 0.25f);
  // The middle ray is 22.5 + 10 = 32.5 long and the outermost one 15 shorter, 17.5.
  EXPECT_FLOAT_EQ(rose.getLength(0), 1.5f * 15 + 10);
  EXPECT_FLOAT_EQ(rose.getLength(-1), 1.5f * 15 + 10 - 15);
  EXPECT_EQ(rose.nRays(), 31);
  EXPECT_EQ(rose.nNodes(), 10);
  EXPECT_EQ(rose.getOrigin(), Point3(1, 2, 3));
  // The arcs start 0.3 above the car, shifted sideways by up to 0.78.
  for (float x : {-1.f, -0.5f, 0.f, 1.f})
  {
    Point3 p;
    rose.getRayNode(p, 0, x);
    EXPECT_NEAR(p.x, 1 + 0.78f * x, 1e-5) << x;
    EXPECT_NEAR(p.y, 2.3f, 1e-6);
    EXPECT_NEAR(p.z, 3, 1e-6);
  }
  // The centre ray runs (nearly: its angle is 0.0001) straight ahead its whole length.
  Point3 end;
  rose.getRayNode(end, 1, 0);
  EXPECT_NEAR(end.x, 1, 0.05);
  EXPECT_NEAR(end.z, 3 + 32.5f, 1e-3);
  // An arc keeps its length: the chord of an arc of length L on radius R is 2R sin(L / 2R).
  Point3 start, mid;
  rose.getRayNode(start, 0, 0.5f);
  rose.getRayNode(mid, 1, 0.5f);
  // The radius follows from the angle at 0.5: 2.8 / tan(0.287) is about 9.5. The length there is
  // 32.5 less half of 15, so 25, and the chord comes to about 18.4.
  const float R = 2.8f / std::tan(k * k * 0.25f), L = 32.5f - 7.5f;
  EXPECT_NEAR((mid - start).length(), std::fabs(2 * R * std::sin(L / (2 * R))), 1e-3);
  EXPECT_GT(mid.x, start.x) << "a positive fan position bends to the car's right (x)";

  rose.init(tm, Point3(20, 0, 0));
  EXPECT_EQ(rose.speed, 20);
  Point3 wide;
  // Node 0 at fan position 1 shows the sideways start alone: 0.78 * 1.8 = 1.404.
  rose.getRayNode(wide, 0, 1);
  EXPECT_NEAR(wide.x, 1 + 1.404f, 1e-5) << "spread 1.8 times wider above 15";
}

TEST_F(RacerAiTest, ScriptGeneratorDefaults)
{
  run("::plain <- ObstacleMapGenerator();");
  // GetInstanceUP gives an untyped pointer for the type tag, so the cast has to name the same
  // class as the tag.
  IObstacleRaysGenerator *gen = static_cast<IObstacleRaysGenerator *>(
    SquirrelVM::GetRootTable().GetValue("plain").GetInstanceUP(SqPlus::ClassType<IObstacleRaysGenerator>::tag()));
  ASSERT_NE(gen, nullptr);
  EXPECT_EQ(gen->nRays(), 31);
  EXPECT_EQ(gen->nNodes(), 10);
  gen->init(at(Point3(4, 5, 6)), Point3(1, 0, 1));
  Point3 p;
  gen->getRayNode(p, 0.5f, 0.3f);
  EXPECT_EQ(p, Point3(4, 5, 6)) << "no getRayNode: every node at the car";
  EXPECT_EQ(gen->getAngle(1), 0);
  EXPECT_EQ(gen->getLength(1), 0);
}

TEST_F(RacerAiTest, ScriptGeneratorCallsTheScript)
{
  // Fan declares speed up front because a Squirrel instance takes no new slots; init then stores
  // its argument there for the test to read back.
  run(R"(
class Fan extends ObstacleMapGenerator {
  nRays = 4
  nNodes = 6
  speed = null
  function init(forward) { speed = forward }
  function getRayNode(t, x, p) { p.x = x; p.y = 0; p.z = 10 * t }
  function getAngle(x) { return x * 2 }
  function getLength(x) { return 10 }
}
class Wordy extends ObstacleMapGenerator {
  function getAngle(x) { return "left" }
}
::fan <- Fan();
::wordy <- Wordy();
)");
  IObstacleRaysGenerator *fan = static_cast<IObstacleRaysGenerator *>(
    SquirrelVM::GetRootTable().GetValue("fan").GetInstanceUP(SqPlus::ClassType<IObstacleRaysGenerator>::tag()));
  ASSERT_NE(fan, nullptr);
  EXPECT_EQ(fan->nRays(), 4);
  EXPECT_EQ(fan->nNodes(), 6);
  TMatrix turned = TMatrix::IDENT; // facing +x: x axis -z, z axis +x
  turned.col[0] = Point3(0, 0, -1);
  turned.col[2] = Point3(1, 0, 0);
  turned.col[3] = Point3(100, 0, 0);
  fan->init(turned, Point3(3, 7, 0));
  EXPECT_EQ(run("return ::fan.speed").ToFloat(), 3) << "the velocity along the car";
  Point3 p;
  // The script sets (1, 0, 5) for t 0.5 and x 1. One along the car's x axis is -1 in world z, five
  // along its z axis is +5 in world x, from the car at x 100.
  fan->getRayNode(p, 0.5f, 1);
  EXPECT_EQ(p, Point3(105, 0, -1)) << "the script's point in the car's frame";
  EXPECT_EQ(fan->getAngle(0.25f), 0.5f);

  // Through the AI: 4 rays become 5, with the script's angles.
  own.tm = turned;
  // The outer rays lie at fan positions -1 and 1, which the script's doubling turns into -2 and 2.
  run("::ai.updateObstacleMap(::fan, null, ::me, null);");
  ASSERT_EQ(run("return ::ai.obstacleCount()").ToInteger(), 5);
  EXPECT_EQ(run("return ::ai.getObstacleAngle(0)").ToFloat(), -2);
  EXPECT_EQ(run("return ::ai.getObstacleAngle(4)").ToFloat(), 2);

  IObstacleRaysGenerator *wordy = static_cast<IObstacleRaysGenerator *>(
    SquirrelVM::GetRootTable().GetValue("wordy").GetInstanceUP(SqPlus::ClassType<IObstacleRaysGenerator>::tag()));
  // A string cannot be read as the angle's number, so the call must end in a fatal error, whose
  // text is caught here.
  EXPECT_NE(mvu::fatal_text_of([&] { wordy->getAngle(0); }).find("sq_get*() failed (type error)"), std::string::npos);
}
