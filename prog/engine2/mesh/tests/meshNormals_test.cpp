// Normals from smoothing groups, face and vertex normals, vertex lists and the tangent space.
#include "meshTestUtil.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

namespace
{
void expect_near(const Point3 &a, const Point3 &b, float eps = 1e-5f)
{
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Skips the length stored at start and returns the face numbers behind it.
std::vector<int> faces_of_normal(const Mesh &m, int n)
{
  int start = m.normalStart[n];
  return std::vector<int>(m.normalFaceLists.begin() + start + 1, m.normalFaceLists.begin() + start + 1 + m.normalFaceLists[start]);
}

TEST(MeshNormals, CubeWithAGroupPerSideHasFlatNormals)
{
  Mesh m;
  build_cube(m, [](int side) { return 1u << side; });
  ASSERT_TRUE(m.buildNormalFaces());
  // Each of the 6 sides has its own normal at each of its 4 corners, shared by the side's two
  // triangles where both meet.
  EXPECT_EQ(m.normalCount(), 24);
  ASSERT_TRUE(m.calcVertexNormals());
  for (int f = 0; f < m.face.size(); f++)
    for (int k = 0; k < 3; k++)
    {
      uint32_t n = m.normalFace[f].t[k];
      ASSERT_LT(n, 24u);
      expect_near(m.vertNormal[int(n)], m.faceNormal[f]); // flat per side
      for (int g : faces_of_normal(m, int(n)))
      {
        // build_cube puts the two triangles of a side next to each other, so faces 2s and 2s + 1
        // belong to side s.
        EXPECT_EQ(g / 2, f / 2); // only faces of the same side
        // A listed face must also touch the vertex at corner k, not merely lie on the same side.
        EXPECT_TRUE(m.face[g].v[0] == m.face[f].v[k] || m.face[g].v[1] == m.face[f].v[k] || m.face[g].v[2] == m.face[f].v[k]);
      }
    }
  // Outward normals: side 0 is x = 0.
  expect_near(m.faceNormal[0], Point3(-1, 0, 0));
  expect_near(m.faceNormal[11], Point3(0, 0, 1));
}

TEST(MeshNormals, FacetedCubeHasANormalPerCorner)
{
  Mesh m;
  build_cube(m, [](int) { return 0u; });
  ASSERT_TRUE(m.buildNormalFaces());
  // Without groups nothing is shared: 12 faces with 3 corners each.
  EXPECT_EQ(m.normalCount(), 36);
  for (int n = 0; n < 36; n++)
    EXPECT_EQ(faces_of_normal(m, n).size(), 1u);
}

TEST(MeshNormals, SmoothCubeSharesOneNormalPerCorner)
{
  Mesh m;
  build_cube(m, [](int) { return 1u; });
  ASSERT_TRUE(m.buildNormalFaces());
  EXPECT_EQ(m.normalCount(), 8);
  ASSERT_TRUE(m.calcVertexNormals());
  // Two triangles from each of three sides meet at corner 0. Their normals add up to (-2, -2, -2),
  // which has this length per axis once normalized.
  float s = 1 / sqrtf(3);
  expect_near(m.vertNormal[int(m.normalFace[0].t[0])], Point3(-s, -s, -s)); // corner 0
}

// Two triangles with the common edge 0-1; vertices 2 and 3 belong to one face each.
void two_faces(Mesh &m, uint32_t g1, uint32_t g2)
{
  m.vert.append(Point3(0, 0, 0));
  m.vert.append(Point3(1, 0, 0));
  m.vert.append(Point3(0, 1, 0));
  m.vert.append(Point3(0, 0, 1));
  m.face.append({{0, 1, 2}, g1, 0, 0});
  m.face.append({{0, 3, 1}, g2, 0, 0});
}

TEST(MeshNormals, SharedGroupsShareANormal)
{
  Mesh a;
  // Groups 1 and 3 have the lowest bit in common, so vertices 0 and 1 need one normal each: 2 + 2
  // = 4 in all.
  two_faces(a, 1, 3);
  ASSERT_TRUE(a.buildNormalFaces());
  EXPECT_EQ(a.normalFace[0].t[0], a.normalFace[1].t[0]);
  EXPECT_EQ(a.normalCount(), 4);
  Mesh b;
  // Groups 1 and 2 have no common bit, so the two shared vertices need two normals each: 4 + 2 =
  // 6.
  two_faces(b, 1, 2);
  ASSERT_TRUE(b.buildNormalFaces());
  EXPECT_NE(b.normalFace[0].t[0], b.normalFace[1].t[0]);
  EXPECT_EQ(b.normalCount(), 6);
  EXPECT_TRUE(b.buildNormalFaces()); // already built: nothing changes
  EXPECT_EQ(b.normalCount(), 6);
}

TEST(MeshNormals, DegenerateFaceAddsNothing)
{
  Mesh m;
  two_faces(m, 1, 1);
  m.vert.append(Point3(2, 0, 0));
  // It shares its group with the others and is therefore in the list of vertex 0, but its zero
  // normal must leave the sum there as it is in ref.
  m.face.append({{0, 1, 4}, 1, 0, 0}); // all on the x axis
  ASSERT_TRUE(m.buildNormalFaces());
  ASSERT_TRUE(m.calcVertexNormals());
  expect_near(m.faceNormal[2], Point3(0, 0, 0), 0);
  Mesh ref;
  two_faces(ref, 1, 1);
  ASSERT_TRUE(ref.buildNormalFaces());
  ASSERT_TRUE(ref.calcVertexNormals());
  expect_near(m.vertNormal[int(m.normalFace[0].t[0])], ref.vertNormal[int(ref.normalFace[0].t[0])]);
}

TEST(MeshNormals, VertexFaceListsAndCornerMap)
{
  Mesh m;
  build_cube(m, [](int) { return 1u; });
  std::vector<std::vector<int>> lists;
  m.buildVertexFaceLists(lists, 0, -1);
  ASSERT_EQ(lists.size(), 8u);
  EXPECT_EQ(lists[0], (std::vector<int>{0, 1, 4, 5, 8, 9}));
  // Faces 2 to 5 only; of the six faces around vertex 0 that leaves 4 and 5.
  m.buildVertexFaceLists(lists, 2, 4);
  EXPECT_EQ(lists[0], (std::vector<int>{4, 5}));
  MeshVertexCornerMap map;
  m.buildVertexCornerMap(map);
  ASSERT_EQ(map.starts.size(), 8u);
  ASSERT_EQ(map.corners.size(), 36u);
  for (int v = 0; v < 8; v++)
  {
    // starts has no closing entry, so the last vertex's range ends at the total of 36 corners.
    int end = v + 1 < 8 ? map.starts[v + 1] : 36;
    // A corner number is face * 3 + k, taken apart here by division and remainder.
    for (int i = map.starts[v]; i < end; i++)
      EXPECT_EQ(m.face[map.corners[i] / 3].v[map.corners[i] % 3], uint32_t(v));
    // The map is filled face by face, so the corners of a vertex come in rising order.
    for (int i = map.starts[v] + 1; i < end; i++)
      EXPECT_LT(map.corners[i - 1], map.corners[i]);
  }
}

// The texture coordinates equal x and y, so u grows along x and v along y on both triangles.
void textured_quad(Mesh &m)
{
  for (Point3 p : {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), Point3(1, 1, 0)})
  {
    m.vert.append(p);
    m.tvert[0].append(Point2(p.x, p.y));
  }
  m.face.append({{0, 1, 2}, 1, 0, 0});
  m.face.append({{1, 3, 2}, 1, 0, 0});
  m.tface[0].append({{0, 1, 2}});
  m.tface[0].append({{1, 3, 2}});
}

TEST(MeshTangents, QuadFollowsItsTextureAxes)
{
  Mesh m;
  textured_quad(m);
  ASSERT_TRUE(m.calcTangentSpace(6, 0, 1));
  int tangent = m.findExtraChannel(6, 0), binormal = m.findExtraChannel(6, 1);
  ASSERT_GE(tangent, 0);
  ASSERT_GE(binormal, 0);
  const MeshExtraChannel &t = m.extra[tangent];
  EXPECT_EQ(t.type, 3);
  EXPECT_EQ(t.vertexSize, 12);
  EXPECT_EQ(t.vertexCount(), m.normalCount());
  const Point3 *tv = static_cast<const Point3 *>(t.verts.data);
  const Point3 *bv = static_cast<const Point3 *>(m.extra[binormal].verts.data);
  for (int n = 0; n < m.normalCount(); n++)
  {
    expect_near(tv[n], Point3(1, 0, 0));
    expect_near(bv[n], Point3(0, 1, 0));
  }
  // The tangents are stored per normal, so the channel's faces use the same indices as normalFace.
  EXPECT_EQ(memcmp(t.face.data, m.normalFace.data, sizeof(MeshTFace) * 2), 0);
  // Index 7 is free, but one taken index is enough for a refusal.
  EXPECT_FALSE(m.calcTangentSpace(6, 0, 7)); // the first channel exists already
}

// Mirrored u turns the frame's handedness against the face normal: both directions are negated.
TEST(MeshTangents, MirroredTextureFlipsBoth)
{
  Mesh m;
  textured_quad(m);
  // u now falls along x. Face 0 first gets (1,0,0) and (0,-1,0), whose cross product points the
  // same way as the face normal (0,0,-1); negating both gives the values expected below.
  for (Point2 &uv : m.tvert[0])
    uv.x = 1 - uv.x;
  ASSERT_TRUE(m.calcTangentSpace(6, 0, 1));
  const Point3 *tv = static_cast<const Point3 *>(m.extra[0].verts.data);
  const Point3 *bv = static_cast<const Point3 *>(m.extra[1].verts.data);
  expect_near(tv[0], Point3(-1, 0, 0));
  expect_near(bv[0], Point3(0, 1, 0));
}

TEST(MeshTangents, WithoutTextureChannelNothingIsAdded)
{
  Mesh m;
  build_cube(m, [](int) { return 1u; });
  // The cube has no texture faces, and 0 < 12 ends the call before a channel is added.
  EXPECT_FALSE(m.calcTangentSpace(6, 0, 1));
  EXPECT_EQ(m.extra.size(), 0);
}
} // namespace
