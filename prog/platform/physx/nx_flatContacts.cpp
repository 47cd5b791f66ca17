// Boxes on triangle meshes: each triangle is clipped against the box apart, so a flat region cut into
// triangles adds points on its inner edges and vertices. They lie inside the contact area, and in the
// pair's one four-point manifold they would push out the box's corners: they are dropped here.
#include "nx_local.h"
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <algorithm>
#include <numeric>

namespace nx
{
namespace
{
// Triangles this close to parallel count as one plane.
const btScalar COPLANAR = 0.99999f;
// How near a point must lie to an edge, a vertex or a box corner to be on it, in metres.
const btScalar ON_FEATURE = 1e-3f;

btVector3 unit_normal(const btVector3 &a, const btVector3 &b, const btVector3 &c)
{
  btVector3 n = (b - a).cross(c - a);
  const btScalar length = n.length();
  return length > 0 ? n / length : btVector3(0, 0, 0);
}

// One number per distinct position: cooked meshes may repeat a vertex.
std::vector<int> position_ids(const std::vector<btVector3> &vertices)
{
  std::vector<int> order(vertices.size()), ids(vertices.size());
  std::iota(order.begin(), order.end(), 0);
  auto less = [&](int a, int b) {
    const btVector3 &p = vertices[a], &q = vertices[b];
    return p.x() != q.x() ? p.x() < q.x() : p.y() != q.y() ? p.y() < q.y() : p.z() != q.z() ? p.z() < q.z() : a < b;
  };
  std::sort(order.begin(), order.end(), less);
  for (size_t i = 0; i < order.size(); i++)
    ids[order[i]] = i && vertices[order[i]] == vertices[order[i - 1]] ? ids[order[i - 1]] : order[i];
  return ids;
}

bool near_segment(const btVector3 &p, const btVector3 &a, const btVector3 &b)
{
  const btVector3 d = b - a;
  const btScalar length2 = d.length2();
  if (length2 <= 4 * ON_FEATURE * ON_FEATURE)
    return false;
  const btScalar t = (p - a).dot(d) / length2, margin = ON_FEATURE / std::sqrt(length2);
  // The ends are vertices, flat or not, and answered by their own flags.
  if (t <= margin || t >= 1 - margin)
    return false;
  return (a + d * t - p).length2() < ON_FEATURE * ON_FEATURE;
}

// Whether a point on the box's touching face lies at one of the face's corners.
bool at_box_corner(const btBoxShape &box, const btTransform &pose, const btVector3 &point, const btVector3 &normal)
{
  const btVector3 p = pose.invXform(point), n = pose.getBasis().transpose() * normal;
  const btVector3 half = box.getHalfExtentsWithMargin();
  const int face = n.absolute().maxAxis();
  for (int i = 0; i < 3; i++)
    if (i != face && std::fabs(std::fabs(p[i]) - half[i]) > ON_FEATURE)
      return false;
  return true;
}

// Passes the points of the inner algorithm on to the pair's result, all but those inside flat regions.
class FlatRegionResult final : public btManifoldResult
{
public:
  FlatRegionResult(btManifoldResult &out, const btCollisionObjectWrapper *w0, const btCollisionObjectWrapper *w1,
    const std::vector<uint8_t> &flat)
    : btManifoldResult(w0, w1), out(out), flat(flat), outBody0(out.getBody0Wrap()), outBody1(out.getBody1Wrap())
  {
    m_closestPointDistanceThreshold = out.m_closestPointDistanceThreshold;
  }
  ~FlatRegionResult() override
  {
    out.setBody0Wrap(outBody0);
    out.setBody1Wrap(outBody1);
  }
  void setShapeIdentifiersA(int part, int index) override
  {
    btManifoldResult::setShapeIdentifiersA(part, index);
    out.setShapeIdentifiersA(part, index);
  }
  void setShapeIdentifiersB(int part, int index) override
  {
    btManifoldResult::setShapeIdentifiersB(part, index);
    out.setShapeIdentifiersB(part, index);
  }
  void addContactPoint(const btVector3 &normalOnB, const btVector3 &pointOnB, btScalar depth) override
  {
    if (insideFlatRegion(normalOnB, pointOnB))
      return;
    out.setPersistentManifold(getPersistentManifold());
    out.setBody0Wrap(getBody0Wrap());
    out.setBody1Wrap(getBody1Wrap());
    out.addContactPoint(normalOnB, pointOnB, depth);
  }

private:
  bool insideFlatRegion(const btVector3 &normal, const btVector3 &point) const
  {
    const bool triangleFirst = getBody0Wrap()->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE;
    const btCollisionObjectWrapper *tri = triangleFirst ? getBody0Wrap() : getBody1Wrap();
    const btCollisionObjectWrapper *box = triangleFirst ? getBody1Wrap() : getBody0Wrap();
    const int index = triangleFirst ? m_index0 : m_index1;
    if (tri->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE ||
      box->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE || index < 0 || size_t(index) >= flat.size() ||
      !flat[index])
      return false;
    const uint8_t features = flat[index];
    const auto *shape = static_cast<const btTriangleShape *>(tri->getCollisionShape());
    btVector3 v[3];
    for (int k = 0; k < 3; k++)
      v[k] = tri->getWorldTransform() * shape->m_vertices1[k];
    bool inside = false;
    for (int k = 0; k < 3 && !inside; k++)
      inside = ((features & flat_vertex(k)) && (point - v[k]).length2() < ON_FEATURE * ON_FEATURE) ||
        ((features & flat_edge(k)) && near_segment(point, v[k], v[(k + 1) % 3]));
    // A corner of the box standing on an inner edge is a corner of the area all the same.
    return inside &&
      !at_box_corner(*static_cast<const btBoxShape *>(box->getCollisionShape()), box->getWorldTransform(), point, normal);
  }

  btManifoldResult &out;
  const std::vector<uint8_t> &flat;
  const btCollisionObjectWrapper *outBody0, *outBody1;
};

class BoxMeshAlgorithm final : public btConvexConcaveCollisionAlgorithm
{
public:
  using btConvexConcaveCollisionAlgorithm::btConvexConcaveCollisionAlgorithm;

  void processCollision(const btCollisionObjectWrapper *w0, const btCollisionObjectWrapper *w1, const btDispatcherInfo &info,
    btManifoldResult *out) override
  {
    const btCollisionObjectWrapper *mesh = w0->getCollisionShape()->isConcave() ? w0 : w1;
    const ShapeImpl *shape = layer_shape(mesh->getCollisionShape());
    if (!shape || shape->flatFeatures().empty())
      return btConvexConcaveCollisionAlgorithm::processCollision(w0, w1, info, out);
    FlatRegionResult filtered(*out, w0, w1, shape->flatFeatures());
    btConvexConcaveCollisionAlgorithm::processCollision(w0, w1, info, &filtered);
  }
};
// The dispatcher's pool holds algorithms of Bullet's own sizes.
static_assert(sizeof(BoxMeshAlgorithm) == sizeof(btConvexConcaveCollisionAlgorithm));
} // namespace

std::vector<uint8_t> flat_features(const std::vector<btVector3> &vertices, const std::vector<int> &indices)
{
  const size_t triangles = indices.size() / 3;
  const std::vector<int> ids = position_ids(vertices);
  std::vector<btVector3> normals(triangles);
  for (size_t t = 0; t < triangles; t++)
    normals[t] = unit_normal(vertices[indices[3 * t]], vertices[indices[3 * t + 1]], vertices[indices[3 * t + 2]]);
  struct Edge
  {
    uint64_t key; // the two position ids, lower first
    uint32_t triangle;
    uint8_t side;
    bool operator<(const Edge &e) const { return key < e.key || (key == e.key && triangle < e.triangle); }
  };
  std::vector<Edge> edges;
  edges.reserve(indices.size());
  auto end = [&](size_t t, int k) { return uint32_t(ids[indices[3 * t + k % 3]]); };
  for (size_t t = 0; t < triangles; t++)
    for (int k = 0; k < 3; k++)
    {
      const uint32_t a = end(t, k), b = end(t, k + 1);
      edges.push_back({uint64_t(std::min(a, b)) << 32 | std::max(a, b), uint32_t(t), uint8_t(k)});
    }
  std::sort(edges.begin(), edges.end());
  std::vector<uint8_t> flat(triangles, 0);
  // A vertex is inside a flat region when every edge meeting there is.
  std::vector<bool> vertexFlat(vertices.size(), true);
  for (size_t i = 0; i < edges.size();)
  {
    size_t j = i;
    while (j < edges.size() && edges[j].key == edges[i].key)
      j++;
    // An inner edge of a flat region: two triangles of one plane facing the same way, wound as neighbours.
    const bool inner = j - i == 2 && normals[edges[i].triangle].dot(normals[edges[i + 1].triangle]) > COPLANAR &&
      end(edges[i].triangle, edges[i].side) == end(edges[i + 1].triangle, edges[i + 1].side + 1);
    for (size_t k = i; k < j; k++)
      if (inner)
        flat[edges[k].triangle] |= flat_edge(edges[k].side);
    if (!inner)
      vertexFlat[edges[i].key >> 32] = vertexFlat[edges[i].key & 0xFFFFFFFFu] = false;
    i = j;
  }
  for (size_t t = 0; t < triangles; t++)
    for (int k = 0; k < 3; k++)
      if (vertexFlat[end(t, k)])
        flat[t] |= flat_vertex(k);
  return flat;
}

btCollisionAlgorithm *BoxMeshCreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo &ci,
  const btCollisionObjectWrapper *w0, const btCollisionObjectWrapper *w1)
{
  void *memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BoxMeshAlgorithm));
  return new (memory) BoxMeshAlgorithm(ci, w0, w1, m_swapped);
}
} // namespace nx
