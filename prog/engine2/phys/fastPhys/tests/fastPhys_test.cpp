// Fast physics: the "fph0" reader and its checks, integration and wind, links, node actions, shapes.
#include <fastPhysWriter.h>
#include <ioSys/mvu_memIo.h>
#include <nodeTree/mvu_geomNodeTree.h>
#include <nodeTreeWriter.h>
#include <phys/mvu_fastPhys.h>
#include <testing/mvu_testing.h>
#include <gtest/gtest.h>
#include <cmath>

namespace
{
void expect_point(const Point3 &a, const Point3 &b, float eps = 1e-4f)
{
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// The byte vector is a named local so that it outlives the stream, which is given only a pointer
// and a length.
void load(FastPhysSystem &s, const FastPhysWriter &w)
{
  const std::vector<uint8_t> bytes = w.bytes();
  MemoryLoadStream in(bytes.data(), int(bytes.size()));
  s.load(in);
}

// Loads into a fresh system inside the fatal-error capture, so a stream that fails yields its
// message text instead of ending the test run.
std::string load_error(const std::vector<uint8_t> &bytes)
{
  return mvu::fatal_text_of([&] {
    FastPhysSystem s;
    MemoryLoadStream in(bytes.data(), int(bytes.size()));
    s.load(in);
  });
}

TMatrix at(const Point3 &p)
{
  TMatrix m = TMatrix::IDENT;
  m.col[3] = p;
  return m;
}

// Root stands at y 10 and Head, its child, one unit above it, so Head's world position is (0, 11,
// 0). The expected positions below rest on these numbers, and calcWtm must run before world
// matrices are read.
struct FastPhysTree : ::testing::Test
{
  GeomNodeTree tree;
  FastPhysTree()
  {
    const std::vector<uint8_t> bytes = node_tree_bytes({{"Root", -1, at({0, 10, 0})}, {"Head", 0, at({0, 1, 0})}});
    MemoryLoadStream in(bytes.data(), int(bytes.size()));
    tree.load(in);
    tree.calcWtm();
  }
};
} // namespace

TEST(FastPhysLoad, BadStreamsEndInTheLoadError)
{
  FastPhysWriter unknown, badPoint, badRange, badSegment, negative;
  unknown.point(0, 0).raw(10, {});
  badPoint.point(0, 0).stick(0, 1, 0);
  // One point exists, so a range from 0 to 2 reaches past it. The next test loads 0 to 3 over
  // three points, which shows that an end equal to the count is accepted.
  badRange.point(0, 0).integrate(0, 2);
  // The segment joins points 0 and 2 while only 0 and 1 exist; the cone's own point list is valid,
  // so the segment alone must cause the error.
  badSegment.point(0, 0).point(0, 0).cone("n", {}, {0, 1, 0}, 1, 0.5f, {0}, {{0, 2, 3}});
  FastPhysWriter longSegment;
  // Both end points exist here, which leaves the 4097 steps as the only thing to reject.
  longSegment.point(0, 0).point(0, 0).cone("n", {}, {0, 1, 0}, 1, 0.5f, {}, {{0, 1, 4097}});
  negative.raw(1, {});
  std::vector<uint8_t> notFph = unknown.bytes();
  notFph[3] = 'X';
  std::vector<uint8_t> negativeCount = FastPhysWriter().bytes();
  // Four 0xFF bytes straight after the file ID turn the first count into -1.
  negativeCount[4] = 0xFF, negativeCount[5] = 0xFF, negativeCount[6] = 0xFF, negativeCount[7] = 0xFF;
  struct Case
  {
    std::vector<uint8_t> bytes;
    const char *what;
  } cases[] = {{notFph, "bad file ID"}, {unknown.bytes(), "invalid action"}, {badPoint.bytes(), "invalid point index"},
    {badRange.bytes(), "invalid point index"}, {badSegment.bytes(), "invalid point index"}, {negativeCount, "invalid count"},
    {longSegment.bytes(), "invalid segment steps"}};
  for (const Case &c : cases)
  {
    const std::string text = load_error(c.bytes);
    EXPECT_NE(text.find(std::string("exception: IGenLoad::LoadException(\"") + c.what + "\",cb.tell())"), std::string::npos) << text;
  }
}

TEST(FastPhysLoad, EveryKindReads)
{
  FastPhysWriter w;
  w.point(9.8f, 0.5f).point(1, 2).point(0, 0);
  // The flag selects the list that later actions go to: one pin lands in the init list, and the
  // nine actions after the switch back land in the update list.
  w.toInit = true;
  w.pin(0, {1, 2, 3}, "Head");
  w.toInit = false;
  w.integrate(0, 3).pin(0, {}, "a").follow(1, {}, "b").stick(0, 1, 0.5f).elastic(1, 2, 0.9f, 1.1f).aim(0, 1, {0, 1, 0}, "c");
  w.cone("d", {}, {0, 1, 0}, 1, 0.5f, {0, 1}, {{0, 1, 0}}).wedge("e", {}, {0, 1, 0}, {1, 0, 0}, 1, 0.5f, {}, {}).spring(0, 1, {1, 0, 0}, "f", 3);
  FastPhysSystem s;
  load(s, w);
  ASSERT_EQ(s.points.size(), 3u);
  EXPECT_FLOAT_EQ(s.points[1].damping, 2);
  EXPECT_EQ(s.initActions.size(), 1u);
  EXPECT_EQ(s.updateActions.size(), 9u);
  s.init(nullptr); // no tree: nodes stay unresolved
  // The init action has run by now: without a node, the pin puts the point at its local position.
  expect_point(s.points[0].pos, {1, 2, 3});
  s.update(0.01f); // the segment of 0 steps samples its first point only
}

TEST_F(FastPhysTree, PinnedPointsFollowTheirNodeOrStayAtTheirLocalPosition)
{
  FastPhysWriter w;
  w.point(0, 0).point(0, 0);
  // The name "head" differs from the node's "Head" in case and must still find it. The second name
  // matches nothing, so that pin uses its local position as it is.
  w.pin(0, {1, 0, 0}, "head").pin(1, {1, 0, 0}, "NoSuchNode");
  FastPhysSystem s;
  load(s, w);
  s.init(&tree);
  s.update(0.1f);
  // Head's world position (0, 11, 0) plus the local offset (1, 0, 0).
  expect_point(s.points[0].pos, {1, 11, 0});
  expect_point(s.points[1].pos, {1, 0, 0});
}

TEST(FastPhysIntegrate, ZeroStepClearsAccelerationAndWindAddsItsVector)
{
  FastPhysWriter w;
  w.point(0, 0).point(2, 0);
  w.integrate(0, 2);
  FastPhysSystem s;
  load(s, w);
  s.init(nullptr);
  s.points[0].acc = Point3(5, 5, 5);
  s.points[0].vel = Point3(1, 0, 0);
  // With a step of 0 the point must not move in spite of its velocity, yet the acceleration left
  // over from before must be cleared.
  s.update(0);
  expect_point(s.points[0].pos, {});
  expect_point(s.points[0].acc, {});
  s.windStrength = 1;
  s.windTurbulence = 0;
  s.wind = Point3(1, 0, 0);
  s.points[0].vel = Point3();
  s.update(0.5f);
  expect_point(s.points[0].vel, {0.5f, 0, 0}); // acceleration (1, 0, 0)
  expect_point(s.points[1].vel, {0.5f, -1, 0}); // and gravity 2 downward
  // Half the acceleration times the step squared: 0.5 * 1 * 0.25 = 0.125. Multiplying the new
  // velocity by the step would give 0.25 instead.
  expect_point(s.points[0].pos, {0.125f, 0, 0});
  expect_point(s.windOffset, {0.5f, 0, 0});
  // The next step adds 0.5 along the wind, which takes both components past 10000 in magnitude.
  // They must restart at 0, not carry the excess of 0.3 over.
  s.windOffset = Point3(9999.8f, -9999.8f, 0);
  s.wind = Point3(1, -1, 0);
  s.update(0.5f);
  expect_point(s.windOffset, {0, 0, 0});
}

TEST(FastPhysLinks, ElasticLinksClampAtTheirFactorsAndSticksKeepTheirLength)
{
  FastPhysWriter w;
  for (int i = 0; i < 4; i++)
    w.point(0, 0);
  w.elastic(0, 1, 0.9f, 1.1f).stick(2, 3, 0);
  FastPhysSystem s;
  load(s, w);
  // These positions are set before init because the links take their rest lengths from them: 1 for
  // the elastic link and 2 for the stick.
  s.points[1].pos = Point3(1, 0, 0);
  s.points[3].pos = Point3(0, 2, 0);
  s.init(nullptr);
  struct Case
  {
    // With rest length 1 and factors 0.9 and 1.1, lengths 1.05 and 0.95 lie in the allowed range
    // and stay, while 2.0 shrinks to 1.1 and 0.5 grows to 0.9.
    float length, want;
  } cases[] = {{1.05f, 1.05f}, {0.95f, 0.95f}, {2.0f, 1.1f}, {0.5f, 0.9f}};
  for (const Case &c : cases)
  {
    s.points[0].pos = Point3(0, 0, 0);
    s.points[1].pos = Point3(c.length, 0, 0);
    s.update(0.01f);
    const float got = s.points[1].pos.x - s.points[0].pos.x;
    EXPECT_NEAR(got, c.want, 1e-4f) << c.length;
    EXPECT_NEAR(s.points[0].pos.x, -(c.want - c.length) / 2, 1e-4f); // both move by half the error
  }
  s.points[2].pos = s.points[3].pos = Point3(4, 4, 4); // coincident: the stick does nothing
  s.update(0.01f);
  expect_point(s.points[3].pos, {4, 4, 4});
  s.points[3].pos = Point3(4, 8, 4);
  s.update(0.01f);
  // The stick moves only its second point: from a distance of 4 back to 2 with the first point
  // still at y 4. Sharing the correction would have given y 7.
  expect_point(s.points[3].pos, {4, 6, 4});
}

TEST_F(FastPhysTree, ConeAndWedgePushPointsOut)
{
  const float half = 0.5f, sn = std::sin(half), cs = std::cos(half);
  FastPhysWriter w;
  for (int i = 0; i < 6; i++)
    w.point(0, 0);
  // Cones and a wedge of radius 1 around the y axis, at the root (y 10) and at Head (y 11).
  w.cone("Root", {}, {0, 1, 0}, 1.0f, half, {0, 1}, {{2, 3, 2}});
  w.wedge("Head", {}, {0, 1, 0}, {1, 0, 0}, 1.0f, half, {4, 5}, {});
  FastPhysSystem s;
  load(s, w);
  s.init(&tree);
  FastPhysPoint *p = s.points.data();
  p[0].pos = Point3(0, 10.5f, 0); // inside the angle: out to the radius
  p[0].vel = Point3(0, -1, 0);
  p[1].pos = Point3(0.3f, 9.8f, 0); // beside the cone: out along its side's normal
  p[2].pos = Point3(-0.5f, 10.6f, 0); // a segment whose middle sample is deepest
  p[3].pos = Point3(0.5f, 10.6f, 0);
  p[4].pos = Point3(0.1f, 11.5f, 0.7f); // inside the wedge's angle, anywhere along its edge
  p[5].pos = Point3(0, 13, 0); // beyond the radius
  s.update(0.01f);
  expect_point(p[0].pos, {0, 11, 0});
  expect_point(p[0].vel, {0, 0, 0});
  const Point3 side(sn, cs, 0);
  EXPECT_NEAR((p[1].pos - Point3(0, 10, 0)) * side, 1.0f, 1e-4f);
  // The middle of the segment, (0, 10.6, 0), is 0.6 from the root and so 0.4 short of the radius.
  // Each end rises by half of that, from 10.6 to 10.8.
  expect_point(p[2].pos, {-0.5f, 10.8f, 0});
  expect_point(p[3].pos, {0.5f, 10.8f, 0});
  // The wedge's edge runs along z, so the distance is measured in the xy plane only and the
  // point's z must come through unchanged.
  EXPECT_NEAR(fast_phys_length(Point3(p[4].pos.x, p[4].pos.y - 11, 0)), 1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(p[4].pos.z, 0.7f);
  expect_point(p[5].pos, {0, 13, 0});
}

TEST_F(FastPhysTree, FollowedPointsGetTheNodeVelocityUnlessTheStepIsZero)
{
  FastPhysWriter w;
  w.point(0, 0);
  w.follow(0, {0, 0, 0}, "Head");
  FastPhysSystem s;
  load(s, w);
  s.init(&tree);
  tree.getNode(0)->local.col[3] = Point3(0, 10, 1);
  // Changing a local matrix does not update the world matrices by itself; Head follows Root's move
  // only after the invalidation and recalculation.
  tree.invalidateWtm();
  tree.calcWtm();
  s.update(0.5f);
  // Head moved by 1 along z during a step of 0.5, which gives a speed of 2. The zero step that
  // follows cannot be divided by and must leave that velocity alone.
  expect_point(s.points[0].vel, {0, 0, 2});
  s.update(0);
  expect_point(s.points[0].vel, {0, 0, 2});
  s.reset();
  expect_point(s.points[0].vel, {});
  // A reset puts the point at the node's present position, not at the one it had during init.
  expect_point(s.points[0].pos, {0, 11, 1});
}

TEST_F(FastPhysTree, AimNodeTurnsTheNodeTowardsItsPoint)
{
  FastPhysWriter w;
  w.point(0, 0).point(0, 0);
  w.aim(0, 1, {0, 1, 0}, "Head");
  FastPhysSystem s;
  load(s, w);
  s.init(&tree);
  s.points[0].pos = Point3(0, 11, 0);
  // Point 1 lies along +x from point 0, so the node's local y axis, its col[1], must end up as (1,
  // 0, 0). The node turns in place, and as Root has no rotation the local and world axes agree.
  s.points[1].pos = Point3(3, 11, 0);
  s.update(0.01f);
  const GeomNode &head = *tree.getNode(1);
  expect_point(head.world.col[1], {1, 0, 0});
  expect_point(head.world.col[3], {0, 11, 0});
  expect_point(head.local.col[3], {0, 1, 0});
  expect_point(head.local.col[1], {1, 0, 0});
}
