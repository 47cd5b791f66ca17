// The mesh tree: Bullet's own build (quantized leaves, splits at the mean centre along the axis of
// largest variance, balanced when lopsided, subtree headers) over leaves made ready once.
#include "nx_meshTree.h"
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <LinearMath/btAabbUtil2.h>
#include <algorithm>
#include <cmath>

namespace nx
{
namespace
{
// Bullet's mesh shape finds its box by six supporting-vertex searches over all triangles; the six are
// made here in one, with the same dot products and the same first-found rule.
class BoundsCallback final : public btInternalTriangleIndexCallback
{
public:
  BoundsCallback()
  {
    btTransform ident;
    ident.setIdentity();
    for (int d = 0; d < 6; d++)
    {
      btVector3 v(0, 0, 0);
      v[d / 2] = d % 2 ? btScalar(-1.) : btScalar(1.);
      dirs[d] = v * ident.getBasis();
    }
  }
  void internalProcessTriangleIndex(btVector3 *triangle, int, int) override
  {
    if (!TestTriangleAgainstAabb2(triangle, -large, large))
      return;
    for (int k = 0; k < 3; k++)
      for (int d = 0; d < 6; d++)
      {
        const btScalar dot = dirs[d].dot(triangle[k]);
        if (dot > best[d])
        {
          best[d] = dot;
          support[d] = triangle[k];
        }
      }
  }
  btVector3 dirs[6], support[6] = {};
  btScalar best[6] = {-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT};
  const btVector3 large{BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT};
};
} // namespace

void set_mesh_bounds(btTriangleIndexVertexArray &array)
{
  BoundsCallback bounds;
  array.InternalProcessAllTriangles(&bounds, -bounds.large, bounds.large);
  btVector3 min, max;
  for (int i = 0; i < 3; i++)
  {
    // Plus and minus a fresh shape's margin, 0, as Bullet does: a -0 turns into 0 at the top.
    max[i] = bounds.support[2 * i][i] + btScalar(0);
    min[i] = bounds.support[2 * i + 1][i] - btScalar(0);
  }
  array.setPremadeAabb(min, max);
}

MeshTree::MeshTree(btTriangleIndexVertexArray &array)
{
  btVector3 aabb_min, aabb_max;
  array.getPremadeAabb(&aabb_min, &aabb_max);
  setQuantizationValues(aabb_min, aabb_max);
  // Far from the origin a flat mesh's margin of 1 is lost in the float, and the quantization over a
  // zero extent would be infinite: widen such an axis by its own size's precision.
  bool flat = false;
  for (int a = 0; a < 3; a++)
    if (!std::isfinite(m_bvhQuantization[a]))
    {
      const btScalar pad = std::max(btScalar(1), std::fabs(aabb_min[a]) * btScalar(1e-5));
      aabb_min[a] -= pad;
      aabb_max[a] += pad;
      flat = true;
    }
  if (flat)
    setQuantizationValues(aabb_min, aabb_max);
  struct Callback final : btInternalTriangleIndexCallback
  {
    explicit Callback(MeshTree &tree) : tree(tree) {}
    void internalProcessTriangleIndex(btVector3 *triangle, int part, int index) override { tree.addLeaf(triangle, part, index); }
    MeshTree &tree;
  } callback(*this);
  array.InternalProcessAllTriangles(&callback, m_bvhAabbMin, m_bvhAabbMax);
  const int count = m_quantizedLeafNodes.size();
  leaves.resize(size_t(count));
  for (int i = 0; i < count; i++)
  {
    Leaf &l = leaves[size_t(i)];
    const btVector3 min = getAabbMin(i), max = getAabbMax(i);
    l.center = btScalar(0.5) * (max + min);
    quantize(l.box.min, min, 0);
    quantize(l.box.max, max, 1);
    l.node = i;
  }
  m_quantizedContiguousNodes.resize(2 * count);
  m_curNodeIndex = 0;
  build(0, count);
  if (!m_SubtreeHeaders.size())
  {
    btBvhSubtreeInfo &s = m_SubtreeHeaders.expand();
    s.setAabbFromQuantizeNode(m_quantizedContiguousNodes[0]);
    s.m_rootNodeIndex = 0;
    s.m_subtreeSize = m_quantizedContiguousNodes[0].isLeafNode() ? 1 : m_quantizedContiguousNodes[0].getEscapeIndex();
  }
  m_subtreeHeaderCount = m_SubtreeHeaders.size();
  m_quantizedLeafNodes.clear();
  leaves = {};
}

void MeshTree::addLeaf(const btVector3 *triangle, int part, int index)
{
  btVector3 min(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), max(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
  for (int k = 0; k < 3; k++)
  {
    min.setMin(triangle[k]);
    max.setMax(triangle[k]);
  }
  // Flat boxes get a little thickness, as in Bullet.
  for (int a = 0; a < 3; a++)
    if (max[a] - min[a] < btScalar(0.002))
    {
      max[a] = max[a] + btScalar(0.001);
      min[a] = min[a] - btScalar(0.001);
    }
  // Inside the tree's box this is Bullet's quantization; a damaged mesh's corner that is no number
  // or lies outside takes the box's edge, so that the conversion to 16 bits stays defined.
  for (int a = 0; a < 3; a++)
  {
    if (!std::isfinite(min[a]))
      min[a] = m_bvhAabbMin[a];
    if (!std::isfinite(max[a]))
      max[a] = m_bvhAabbMax[a];
  }
  btQuantizedBvhNode node;
  quantizeWithClamp(node.m_quantizedAabbMin, min, 0);
  quantizeWithClamp(node.m_quantizedAabbMax, max, 1);
  node.m_escapeIndexOrTriangleIndex = (part << (31 - MAX_NUM_PARTS_IN_BITS)) | index;
  m_quantizedLeafNodes.push_back(node);
}

MeshTree::Box MeshTree::build(int start, int end)
{
  const int count = end - start, first = m_curNodeIndex;
  if (count == 1)
  {
    const Leaf &l = leaves[size_t(start)];
    m_quantizedContiguousNodes[m_curNodeIndex++] = m_quantizedLeafNodes[l.node];
    return l.box;
  }
  btVector3 means(0, 0, 0), variance(0, 0, 0);
  for (int i = start; i < end; i++)
    means += leaves[size_t(i)].center;
  // Bullet sums the same means twice (axis, then split value); once gives the same numbers.
  means *= btScalar(1.) / btScalar(count);
  for (int i = start; i < end; i++)
  {
    btVector3 d = leaves[size_t(i)].center - means;
    d = d * d;
    variance += d;
  }
  variance *= btScalar(1.) / (btScalar(count) - 1);
  const int axis = variance.maxAxis();
  const btScalar split = means[axis];
  int middle = start;
  for (int i = start; i < end; i++)
    if (leaves[size_t(i)].center[axis] > split)
      std::swap(leaves[size_t(i)], leaves[size_t(middle++)]);
  const int balanced = count / 3;
  if (middle <= start + balanced || middle >= end - 1 - balanced)
    middle = start + count / 2;

  m_curNodeIndex++;
  const int left = m_curNodeIndex;
  const Box a = build(start, middle);
  const int right = m_curNodeIndex;
  const Box b = build(middle, end);
  // Bullet merges every leaf into a box that starts turned inside out; min and max merge in any grouping.
  btQuantizedBvhNode &node = m_quantizedContiguousNodes[first];
  quantize(node.m_quantizedAabbMin, m_bvhAabbMax, 0);
  quantize(node.m_quantizedAabbMax, m_bvhAabbMin, 1);
  Box merged;
  for (int k = 0; k < 3; k++)
  {
    merged.min[k] = node.m_quantizedAabbMin[k] = std::min({node.m_quantizedAabbMin[k], a.min[k], b.min[k]});
    merged.max[k] = node.m_quantizedAabbMax[k] = std::max({node.m_quantizedAabbMax[k], a.max[k], b.max[k]});
  }
  const int escape = m_curNodeIndex - first;
  if (escape * int(sizeof(btQuantizedBvhNode)) > MAX_SUBTREE_SIZE_IN_BYTES)
    updateSubtreeHeaders(left, right);
  node.m_escapeIndexOrTriangleIndex = -escape;
  return merged;
}

btBvhTriangleMeshShape *tree_shape(btTriangleIndexVertexArray &array, MeshTree &tree)
{
  auto *s = new btBvhTriangleMeshShape(&array, true, false);
  s->setOptimizedBvh(&tree);
  return s;
}
} // namespace nx
