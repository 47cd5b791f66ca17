// Face counts, reordering, sorting by material and extra channels.
#include "meshTestUtil.h"

#include <gtest/gtest.h>

namespace
{
TEST(MeshFaces, SetNumFacesGrowsPresentArraysOnly)
{
  Mesh m;
  build_cube(m, [](int) { return 1u; });
  for (int f = 0; f < 12; f++)
    m.faceFlags.append(1);
  // Inserts nothing, so tface[2] still counts as absent.
  m.tface[2].insert(0, nullptr, 0);
  ASSERT_TRUE(m.setNumFaces(14));
  EXPECT_EQ(m.face.size(), 14);
  ASSERT_EQ(m.faceFlags.size(), 14);
  EXPECT_EQ(m.faceFlags[11], 1);
  // Faces 12 and 13 are new and carry the flags given to new faces, while face 11 keeps its own.
  EXPECT_EQ(m.faceFlags[12], 7);
  EXPECT_EQ(m.faceFlags[13], 7);
  EXPECT_EQ(m.cface.size(), 0);
  EXPECT_EQ(m.tface[0].size(), 0);
  ASSERT_TRUE(m.setNumFaces(4));
  EXPECT_EQ(m.faceFlags.size(), 4);
  EXPECT_FALSE(m.setNumFaces(-1));
}

TEST(MeshFaces, SortByMaterialCarriesEveryPerFaceArray)
{
  Mesh m;
  build_cube(m, [](int side) { return 1u << side; });
  // Repeated ids on purpose; the checks below leave open in which order equal ones end up.
  const uint16_t mats[12] = {5, 2, 9, 2, 0, 7, 5, 1, 3, 3, 8, 0};
  for (int f = 0; f < 12; f++)
  {
    m.face[f].mat = mats[f];
    // Each face carries its old number through the sort, which lets the loop below look up what
    // belonged to it.
    m.face[f].extra = uint16_t(f);
    m.faceFlags.append(uint8_t(f));
  }
  ASSERT_TRUE(m.buildNormalFaces());
  ASSERT_TRUE(m.calcFaceNormals());
  m.sortFacesByMaterial();
  for (int f = 1; f < 12; f++)
    EXPECT_LE(m.face[f - 1].mat, m.face[f].mat);
  for (int f = 0; f < 12; f++)
  {
    int old = m.face[f].extra;
    EXPECT_EQ(m.faceFlags[f], old);
    EXPECT_EQ(m.face[f].mat, mats[old]);
  }
  EXPECT_EQ(m.faceNormal.size(), 0); // to be computed again
  // The normal lists name the new face numbers: each listed face uses the normal at one of its corners.
  for (int n = 0; n < m.normalCount(); n++)
  {
    int start = m.normalStart[n];
    for (int k = 1; k <= m.normalFaceLists[start]; k++)
    {
      const MeshTFace &nf = m.normalFace[m.normalFaceLists[start + k]];
      EXPECT_TRUE(nf.t[0] == uint32_t(n) || nf.t[1] == uint32_t(n) || nf.t[2] == uint32_t(n));
    }
  }
  // With a group per side all faces in a list have the same normal. A list that still held old
  // face numbers would mix sides and break the equality below.
  ASSERT_TRUE(m.calcVertexNormals());
  for (int f = 0; f < 12; f++)
    for (uint32_t n : m.normalFace[f].t)
      EXPECT_EQ(m.vertNormal[int(n)], m.faceNormal[f]);
}

TEST(MeshFaces, ReorderPartOfTheRange)
{
  Mesh m;
  build_cube(m, [](int) { return 0u; });
  for (int f = 0; f < 12; f++)
    m.face[f].extra = uint16_t(f);
  // Positions are relative to face 4: place 4 gets face 4 + 2 = 6, place 5 gets face 4 and place 6
  // gets face 5.
  const int perm[3] = {2, 0, 1};
  m.reorderFaces(perm, 4, 3);
  const int expected[12] = {0, 1, 2, 3, 6, 4, 5, 7, 8, 9, 10, 11};
  for (int f = 0; f < 12; f++)
    EXPECT_EQ(m.face[f].extra, expected[f]);
}

TEST(MeshFaces, ExtraChannels)
{
  Mesh m;
  build_cube(m, [](int) { return 1u; });
  int ch = m.addExtraChannel(3, 6, 0);
  EXPECT_EQ(ch, 0);
  EXPECT_EQ(m.addExtraChannel(3, 6, 0), -1);
  EXPECT_EQ(m.addExtraChannel(1, 6, 1), 1);
  EXPECT_EQ(m.findExtraChannel(6, 1), 1);
  EXPECT_EQ(m.findExtraChannel(7, 0), -1);
  // Taken after both channels were added, since another append could move the elements.
  MeshExtraChannel &c = m.extra[ch];
  EXPECT_EQ(c.face.count, 12);
  EXPECT_EQ(c.vertexCount(), 0);
  EXPECT_TRUE(c.setVertexCount(5, 4));
  EXPECT_EQ(c.vertexSize, 16);
  EXPECT_EQ(c.vertexCount(), 5);
  // Type 9 has no vertex size, so the call is refused.
  EXPECT_FALSE(c.setVertexCount(5, 9));
  // The second channel has no vertices, but its face array has 12 entries and so follows the face
  // count.
  ASSERT_TRUE(m.setNumFaces(13));
  EXPECT_EQ(m.extra[1].face.count, 13);
}
} // namespace
