// Fuzz target of grass level blocks: any bytes as a "grsL" block. A block that loads has its meshes
// prepared and every cell of its grid, and a margin around it, asked for an instance, each instance
// built into the batch. Fatal errors are the expected end of a bad input.
#include <fx/mvu_grass.h>
#include <ioSys/mvu_memIo.h>
#include <testing/mvu_testing.h>

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  mvu::FatalThrowScope fatalThrows;
  const TextureId textures[2] = {3, 4};
  try
  {
    MemoryLoadStream stream(data, int(size));
    TextureId tex;
    std::unique_ptr<Grass> grass(Grass::readLevelBlock(stream, textures, 2, tex));
    GrassData &d = grass->data;
    grass->renderer.prepareMeshes(1500);
    const int m = d.blockSize;
    const int64_t cellsX = int64_t(d.blocksX) * m, cellsZ = int64_t(d.blocksZ) * m;
    if ((cellsX + 4) * (cellsZ + 4) > 65536)
      return 0;
    TMatrix tm;
    uint32_t color, random;
    float keep;
    for (int64_t z = int64_t(d.originBZ) * m - 2; z < int64_t(d.originBZ) * m + cellsZ + 2; z++)
      for (int64_t x = int64_t(d.originBX) * m - 2; x < int64_t(d.originBX) * m + cellsX + 2; x++)
        if (x > INT32_MIN && x < INT32_MAX && z > INT32_MIN && z < INT32_MAX &&
            d.getInstance(int(x), int(z), tm, color, random, keep))
          grass->renderer.addInstance(TMatrix::IDENT, color, 1, random);
    grass->renderer.flush();
  }
  catch (const mvu::FatalError &)
  {
  }
  return 0;
}
