// The level's static meshes: cooked SDK meshes of the level file, one static actor each.
#include "physLevel_local.h"
#include <phys/mvu_physNovodeX.h>
#include <ioSys/mvu_genIo.h>
#include <scene/mvu_physMat.h>

namespace
{
const int STATIC_MESH_VERSION = 3;
const NxU32 MESH_SHAPE_FLAGS = 40;

template <class T>
T read_value(IGenLoad *stream)
{
  T v;
  stream->read(&v, sizeof(v));
  return v;
}
} // namespace

NxU8 PhysMeshStream::readByte() const { return read_value<NxU8>(stream); }
NxU16 PhysMeshStream::readWord() const { return read_value<NxU16>(stream); }
NxU32 PhysMeshStream::readDword() const { return read_value<NxU32>(stream); }
NxF32 PhysMeshStream::readFloat() const { return read_value<NxF32>(stream); }
NxF64 PhysMeshStream::readDouble() const { return read_value<NxF64>(stream); }

void PhysMeshStream::readBuffer(void *buffer, NxU32 size) const
{
  // The load stream counts in int.
  const NxU32 piece = 1u << 30;
  NxU8 *at = static_cast<NxU8 *>(buffer);
  while (size)
  {
    const NxU32 n = size < piece ? size : piece;
    stream->read(at, int(n));
    at += n, size -= n;
  }
}

bool PhysWorld::loadStaticMeshes(IGenLoad &stream)
{
  if (!scene || stream.readInt() != STATIC_MESH_VERSION)
    return false;
  stream.readInt();
  staticMeshMaterials.load(stream);
  PhysMeshStream meshStream(&stream);
  for (int i = 0; i < staticMeshMaterials.nameCount(); i++)
  {
    if (!stream.readInt())
      continue;
    const int material = PhysMat::getMaterialId(staticMeshMaterials.getName(i));
    const int group = PhysMat::getMaterial(material).bfClass;
    const NxMaterialIndex sdkMaterial = NxMaterialIndex(PhysMat::getPhysId(material));
    // Errors of the cooked data are the SDK's to report (fatal); nothing behind a bad mesh can be found.
    NxTriangleMesh *mesh = scene->getPhysicsSDK().createTriangleMesh(meshStream);
    if (!mesh)
      return false;
    levelMeshes.append(mesh);
    NxTriangleMeshShapeDesc shapeDesc;
    shapeDesc.shapeFlags = MESH_SHAPE_FLAGS;
    shapeDesc.materialIndex = sdkMaterial;
    shapeDesc.density = 1;
    shapeDesc.mass = -1;
    shapeDesc.skinWidth = -1;
    shapeDesc.meshData = mesh;
    if (!create_level_actor(*scene, shapeDesc, sdkMaterial, group))
      return false;
  }
  return true;
}
