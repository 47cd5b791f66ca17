// Fuzz target of the grass wind: any bytes as the text of the game parameters, whose "GrassWind" block
// the grass renderer takes as the game hands it over. Whatever seed, group count and spring factors
// they give, the groups stay within their bound, the springs step, and a blade's sway is looked up
// for any random value. Fatal errors (a text that does not parse) are the expected end of a bad input.
#include <dataBlock/mvu_dataBlock.h>
#include <fx/mvu_grass.h>
#include <testing/mvu_testing.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  mvu::FatalThrowScope fatalThrows;
  try
  {
    DataBlock params;
    params.loadTextCopy(reinterpret_cast<const char *>(data), int(size), "config/GameParams.blk");
    GrassRenderer r;
    r.loadGenParams(*params.getBlockByNameEx("GrassWind"));
    if (r.groups.empty() || r.groups.size() > size_t(GrassRenderer::MAX_BLADE_GROUPS))
      abort();
    for (int i = 0; i < 10; i++)
      r.update(0.1f);
    for (uint32_t random : {0u, 255u, 65535u, 0xFFFFFFFFu})
      r.swayOffset(Point3(1, 0, 1), random);
  }
  catch (const mvu::FatalError &)
  {
  }
  return 0;
}
