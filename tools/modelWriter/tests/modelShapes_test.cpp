// The model writer's shapes: prisms and cylinders wind every face outwards with flat normals, take
// their profile in either turn, and a description's shape of no volume is an error.
#include <modelWriter.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Every triangle's winding agrees with its vertices' normal, and the normal points away from the
// (convex) shape's centre.
void expect_outward(const ModelShape &s, const Point3 &centre)
{
  ASSERT_EQ(s.indices.size() % 3, 0u);
  for (size_t t = 0; t < s.indices.size(); t += 3)
  {
    const Point3 &a = s.positions[s.indices[t]], &b = s.positions[s.indices[t + 1]], &c = s.positions[s.indices[t + 2]];
    const Point3 n = s.normals[s.indices[t]], cross = (b - a) % (c - a);
    EXPECT_NEAR(n.length(), 1, 1e-5f);
    EXPECT_GT(cross * n, 0) << t;
    EXPECT_NEAR((cross.normalized() - n).length(), 0, 1e-4f) << t; // flat: the face's own normal
    EXPECT_GT(((a + b + c) * (1.f / 3) - centre) * n, 0) << t;
  }
}
} // namespace

TEST(ModelShapes, PrismsAndCylindersFaceOutwards)
{
  // A wedge along x: a right triangle in (y, z) from x -1 to 1; three sides and two caps.
  const std::vector<Point2> wedge = {{0, 0}, {1, 0}, {0, 2}};
  const ModelShape w = prism_shape(0, -1, 1, wedge);
  EXPECT_EQ(w.indices.size(), (3 * 2 + 2) * 3u);
  expect_outward(w, Point3(0, 1.f / 3, 2.f / 3));
  // The other turn of the same profile makes the same solid.
  const ModelShape back = prism_shape(0, -1, 1, {{0, 2}, {1, 0}, {0, 0}});
  EXPECT_EQ(back.indices.size(), w.indices.size());
  expect_outward(back, Point3(0, 1.f / 3, 2.f / 3));

  // A wheel: twelve sides about z, radius 0.3, 0.2 wide; its rim points lie on the radius.
  const ModelShape wheel = cylinder_shape(2, -0.1f, 0.1f, Point2(0, 0), 0.3f, 12);
  EXPECT_EQ(wheel.indices.size(), (12 * 2 + 10 * 2) * 3u);
  expect_outward(wheel, Point3(0, 0, 0));
  for (const Point3 &p : wheel.positions)
  {
    EXPECT_NEAR(std::hypot(p.x, p.y), 0.3f, 1e-5f);
    EXPECT_NEAR(std::fabs(p.z), 0.1f, 1e-6f);
  }

  // No volume, no shape.
  EXPECT_TRUE(prism_shape(0, 1, 1, wedge).positions.empty());
  EXPECT_TRUE(prism_shape(0, -1, 1, {{0, 0}, {1, 0}}).positions.empty());
  EXPECT_TRUE(prism_shape(0, -1, 1, {{0, 0}, {1, 1}, {2, 2}}).positions.empty());
  EXPECT_TRUE(prism_shape(3, -1, 1, wedge).positions.empty());
  EXPECT_TRUE(cylinder_shape(2, -1, 1, Point2(0, 0), 0, 12).positions.empty());
  EXPECT_TRUE(cylinder_shape(2, -1, 1, Point2(0, 0), 1, 2).positions.empty());
}

TEST(ModelShapes, DescriptionsNameAShapeOfNoVolume)
{
  const char *const head = "resource:t=\"m\"\nnode:t=\"n\"\nmaterial{ class:t=\"dynamic_sh\"; value:p4=1, 1, 1, 1; }\n"
                           "lod{ range:r=10\n node{ id:i=0\n  mesh{ name:i=-1; material:i=0\n";
  const std::pair<const char *, const char *> cases[] = {
    {"prism{ axis:i=0; from:r=-1; to:r=1; point:p2=0, 0; point:p2=1, 0; point:p2=0, 1; }", ""},
    {"cylinder{ axis:i=2; from:r=-0.1; to:r=0.1; radius:r=0.3; sides:i=12; }", ""},
    {"prism{ axis:i=0; from:r=-1; to:r=1; point:p2=0, 0; point:p2=1, 0; }", "a prism of no volume (or out of range)"},
    {"cylinder{ radius:r=0.3; sides:i=100; }", "a cylinder of no volume (or out of range)"},
    {"", "a mesh without shapes"}};
  for (const auto &[shape, error] : cases)
  {
    ModelRecord model;
    std::string name, got;
    const bool ok = model_from_text(std::string(head) + shape + "\n  }\n }\n}\n", "m.blk", model, name, got);
    EXPECT_EQ(ok, !*error) << shape;
    EXPECT_EQ(got, *error ? std::string("m.blk: ") + error : "") << shape;
  }
}
