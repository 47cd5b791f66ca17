// Any stream either ends the load in a fatal error or gives a mesh on which every operation stays inside
// its arrays.
#include <mesh/mvu_mesh.h>

#include <ioSys/mvu_memIo.h>
#include <testing/mvu_testing.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  Mesh m;
  {
    mvu::FatalThrowScope scope;
    try
    {
      MemoryLoadStream in(data, int(size));
      m.load(in);
    }
    catch (const mvu::FatalError &)
    {
      return 0;
    }
  }
  m.buildNormalFaces();
  m.calcVertexNormals();
  m.sortFacesByMaterial();
  m.calcTangentSpace(6, 0, 1);
  MeshVertexCornerMap map;
  m.buildVertexCornerMap(map);
  m.setNumFaces(m.face.size() + 1);
  return 0;
}
