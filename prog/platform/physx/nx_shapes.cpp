// Shapes: the Bullet shape of each kind (skin width as collision margin), materials, groups and
// ray casts against one shape.
#include "nx_local.h"

namespace nx
{
namespace
{
// A negative skin width asks for the SDK's parameter. It is read when the shape is made, so
// changing the parameter later does not alter existing shapes.
NxReal margin_of(const NxShapeDesc &d) { return d.skinWidth >= 0 ? d.skinWidth : sdk_parameter(NX_SKIN_WIDTH); }

// Two triangles per cell, split along the sample's tessellation diagonal; hole triangles are left out.
void build_field_triangles(ShapeImpl &s, const NxHeightFieldShapeDesc &d)
{
  const HeightFieldImpl &f = *s.field;
  for (NxU32 r = 0; r < f.rows; r++)
    for (NxU32 c = 0; c < f.columns; c++)
      s.fieldVertices.emplace_back(r * d.rowScale, f.sample(r, c).height * d.heightScale, c * d.columnScale);
  // Vertices lie row by row, matching the order of the loop above: with 4 columns, row 2 and
  // column 1 give vertex 9.
  auto v = [&](NxU32 r, NxU32 c) { return int(r * f.columns + c); };
  // The shape supplies the bits above the sample's seven: high bits of 1 and a sample material of
  // 5 give index 133.
  const NxMaterialIndex high = NxMaterialIndex(d.materialIndexHighBits << 7);
  // Adding to r instead of subtracting from rows avoids an unsigned wrap when there are no rows; a
  // field with a single row or column gives no cells.
  for (NxU32 r = 0; r + 1 < f.rows; r++)
    for (NxU32 c = 0; c + 1 < f.columns; c++)
    {
      NxHeightFieldSample smp = f.sample(r, c);
      int tris[2][3];
      // Without the flag the diagonal runs from (r, c) to (r + 1, c + 1), with it from (r, c + 1)
      // to (r + 1, c). All four triangles are wound so that their normals point to +y when the
      // scales are positive.
      if (!smp.tessFlag)
        tris[0][0] = v(r, c), tris[0][1] = v(r, c + 1), tris[0][2] = v(r + 1, c + 1), tris[1][0] = v(r, c),
        tris[1][1] = v(r + 1, c + 1), tris[1][2] = v(r + 1, c);
      else
        tris[0][0] = v(r, c), tris[0][1] = v(r, c + 1), tris[0][2] = v(r + 1, c), tris[1][0] = v(r, c + 1),
        tris[1][1] = v(r + 1, c + 1), tris[1][2] = v(r + 1, c);
      const NxU8 mats[2] = {smp.materialIndex0, smp.materialIndex1};
      for (int t = 0; t < 2; t++)
      {
        if (mats[t] == (d.holeMaterial & 0x7F))
          continue;
        // Indices and materials grow together, three indices to one material, so a triangle number
        // from Bullet indexes fieldMaterials directly even where holes were left out.
        s.fieldIndices.insert(s.fieldIndices.end(), tris[t], tris[t] + 3);
        s.fieldMaterials.push_back(NxMaterialIndex(high | mats[t]));
      }
    }
}
} // namespace

// All refusals happen here, because the constructor has no way to report one; it relies on a valid
// description.
ShapeImpl *ShapeImpl::create(ActorImpl &actor, const NxShapeDesc &d)
{
  if (!d.isValid())
  {
    NX_ERROR("createShape: desc.isValid() failed (shape type %d)", int(d.type));
    return nullptr;
  }
  if (!actor.scene.materialExists(d.materialIndex))
  {
    NX_ERROR("createShape: material %u does not exist", unsigned(d.materialIndex));
    return nullptr;
  }
  return new ShapeImpl(actor, d);
}

ShapeImpl::ShapeImpl(ActorImpl &a, const NxShapeDesc &d)
  : actor(a), type(d.type), local(d.localPose), flags(d.shapeFlags), group(d.group), mask(d.groupsMask),
    material(d.materialIndex)
{
  userData = d.userData;
  switch (d.type)
  {
    case NX_SHAPE_BOX:
    {
      const NxVec3 &e = halfExtents = static_cast<const NxBoxShapeDesc &>(d).dimensions;
      auto *box = new btBoxShape(bt(e));
      // The margin lies inside the box, so it may not exceed the smallest half extent. A plate
      // with half extents (0.5, 0.01, 0.5) and a skin of 0.025 gets 0.01.
      box->setMargin(std::min(margin_of(d), std::min(e.x, std::min(e.y, e.z))));
      // Faces clipped against faces: a box lying flat keeps its four corners as contacts every step.
      box->initializePolyhedralFeatures();
      shape = box;
      break;
    }
    case NX_SHAPE_SPHERE: shape = new btSphereShape(static_cast<const NxSphereShapeDesc &>(d).radius); break;
    case NX_SHAPE_CAPSULE:
    {
      const auto &c = static_cast<const NxCapsuleShapeDesc &>(d);
      // The height is the distance between the cap centres: radius 0.4 and height 1 make a capsule
      // 1.8 tall. Bullet uses the radius as the margin for spheres and capsules, so no skin width
      // is set for them.
      shape = new btCapsuleShape(c.radius, c.height);
      break;
    }
    case NX_SHAPE_MESH:
      mesh = static_cast<TriangleMeshImpl *>(static_cast<const NxTriangleMeshShapeDesc &>(d).meshData);
      // Counted so that the mesh cannot be released while this shape uses its array and tree,
      // which are shared by every shape made from it.
      mesh->refs++;
      shape = tree_shape(*mesh->array, *mesh->tree);
      shape->setMargin(margin_of(d));
      break;
    case NX_SHAPE_HEIGHTFIELD:
    {
      const auto &hd = static_cast<const NxHeightFieldShapeDesc &>(d);
      field = static_cast<HeightFieldImpl *>(hd.heightField);
      field->refs++;
      build_field_triangles(*this, hd);
      if (!fieldIndices.empty())
      {
        // The array only points into the two vectors, so they must not grow or change from here
        // on. The bounds must be set before the tree is built, and the tree must exist before the
        // shape.
        fieldArray = std::make_unique<btTriangleIndexVertexArray>(int(fieldIndices.size() / 3), fieldIndices.data(),
          int(3 * sizeof(int)), int(fieldVertices.size()), &fieldVertices[0][0], int(sizeof(btVector3)));
        set_mesh_bounds(*fieldArray);
        fieldTree = std::make_unique<MeshTree>(*fieldArray);
        shape = tree_shape(*fieldArray, *fieldTree);
        shape->setMargin(margin_of(d));
        fieldFlat = flat_features(fieldVertices, fieldIndices);
      }
      break;
    }
    case NX_SHAPE_WHEEL:
      wheel = std::make_unique<WheelState>();
      wheel->d = static_cast<const NxWheelShapeDesc &>(d);
      wheel->contact.contactPosition = NX_MAX_REAL;
      break;
    default: break;
  }
  // Wheels, and heightfields made up entirely of holes, have no Bullet shape. For the others this
  // pointer leads from Bullet's shape back to this object.
  if (shape)
    shape->setUserPointer(this);
}

ShapeImpl::~ShapeImpl()
{
  // The Bullet shape goes first, as it refers to the array and tree; the field's own are members
  // and are destroyed after this body.
  delete shape;
  if (mesh)
    mesh->refs--;
  if (field)
    field->refs--;
}

NxActor &ShapeImpl::getActor() const { return actor; }

void ShapeImpl::setGroup(NxCollisionGroup g)
{
  // Group numbers index a table of 32 rows of 32 bits in the scene.
  if (g >= 32)
    return NX_ERROR("setGroup: group %u is 32 or above", unsigned(g));
  group = g;
}

void ShapeImpl::setMaterial(NxMaterialIndex index)
{
  if (!actor.scene.materialExists(index))
    return NX_ERROR("setMaterial: material %u does not exist", unsigned(index));
  material = index;
}

void ShapeImpl::setLocalPose(const NxMat34 &pose)
{
  if (!pose.isFinite())
    return NX_ERROR("setLocalPose: the pose is not finite");
  local = pose;
  if (!shape)
    return;
  // A dynamic actor's shapes make up one body, so its collision is rebuilt as a whole. A static
  // shape has its own Bullet object, which is taken out and added again at the new pose.
  if (actor.dynamic)
    actor.rebuildCollision();
  else
  {
    actor.removeStatic(*this);
    actor.addStatic(*this);
  }
}

NxMat34 ShapeImpl::getGlobalPose() const { return actor.getGlobalPose() * local; }

NxMaterialIndex ShapeImpl::featureMaterial(int feature) const
{
  // A feature past the end of the list falls through to the shape's own material; a negative one
  // does too, since the cast makes it huge.
  if (mesh && size_t(feature) < mesh->materials.size())
    return mesh->materials[feature];
  // Samples of material 0 take the shape's own.
  if (field && size_t(feature) < fieldMaterials.size() && fieldMaterials[feature])
    return fieldMaterials[feature];
  return material;
}

bool ShapeImpl::raycast(const NxRay &ray, NxReal maxDist, NxU32, NxRaycastHit &hit, bool) const
{
  // Also refuses NaN, for which every comparison is false.
  if (!(maxDist > 0))
    return false;
  NxReal reach = std::min(maxDist, 1e6f);
  RayHit h;
  if (!castRay(bt(getGlobalPose()), bt(ray.orig), bt(ray.orig + ray.dir * reach), h))
    return false;
  fill_raycast_hit(ray, reach, h, hit);
  return true;
}
} // namespace nx
