// Fuzz target of the land file: any bytes as an "lnd1" land. A land that loads is asked for heights at
// every level, holes, cell heights and every tile with uploads into small textures, then served at
// once. Fatal errors are the expected end of a bad input.
#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <heightMapLand/mvu_heightmapLand.h>
#include <ioSys/mvu_memIo.h>
#include <testing/mvu_testing.h>

#include <cstdlib>
#include <vector>
#include <testing/mvu_headlessDriver.h>

namespace
{
Tex *dxt1 = nullptr, *dxt5 = nullptr;

void exercise(HeightmapLand &land)
{
  std::vector<float> heights(17 * 17);
  std::vector<uint8_t> holes(17 * 17);
  for (int step : {1, 2, 3, 8, 64})
  {
    land.requestHeights(-step, -step, step, 17, 17);
    land.getHeights(-step, -step, step, 17, 17, heights.data(), 4);
    land.getHoles(-step, -step, step, 17, holes.data());
  }
  float h[5] = {};
  for (int z = -1; z < 20; z += 3)
    for (int x = -1; x < 20; x += 3)
    {
      const int cell[2] = {x, z};
      land.getCellHeights(cell, h[0], h[1], h[2], h[3], h[4]);
      land.getCellHeightsNow(cell, h[0], h[1], h[2], h[3], h[4]);
    }
  land.heightfieldUnits(h[0]);
  bool done = false;
  uint32_t indexes = 0;
  for (int t = -1; t < 4; t++)
  {
    land.requestColorTile(t, 3 - t);
    land.requestDetailTile(t, t);
    land.uploadColorTile(t, t, dxt1, dxt5, &done);
    land.uploadDetailTile(t, -t, dxt1, &indexes, &done);
  }
  land.finishLoading();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  if (!open_headless_driver("fuzz"))
    abort();
  dxt1 = static_cast<Tex *>(Driver3d::create_tex(nullptr, 4, 4, TEXFMT_DXT1, 1, "fuzzColor"));
  dxt5 = static_cast<Tex *>(Driver3d::create_tex(nullptr, 4, 4, TEXFMT_DXT5, 1, "fuzzLight"));
  if (!dxt1 || !dxt5)
    abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  mvu::FatalThrowScope fatalThrows;
  HeightmapLand land;
  try
  {
    land.loadHeader(new MemoryLoadStream(data, int(size)));
    exercise(land);
  }
  catch (const mvu::FatalError &)
  {
  }
  return 0;
}
