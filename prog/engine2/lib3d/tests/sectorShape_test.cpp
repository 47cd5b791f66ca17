// Sector shapes: inside, above and below a box, points on shared edges and at large coordinates, the sphere
// classes and the fatal error for an edge of three faces.
#include "portalRooms.h"

#include <testing/mvu_testing.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
std::unique_ptr<SectorShape> box_shape(const Point3 &lo, const Point3 &hi)
{
  RoomMeshBuilder b;
  b.room(lo, hi, 0);
  auto shape = std::make_unique<SectorShape>();
  shape->build(*b.mesh(), 0);
  return shape;
}
} // namespace

TEST(SectorShape, BoxKeepsOnlyTrianglesThatFaceUpOrDown)
{
  auto shape = box_shape(Point3(0, 0, 0), Point3(4, 4, 3));
  ASSERT_EQ(shape->tris.size(), 4);
  int down = 0;
  for (const SectorShapeTri &t : shape->tris)
    down += t.down;
  EXPECT_EQ(down, 2);
  EXPECT_EQ(shape->edges.allocator, data_allocator);
  EXPECT_EQ(shape->edges.capacity, shape->edges.size());
}

TEST(SectorShape, PointsInsideAboveBelowAndOnTheTop)
{
  auto shape = box_shape(Point3(0, 0, 0), Point3(4, 4, 3));
  struct Case
  {
    Point3 p;
    bool inside;
  } cases[] = {
    {{1, 3, 1.5f}, true},   // one +z triangle above
    {{1, 3, 3.5f}, false},  // above: nothing counted
    {{1, 3, -0.5f}, false}, // below: -1 and +1
    {{1, 3, 3.0f}, true},   // at the height of the top: counted
    {{2, 2, 1.5f}, true},   // on the diagonal shared by the top's triangles: counted once
    {{5, 2, 1.5f}, false},  // beside the box
  };
  for (const Case &c : cases)
    EXPECT_EQ(shape->containsPoint(c.p), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
}

TEST(SectorShape, PointsOnEdgesFarFromTheOriginEnd)
{
  // Here 0.0001 added to x changes nothing: the point still has to leave the shared diagonal.
  for (float base : {2048.f, 4096.f, 65536.f})
  {
    auto shape = box_shape(Point3(base, base, 0), Point3(base + 64, base + 64, 3));
    EXPECT_TRUE(shape->containsPoint(Point3(base + 32, base + 32, 1))) << base;
    EXPECT_FALSE(shape->containsPoint(Point3(base + 32, base + 32, 4))) << base;
  }
}

TEST(SectorShape, ThreeFacesOnOneEdgeAreFatalAndSaveTheMesh)
{
  RoomMeshBuilder b;
  const uint32_t p0 = b.point({0, 0, 0}), p1 = b.point({1, 0, 0}), p2 = b.point({0, 1, 0}), p3 = b.point({0, -1, 1}),
                 p4 = b.point({0, 1, 1});
  b.face(p0, p2, p1, 0);
  b.face(p1, p3, p0, 0);
  b.face(p0, p4, p1, 0);
  auto m = b.mesh();
  SectorShape shape;
  const std::string text = mvu::fatal_text_of([&] { shape.build(*m, 3); });
  EXPECT_NE(text.find("bug in sector #3: edge between faces 1 and 2 is shared by more than two faces!\n"
                      "capped sector mesh is saved to bug_sector_3.mvu"),
    std::string::npos)
    << text;
  EXPECT_NE(text.find("engine2/lib3d/portvis"), std::string::npos);
  ASSERT_TRUE(std::filesystem::exists("bug_sector_3.mvu"));
  // The saved file is a mesh stream again.
  FILE *f = fopen("bug_sector_3.mvu", "rb");
  std::vector<uint8_t> bytes(size_t(std::filesystem::file_size("bug_sector_3.mvu")));
  ASSERT_EQ(fread(bytes.data(), 1, bytes.size(), f), bytes.size());
  fclose(f);
  MemoryLoadStream in(bytes.data(), int(bytes.size()));
  Mesh back;
  back.load(in);
  EXPECT_EQ(back.vert.size(), 5);
  EXPECT_EQ(back.face.size(), 3);
}

TEST(SectorShape, SphereClasses)
{
  RoomMeshBuilder b;
  b.room(Point3(0, 0, 0), Point3(4, 4, 3), 0);
  PortalSector sector;
  sector.shape = new SectorShape;
  sector.shape->build(*b.mesh(), 0);
  sector.box.lim[0] = Point3(-0.001f, -0.001f, -0.001f);
  sector.box.lim[1] = Point3(4.001f, 4.001f, 3.001f);
  auto cube = [](const Point3 &c, float r) {
    BBox3 q;
    q.lim[0] = c - Point3(r, r, r);
    q.lim[1] = c + Point3(r, r, r);
    return q;
  };
  struct Case
  {
    Point3 c;
    float r;
    int expected;
  } cases[] = {
    {{2, 2, 1.5f}, 0.5f, 2},  // inside
    {{2, 2, 2.8f}, 0.5f, 3},  // reaches the ceiling
    {{2, 2, 0.2f}, 0.5f, 3},  // reaches the floor
    {{2, 2, 6.f}, 0.5f, 0},   // outside the box
    {{2, 2, 2.8f}, -1.f, 2},  // a negative radius touches nothing: the centre decides
  };
  for (const Case &c : cases)
    EXPECT_EQ(classify_sphere(sector, c.c, c.r, cube(c.c, c.r < 0 ? 0.f : c.r)), c.expected) << c.c.z << " " << c.r;
  BBox3 empty;
  EXPECT_EQ(classify_sphere(sector, Point3(2, 2, 1.5f), 0.5f, empty), 0);
}
