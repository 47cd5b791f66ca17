// A triangle mesh's Bullet tree and bounds, made as Bullet's mesh shape makes them (the very same nodes
// and numbers) in less time: each triangle's box is unquantized once, not at every level of the tree.
#pragma once
#include <btBulletCollisionCommon.h>
#include <vector>

namespace nx
{
// Gives the array the bounds Bullet's mesh shape would compute for it, in one pass over the triangles
// instead of six; every shape made over the array then takes them as they are.
void set_mesh_bounds(btTriangleIndexVertexArray &array);

// The quantized tree over an array (not empty) with its bounds set; shapes share it, it outlives them.
class MeshTree final : public btOptimizedBvh
{
public:
  explicit MeshTree(btTriangleIndexVertexArray &array);

private:
  struct Box
  {
    unsigned short min[3], max[3];
  };
  struct Leaf
  {
    btVector3 center; // as Bullet's split computes it from the unquantized box
    Box box;          // as Bullet's merge quantizes it again
    int node;
  };
  void addLeaf(const btVector3 *triangle, int part, int index);
  // Answers the box of the leaves in [start, end): a node's box is its children's, merged.
  Box build(int start, int end);
  std::vector<Leaf> leaves;
};

// A shape over the array using the tree.
btBvhTriangleMeshShape *tree_shape(btTriangleIndexVertexArray &array, MeshTree &tree);
} // namespace nx
