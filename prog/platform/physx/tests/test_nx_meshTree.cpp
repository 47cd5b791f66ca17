// The mesh tree and bounds against Bullet's own build over the same triangles: node for node, bit for bit.
#include "../nx_meshTree.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace
{
// The array made from a mesh points into both vectors and copies nothing, so the Mesh must outlive
// it.
struct Mesh
{
  std::string name;
  std::vector<btVector3> vertices;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> array() // the vectors stay put from here on
  {
    // The stride is a whole btVector3, which has a fourth scalar after x, y and z.
    return std::make_unique<btTriangleIndexVertexArray>(int(indices.size() / 3), indices.data(), int(3 * sizeof(int)),
      int(vertices.size()), &vertices[0][0], int(sizeof(btVector3)));
  }
};

// A heightfield's triangles, the split diagonal alternating as the samples' flags may make it.
Mesh grid(int n, float cell)
{
  // n x n vertices give 2 (n - 1)^2 triangles, so n = 2 is the smallest useful grid, with two.
  Mesh m{"grid " + std::to_string(n), {}, {}};
  for (int r = 0; r < n; r++)
    for (int c = 0; c < n; c++)
      m.vertices.emplace_back(r * cell - 100, 4 * std::sin(0.1f * r) * std::cos(0.07f * c), c * cell - 100);
  for (int r = 0; r + 1 < n; r++)
    for (int c = 0; c + 1 < n; c++)
    {
      // Corners a and b lie on row r, d and e on the next. A flipped cell is split along b-d into
      // abd and bed, the others along a-e into abe and aed. Cell (1, 1) gives 7 + 3 = 10, a
      // multiple of 5, and is flipped.
      const int a = r * n + c, b = a + 1, d = a + n, e = d + 1;
      const bool flip = (r * 7 + c * 3) % 5 == 0;
      const int t[6] = {a, b, flip ? d : e, flip ? b : a, e, d};
      m.indices.insert(m.indices.end(), t, t + 6);
    }
  return m;
}

// Triangles share no vertices and overlap freely. A flatness of 0 puts them all in the plane y =
// 0, which gives bounds without thickness on that axis. Both builds read the same vertices, so the
// exact numbers drawn do not matter.
Mesh soup(int triangles, unsigned seed, float flatness)
{
  Mesh m{"soup " + std::to_string(triangles), {}, {}};
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> u(-60, 60);
  for (int i = 0; i < 3 * triangles; i++)
  {
    m.vertices.emplace_back(u(random), flatness * u(random), u(random));
    m.indices.push_back(i);
  }
  return m;
}

// Compares bit patterns, so even 0 and -0 count as different.
bool same_bytes(const void *a, const void *b, size_t size) { return std::memcmp(a, b, size) == 0; }
} // namespace

TEST(NxMeshTree, BuildsBulletsOwnTreeAndBounds)
{
  std::vector<Mesh> meshes = {grid(2, 2), grid(17, 1.5f), grid(128, 2), soup(1, 1, 1), soup(2, 2, 1), soup(7, 3, 0),
    soup(3000, 4, 0.1f), soup(20000, 5, 1)};
  // Ten triangles collapsed to one point have equal centres, so no axis separates them and the
  // split must still come out as Bullet's does.
  Mesh same_points{"one point", std::vector<btVector3>(30, btVector3(1, -2, 3)), {}};
  for (int i = 0; i < 30; i++)
    same_points.indices.push_back(i);
  meshes.push_back(same_points);
  for (Mesh &m : meshes)
  {
    // Each build gets its own array, so bounds stored in one cannot help the other.
    auto bullet_array = m.array(), our_array = m.array();
    btBvhTriangleMeshShape bullet(bullet_array.get(), true, true);
    nx::set_mesh_bounds(*our_array);
    nx::MeshTree tree(*our_array);
    // Declared after the array and the tree it is made from, and therefore destroyed before them.
    std::unique_ptr<btBvhTriangleMeshShape> ours(nx::tree_shape(*our_array, tree));
    // Only x, y and z are compared; the fourth scalar is no part of the bounds.
    EXPECT_TRUE(same_bytes(&bullet.getLocalAabbMin(), &ours->getLocalAabbMin(), 3 * sizeof(btScalar))) << m.name;
    EXPECT_TRUE(same_bytes(&bullet.getLocalAabbMax(), &ours->getLocalAabbMax(), 3 * sizeof(btScalar))) << m.name;
    btOptimizedBvh &a = *bullet.getOptimizedBvh(), &b = *ours->getOptimizedBvh();
    // Equal sizes come first, as the loop indexes both arrays with the same i.
    ASSERT_EQ(a.getQuantizedNodeArray().size(), b.getQuantizedNodeArray().size()) << m.name;
    for (int i = 0; i < a.getQuantizedNodeArray().size(); i++)
      ASSERT_TRUE(same_bytes(&a.getQuantizedNodeArray()[i], &b.getQuantizedNodeArray()[i], sizeof(btQuantizedBvhNode)))
        << m.name << ", node " << i;
    ASSERT_EQ(a.getSubtreeInfoArray().size(), b.getSubtreeInfoArray().size()) << m.name;
    // Field by field: a subtree header's padding is never written.
    for (int i = 0; i < a.getSubtreeInfoArray().size(); i++)
    {
      const btBvhSubtreeInfo &x = a.getSubtreeInfoArray()[i], &y = b.getSubtreeInfoArray()[i];
      ASSERT_TRUE(same_bytes(x.m_quantizedAabbMin, y.m_quantizedAabbMin, sizeof(x.m_quantizedAabbMin)) &&
        same_bytes(x.m_quantizedAabbMax, y.m_quantizedAabbMax, sizeof(x.m_quantizedAabbMax)) &&
        x.m_rootNodeIndex == y.m_rootNodeIndex && x.m_subtreeSize == y.m_subtreeSize)
        << m.name << ", subtree " << i;
    }
  }
}
