// Fuzz target of the traffic and pedestrian settings: any bytes as the text of "config/traffic.blk"
// and of "config/pedestrians.blk", read by the managers' own readers. Whatever car types, counts,
// distances and speeds they give, the pool of bodies and the pedestrian slots stay within bounds and
// the pedestrians live a few steps around a point. Fatal errors (a text that does not parse, a
// trailer no type describes) are the expected end of a bad input.
#include <dataBlock/mvu_dataBlock.h>
#include <ioSys/mvu_memIo.h>
#include <pedestrians.h>
#include <testing/mvu_testing.h>
#include <traffic.h>

#include <cstdlib>

namespace
{
// One pedestrian point at the origin, without links: the road map's section as the reader takes it.
std::vector<uint8_t> one_point_section()
{
  MemorySaveStream out;
  out.beginTaggedBlock(0);
  out.writeInt(1);
  const float point[3 + 1 + 27] = {0, 0, 0, 2};
  out.write(point, sizeof(point));
  out.writeInt(0);
  out.endBlock();
  return out.bytes();
}

void run_traffic(const DataBlock &cfg)
{
  TrafficManager traffic;
  traffic.loadConfig(cfg, 2);
  for (const auto &body : traffic.bodies)
    if (!body->type)
      abort();
}

void run_pedestrians(const DataBlock &cfg)
{
  static const std::vector<uint8_t> section = one_point_section();
  Pedestrians peds;
  MemoryLoadStream stream(section.data(), int(section.size()));
  if (!peds.loadConfig(stream, cfg))
    return;
  peds.createCharacters();
  TMatrix viewer = TMatrix::IDENT;
  peds.viewers = {viewer};
  for (int i = 0; i < 21; i++)
    peds.act(0.01f);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  mvu::FatalThrowScope scope;
  try
  {
    DataBlock cfg;
    cfg.loadTextCopy(reinterpret_cast<const char *>(data), int(size), "config/traffic.blk");
    run_traffic(cfg);
    run_pedestrians(cfg);
  }
  catch (const mvu::FatalError &)
  {
  }
  return 0;
}
