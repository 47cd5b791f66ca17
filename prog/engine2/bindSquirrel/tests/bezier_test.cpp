// The Bezier spline: coefficients, arc lengths, sampling by distance, and its script class.
#include "sqbind_test_vm.h"
#include <bindSquirrel/mvu_bezierSpline.h>

namespace
{
void expect_near(const Point3 &a, const Point3 &b, float eps = 1e-3f)
{
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class BezierTest : public ::testing::Test
{
protected:
  void SetUp() override { init_math3d(); }
};

TEST_F(BezierTest, TwoPointsMakeOneOpenSegment)
{
  const Point3 points[] = {{0, 0, 0}, {10, 0, 0}};
  // Two points cannot form a loop, so asking for a closed curve must give the same open segment.
  for (bool closed : {false, true})
  {
    BezierSpline s;
    ASSERT_TRUE(s.build(points, 2, closed));
    EXPECT_FALSE(s.closed);
    ASSERT_EQ(s.segments.size(), 1);
    const BezierSplineSegment &g = s.segments[0];
    EXPECT_EQ(g.c0, Point3(0, 0, 0));
    // The curve is c0 + c1*t + c2*t^2 + c3*t^3. A missing neighbour is replaced by the end point
    // itself, so along x the four points are 0, 0, 10, 10: c1 = (10 - 0) / 2 = 5 and c3 = (10 - 0)
    // / 2 + (0 - 10) * 1.5 = -10.
    EXPECT_EQ(g.c1, Point3(5, 0, 0));
    EXPECT_EQ(g.c2, Point3(15, 0, 0));
    EXPECT_EQ(g.c3, Point3(-10, 0, 0));
    EXPECT_NEAR(s.len, 10.f, 0.01f);
    EXPECT_EQ(g.endDist, s.len);
    expect_near(s.getPoint(5), Point3(5, 0, 0), 0.05f);
    // Distances outside the curve are held to its ends: -1 gives the first point and 20 the last.
    EXPECT_EQ(s.getPoint(-1), Point3(0, 0, 0));
    expect_near(s.getPoint(20), Point3(10, 0, 0), 1e-5f);
    EXPECT_EQ(s.getDir(0), Point3(5, 0, 0));
    // getDir is the derivative, not a unit vector. Halfway, at t = 0.5, it is 5 + 2 * 15 * 0.5 - 3
    // * 10 * 0.25 = 12.5.
    expect_near(s.getDir(5), Point3(12.5f, 0, 0), 0.1f);
  }
}

TEST_F(BezierTest, ClosedCurveWrapsAround)
{
  const Point3 points[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
  BezierSpline s;
  ASSERT_TRUE(s.build(points, 3, true));
  ASSERT_EQ(s.segments.size(), 3);
  // segment 0: P0 wraps to the last point; segment 2 runs from the last point to the first, P3 wraps to point 1
  const BezierSplineSegment &first = s.segments[0], &last = s.segments[2];
  EXPECT_EQ(first.c1, (points[1] - points[2]) * 0.5f);
  EXPECT_EQ(last.c0, points[2]);
  EXPECT_EQ(last.c1, (points[0] - points[1]) * 0.5f);
  // The first term is zero because in a loop of three the points before and after the closing
  // segment are both points[1]. It is written out to keep the shape of the formula.
  EXPECT_EQ(last.c3, (points[1] - points[1]) * 0.5f + (points[2] - points[0]) * 1.5f);
  EXPECT_NEAR(s.segments[2].endDist, s.len, 1e-6f);
  expect_near(s.getPoint(s.len), Point3(0, 0, 0), 1e-3f);
  // a segment end gives the point the two segments share
  expect_near(s.getPoint(s.segments[0].endDist), points[1], 1e-3f);
  expect_near(s.getPoint(s.segments[1].endDist), points[2], 1e-3f);
  expect_near(s.getPoint(0), points[0], 1e-5f);
}

TEST_F(BezierTest, OpenCurveSearchesItsSegments)
{
  const Point3 points[] = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}, {50, 0, 0}};
  BezierSpline s;
  ASSERT_TRUE(s.build(points, 6, false));
  ASSERT_EQ(s.segments.size(), 5);
  EXPECT_NEAR(s.len, 50.f, 0.1f);
  for (int i = 1; i < 5; i++)
    expect_near(s.getPoint(s.segments[i - 1].endDist), points[i], 1e-2f);
  // The first three distances fall in inner segments, where equal spacing makes t proportional to
  // distance. 47 falls in the last one, where the doubled end point makes the speed vary, so the
  // distance has to be turned into t.
  for (float d : {12.5f, 25.f, 33.f, 47.f})
    EXPECT_NEAR(s.getPoint(d).x, d, 0.1f) << d;
}

TEST_F(BezierTest, DegenerateCurves)
{
  const Point3 same[] = {{3, 4, 5}, {3, 4, 5}, {3, 4, 5}};
  BezierSpline s;
  ASSERT_TRUE(s.build(same, 3, false));
  EXPECT_EQ(s.len, 0.f);
  // A curve of no length must still give its point. A division by the zero length would show up
  // here as a value that equals nothing.
  EXPECT_EQ(s.getPoint(1), same[0]);
  EXPECT_EQ(s.getDir(1), Point3(0, 0, 0));
  BezierSpline one;
  // One point is refused and leaves no segments; the queries then answer with zero vectors.
  EXPECT_FALSE(one.build(same, 1, false));
  EXPECT_EQ(one.segments.size(), 0);
  EXPECT_EQ(one.getPoint(1), Point3(0, 0, 0));
  EXPECT_EQ(one.getDir(1), Point3(0, 0, 0));
}

using BezierScriptTest = SqBindTest;

TEST_F(BezierScriptTest, ScriptClass)
{
  EXPECT_NEAR(value_of("BezierSpline([Point3(0, 0, 0), Point3(10, 0, 0)]).len"), 10.f, 0.01f);
  EXPECT_NEAR(value_of("BezierSpline([Point3(0, 0, 0), Point3(10, 0, 0)], true).getPoint(5).x"), 5.f, 0.05f);
  EXPECT_NEAR(value_of("BezierSpline([Point3(0, 0, 0), Point3(10, 0, 0)]).getDir(0).x"), 5.f, 1e-6f);
  EXPECT_NEAR(value_of("local s = BezierSpline([Point3(0, 0, 0), Point3(10, 0, 0), Point3(10, 10, 0)], true); return s.getPoint(s.len).y"), 0.f, 1e-4f);
  EXPECT_EQ(value_of("local s = BezierSpline([Point3(), Point3(1, 0, 0)]); s.len = 3; return s.len"), 3.f);
  // Script construction from an empty array is no error: the instance exists and answers like an
  // unbuilt spline.
  EXPECT_EQ(value_of("BezierSpline([]).getPoint(1).x"), 0.f);
  EXPECT_EQ(error_of("BezierSpline([Point3(), Point3(1, 0, 0)]).getPoint(\"x\")"), "Incorrect function argument");
  EXPECT_EQ(error_of("BezierSpline(1)"), "Incorrect function argument");
  // The second argument must be a real bool; the integer 1 is refused.
  EXPECT_EQ(error_of("BezierSpline([], 1)"), "Incorrect function argument");
  EXPECT_EQ(error_of("BezierSpline.getPoint.call(Point3(), 1)"), "Invalid Instance Type");
}

using BezierScriptFatalTest = SqBindTest;

TEST_F(BezierScriptFatalTest, ElementThatIsNotAPoint3IsFatal)
{
  // The argument check sees only that an array was passed. A wrong element is met when it is read
  // as a Point3, and that is fatal instead of a script error.
  EXPECT_SCRIPT_FATAL("BezierSpline([Point3(), 5])", "GetInstance: Invalid argument type");
}
} // namespace
