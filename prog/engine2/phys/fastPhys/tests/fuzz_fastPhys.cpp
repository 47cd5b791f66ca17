// Fuzz target of the "fph0" reader: a system that loads is bound to a small tree and advanced.
#include <ioSys/mvu_memIo.h>
#include <nodeTree/mvu_geomNodeTree.h>
#include <nodeTreeWriter.h>
#include <phys/mvu_fastPhys.h>
#include <testing/mvu_testing.h>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static GeomNodeTree *tree = [] {
    const std::vector<uint8_t> bytes = node_tree_bytes({{"Root", -1}, {"Head", 0}});
    MemoryLoadStream in(bytes.data(), int(bytes.size()));
    GeomNodeTree *t = new GeomNodeTree;
    t->load(in);
    t->calcWtm();
    return t;
  }();
  mvu::FatalThrowScope scope;
  try
  {
    FastPhysSystem s;
    MemoryLoadStream in(data, int(size));
    s.load(in);
    s.init(tree);
    s.windStrength = 1;
    s.wind = Point3(1, 0, 0);
    for (int i = 0; i < 3; i++)
      s.update(i == 1 ? 0.0f : 0.016f);
    s.reset();
  }
  catch (const mvu::FatalError &)
  {
  }
  return 0;
}
