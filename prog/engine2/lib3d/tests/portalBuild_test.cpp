// Portal meshes become sectors and portals: doorways, windows, sector labels, flatness, the fatal errors of
// bad portal meshes, portal id reuse and the sector object lists.
#include "portalRooms.h"

#include <testing/mvu_testing.h>

#include <gtest/gtest.h>

#include <array>
#include <math.h>
#include <string>

namespace
{
// Room A [0,4]x[0,4]x[0,3] and room B [4,8]x[0,4]x[0,3], a doorway y 1..3, z 1..2 in their shared wall.
void two_rooms(RoomMeshBuilder &b)
{
  // Side 1 takes u along y and v along z, while side 0 of the next room takes u along z and v
  // along y, so 1, 1, 3, 2 here and 1, 1, 2, 3 there cut the same rectangle. Rim vertices are
  // pooled across rooms by exact position, so the two openings use the same four vertex indices.
  b.room(Point3(0, 0, 0), Point3(4, 4, 3), 0, {{1, 1, 1, 3, 2}});
  b.room(Point3(4, 0, 0), Point3(8, 4, 3), 1, {{0, 1, 1, 2, 3}});
}

// The faces of a sector run the edge a -> b.
bool sector_runs(const PortalVisibility &pv, const PortalSector *s, uint32_t a, uint32_t b)
{
  // Direction counts: a triangle that runs b -> a does not match. The step (k + 1) % 3 closes the
  // triangle, so its last edge, v[2] -> v[0], is looked at too.
  for (int i = s->firstCapTri; i < s->firstCapTri + s->capTriCount; i++)
    for (int k = 0; k < 3; k++)
      if (pv.capTris[i].v[k] == a && pv.capTris[i].v[(k + 1) % 3] == b)
        return true;
  return false;
}

// Compares positions exactly and gives the first match. Outer corners of neighbouring rooms can be
// separate vertices at one position, but each rim position exists once, so the lookup is
// unambiguous for a doorway contour.
int vertex_index(const Mesh &m, const Point3 &p)
{
  for (int i = 0; i < m.vert.size(); i++)
    if (m.vert[i] == p)
      return i;
  return -1;
}
} // namespace

class PortalBuild : public ::testing::Test
{
protected:
  // Destroyed with the fixture, after the test body. Instances are registered globally, so this
  // also covers a test that returns early from a failed ASSERT before it reaches destroy().
  PortalInstancesCleanup cleanup;
};

TEST_F(PortalBuild, TwoRoomsShareOneDoorwayInBothMeshVersions)
{
  for (int version : {1, 2})
  {
    RoomMeshBuilder b;
    two_rooms(b);
    // The mesh stays in a variable because its vertices are still searched for the contour points
    // after the build.
    auto m = b.mesh(version);
    PortalVisibility *pv = create_portal_visibility(*m);
    ASSERT_EQ(pv->sectors.size(), 2) << version;
    ASSERT_EQ(pv->portalIds.size(), 1);
    const Portal *p = get_portal(pv->portalIds[0]);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->sectorB, nullptr);
    EXPECT_EQ(p->contour.size(), 4);
    EXPECT_EQ(p->nonPlanar, 0);
    // Only the axis of the normal is checked, not its sign: the doorway lies in the plane x = 4.
    EXPECT_NEAR(fabsf(p->normal.x), 1.f, 1e-6f);
    EXPECT_EQ(get_outside_portal_ids().size(), 0);
    // Sector A runs the seam the way the contour goes.
    const Point3 c0 = p->contour[0], c1 = p->contour[1];
    // A point that is not found gives -1, which becomes the largest uint32_t, matches no vertex of
    // this small mesh and makes the checks below fail.
    const uint32_t v0 = uint32_t(vertex_index(*m, c0)), v1 = uint32_t(vertex_index(*m, c1));
    EXPECT_TRUE(sector_runs(*pv, p->sectorA, v0, v1));
    EXPECT_TRUE(sector_runs(*pv, p->sectorB, v1, v0));
    // Each room: 5 walls of 2 triangles, the holed wall of 8, and two cap triangles.
    for (const PortalSector *s : pv->sectors)
      EXPECT_EQ(s->capTriCount, 10 + 8 + 2);
    // One point in each room, then one above room B's ceiling at z = 3 and one beyond its far wall
    // at x = 8; both of the latter give -1.
    EXPECT_EQ(pv->findSector(2, 2, 1.5f), 0);
    EXPECT_EQ(pv->findSector(6, 2, 1.5f), 1);
    EXPECT_EQ(pv->findSector(6, 2, 3.5f), -1);
    EXPECT_EQ(pv->findSector(12, 2, 1.5f), -1);
    // Must go before the next version is built, because the outside portals and the current
    // instance are global.
    pv->destroy();
  }
}

TEST_F(PortalBuild, AWindowOpensToTheOutside)
{
  RoomMeshBuilder b;
  // The same hole as a doorway, but with no second room to share its rim, so the portal has a
  // first sector and a null second one.
  b.room(Point3(0, 0, 0), Point3(4, 4, 3), 0, {{1, 1, 1, 3, 2}});
  // The mesh is a temporary that dies at the end of this statement, so whatever is checked
  // afterwards comes from the instance alone.
  PortalVisibility *pv = create_portal_visibility(*b.mesh());
  ASSERT_EQ(pv->sectors.size(), 1);
  ASSERT_EQ(pv->portalIds.size(), 1);
  const Portal *p = get_portal(pv->portalIds[0]);
  EXPECT_EQ(p->sectorA, pv->sectors[0]);
  EXPECT_EQ(p->sectorB, nullptr);
  ASSERT_EQ(get_outside_portal_ids().size(), 1);
  EXPECT_EQ(get_outside_portal_ids()[0], pv->portalIds[0]);
  EXPECT_EQ(pv->sectors[0]->portals.size(), 1);
  pv->destroy();
  EXPECT_EQ(get_outside_portal_ids().size(), 0);
  EXPECT_EQ(get_portal_visibility(), nullptr);
}

TEST_F(PortalBuild, SectorsJoinFacesOfOneMaterialThroughSharedVertices)
{
  // The two triangles touch only at the vertex o and share no edge. With material 0 for both, that
  // one vertex joins them into one sector; with 0 and 1 they stay two.
  for (uint16_t secondMat : {0, 1})
  {
    RoomMeshBuilder b;
    const uint32_t o = b.point({0, 0, 0});
    b.face(o, b.point({0, 1, 0}), b.point({1, 0, 0}), 0);
    b.face(o, b.point({-1, 0, 0}), b.point({0, -1, 0}), secondMat);
    PortalVisibility *pv = create_portal_visibility(*b.mesh());
    EXPECT_EQ(pv->sectors.size(), secondMat ? 2 : 1);
    pv->destroy();
  }
}

TEST_F(PortalBuild, ABentOpeningIsNotPlanar)
{
  struct Case
  {
    // Height of the corner p2 above the plane of the other three. For this 1 x 1 opening 0.02
    // still counts as flat and 0.5 does not, so the tolerance lies between them.
    float lift;
    uint8_t nonPlanar;
  } cases[] = {{0.f, 0}, {0.02f, 0}, {0.5f, 1}};
  for (const Case &c : cases)
  {
    RoomMeshBuilder b;
    const uint32_t p0 = b.point({0, 0, 0}), p1 = b.point({1, 0, 0}), p2 = b.point({1, 1, c.lift}), p3 = b.point({0, 1, 0});
    // Both faces use the diagonal p0-p2, in opposite directions, so it is not part of the opening.
    // The four outer edges form the one portal expected below.
    b.face(p0, p2, p1, 0);
    b.face(p0, p3, p2, 0);
    PortalVisibility *pv = create_portal_visibility(*b.mesh());
    ASSERT_EQ(pv->portalIds.size(), 1);
    EXPECT_EQ(get_portal(pv->portalIds[0])->nonPlanar, c.nonPlanar) << c.lift;
    pv->destroy();
  }
}

TEST_F(PortalBuild, BadPortalMeshesAreFatal)
{
  struct Case
  {
    const char *name;
    // Indices into the five points added below. "three sectors" sets faces of materials 0 and 1 on
    // the edge 0-1, while their other edges have one face each. "branch" uses the same two
    // triangles as the shared-vertex test, with the second wound the other way.
    std::vector<std::array<uint32_t, 4>> faces; // a, b, c, material
    const char *text;
  } cases[] = {
    {"dead end", {{0, 0, 1, 0}}, "PortalVisibility error: invalid portal: can't close contour"},
    {"three sectors", {{0, 1, 2, 0}, {1, 0, 3, 1}},
      "PortalVisibility error: invalid portal: portal joins more than 2 sectors\ncontour: 1-2"},
    {"branch", {{1, 0, 2, 0}, {0, 3, 4, 0}},
      "PortalVisibility error: invalid portal edge, connecting <1> & <-1> faces: branching contour"},
  };
  for (const Case &c : cases)
  {
    RoomMeshBuilder b;
    // The order fixes the indices: 0 is the centre, and 1 to 4 are the points at +x, +y, -y and
    // -x.
    for (Point3 p : {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, -1, 0), Point3(-1, 0, 0)})
      b.point(p);
    for (const auto &f : c.faces)
      b.face(f[0], f[1], f[2], uint16_t(f[3]));
    auto m = b.mesh();
    // The fatal error's text is returned and the test goes on, which lets the registration checks
    // below look at what the failed build left.
    const std::string text = mvu::fatal_text_of([&] { create_portal_visibility(*m); });
    EXPECT_NE(text.find(c.text), std::string::npos) << c.name << ": " << text;
    EXPECT_NE(text.find("engine2/lib3d/portvis"), std::string::npos) << c.name;
    // Nothing of the failed build stays registered.
    EXPECT_EQ(portal_visibility_count(), 0) << c.name;
    EXPECT_EQ(get_outside_portal_ids().size(), 0) << c.name;
  }
}

TEST_F(PortalBuild, OtherMeshVersionsAreTheMeshReadersError)
{
  RoomMeshBuilder b;
  b.room(Point3(0, 0, 0), Point3(1, 1, 1), 0);
  std::vector<uint8_t> bytes = b.bytes();
  // Starts from a valid version 2 stream, so the changed version is the only reason to refuse it.
  // The error comes from Mesh::load, before a portal build is tried.
  bytes[0] = 3;
  const std::string text = mvu::fatal_text_of([&] {
    MemoryLoadStream in(bytes.data(), int(bytes.size()));
    Mesh m;
    m.load(in);
  });
  EXPECT_NE(text.find("wrond mesh version"), std::string::npos) << text;
}

TEST_F(PortalBuild, MoreVerticesThanSixteenBitIndicesReachAreFatal)
{
  // 65536 vertices have indices 0 to 65535, which just fit in 16 bits; one more is the first count
  // that must fail.
  for (int extra : {0, 1})
  {
    Mesh m;
    // Filled directly, as a grid 256 wide: vertex 257 is at (1, 1), and the extra vertex 65536
    // starts a new row at (0, 256).
    for (int i = 0; i < 65536 + extra; i++)
      m.vert.append(Point3(float(i % 256), float(i / 256), 0));
    // One proper triangle, (0,0), (0,1), (1,0). The remaining vertices are unused, so it is their
    // count and not an index in a face that is fatal.
    m.face.append({{0, 256, 1}, 0, 0, 0});
    if (extra)
    {
      const std::string text = mvu::fatal_text_of([&] { create_portal_visibility(m); });
      EXPECT_NE(text.find("PortalVisibility error: invalid portal mesh: 65537 vertices, at most 65536"), std::string::npos)
        << text;
      EXPECT_EQ(portal_visibility_count(), 0);
    }
    else
      create_portal_visibility(m)->destroy();
  }
}

TEST_F(PortalBuild, ANewBuildReusesFreedPortalIdsLastFreedFirst)
{
  RoomMeshBuilder b;
  // Two windows in opposite walls give two portals, the fewest that can show an order of reuse.
  b.room(Point3(0, 0, 0), Point3(4, 4, 3), 0, {{0, 1, 1, 2, 3}, {1, 1, 1, 3, 2}});
  auto m = b.mesh();
  PortalVisibility *first = create_portal_visibility(*m);
  ASSERT_EQ(first->portalIds.size(), 2);
  const int id0 = first->portalIds[0], id1 = first->portalIds[1];
  first->destroy();
  EXPECT_EQ(get_portal(id0), nullptr);
  PortalVisibility *second = create_portal_visibility(*m);
  ASSERT_EQ(second->portalIds.size(), 2);
  // The ids come back swapped: id0 is freed before id1, and the new build takes the last freed one
  // first.
  EXPECT_EQ(second->portalIds[0], id1);
  EXPECT_EQ(second->portalIds[1], id0);
  second->destroy();
}

TEST_F(PortalBuild, ObjectsInSectors)
{
  RoomMeshBuilder b;
  two_rooms(b);
  PortalVisibility *pv = create_portal_visibility(*b.mesh());
  // A point on the face of a sector's box still gets the shape test, which refuses it.
  EXPECT_EQ(pv->findSector(-0.001f, 2, 1.5f), -1);
  EXPECT_EQ(pv->findSector(0.001f, 2, 1.5f), 0);
  // Locals of the test body, so they are destroyed before the fixture's cleanup destroys the
  // instance that lists them.
  PortalVisObject a, both;
  pv->addObject(&a, 0);
  pv->addObject(&both, 0);
  pv->addObject(&both, 1);
  pv->addObject(&a, 2); // the sector count: ignored
  pv->addObject(&a, -1);
  Tab<int32_t> sectors;
  // Starts as true so that the check for false proves that the call writes it.
  bool outside = true;
  pv->getObjectSectors(&both, sectors, outside);
  ASSERT_EQ(sectors.size(), 2);
  EXPECT_EQ(sectors[0], 0);
  EXPECT_EQ(sectors[1], 1);
  EXPECT_FALSE(outside);
  // The same array is passed again and goes from two entries to one: the call replaces its
  // contents. One entry also shows that the adds to sectors 2 and -1 had no effect.
  pv->getObjectSectors(&a, sectors, outside);
  EXPECT_EQ(sectors.size(), 1);
  // One call takes the object out of both sectors it was added to.
  pv->removeObject(&both);
  pv->getObjectSectors(&both, sectors, outside);
  EXPECT_EQ(sectors.size(), 0);
  // The outside list does not belong to an instance, yet getObjectSectors reports it through its
  // flag.
  portal_vis_add_outside_object(&both);
  pv->getObjectSectors(&both, sectors, outside);
  EXPECT_TRUE(outside);
  portal_vis_forget_object(&both);
  pv->getObjectSectors(&both, sectors, outside);
  EXPECT_FALSE(outside);
}
