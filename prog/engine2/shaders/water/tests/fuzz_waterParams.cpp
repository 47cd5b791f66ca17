// Fuzz target of the water parameters: any bytes as the text of the game parameters. Whatever block
// "water" they give, every divisor the renderer uses stays usable: the layer scales, direction
// matrices and scroll offsets come out finite. Fatal errors (a text that does not parse) are the
// expected end of a bad input.
#include <dataBlock/mvu_dataBlock.h>
#include <shaders/mvu_waterRender.h>
#include <testing/mvu_testing.h>

#include <cmath>
#include <cstdlib>

namespace
{
void check_size(const Point2 &size, const Point2 &speed, float angle)
{
  if (!std::isfinite(1 / size.x) || !std::isfinite(1 / size.y))
    abort();
  const Color4 m = water_direction_matrix(angle, size);
  if (std::isfinite(angle) && !(std::isfinite(m.r) && std::isfinite(m.g) && std::isfinite(m.b) && std::isfinite(m.a)))
    abort();
  const Point2 s = water_scroll(123456.0, speed, size);
  if (std::isfinite(speed.x) && std::isfinite(speed.y) && !(s.x >= 0 && s.x < 1 && s.y >= 0 && s.y < 1))
    abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  mvu::FatalThrowScope fatalThrows;
  try
  {
    DataBlock root;
    if (!root.loadTextCopy(reinterpret_cast<const char *>(data), int(size), "GameParams.blk"))
      return 0;
    WaterParams p;
    read_water_params(root.getBlockByName("water"), p);
    for (int n = 0; n < 4; n++)
    {
      check_size(p.layerSize[n], p.layerSpeed[n], 0);
      check_size(p.waveSize[n], p.waveSpeed[n], p.waveAngle[n]);
    }
    check_size(p.foamSize, p.foamSpeed, p.foamAngle);
    check_size(p.amplitudeSize, p.amplitudeSpeed, p.amplitudeAngle);
  }
  catch (const mvu::FatalError &)
  {
  }
  return 0;
}
