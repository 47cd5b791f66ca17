// Cooked meshes from outside: any bytes end in a mesh, a reported error or the stream's own end.
#include "nxTestWorld.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  ByteReadStream stream(std::vector<NxU8>(data, data + size));
  try
  {
    if (NxTriangleMesh *mesh = test_sdk().createTriangleMesh(stream))
      test_sdk().releaseTriangleMesh(*mesh);
  }
  catch (const std::out_of_range &)
  {
  }
  test_output().errors.clear();
  return 0;
}
