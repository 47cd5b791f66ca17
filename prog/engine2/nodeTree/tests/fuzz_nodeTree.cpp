// Fuzz target of node-tree loading: any bytes as a tree's stream form; a loaded tree is copied,
// searched and updated with and without scales. Fatal errors are the expected end of a bad input.
#include <nodeTree/mvu_geomNodeTree.h>
#include <ioSys/mvu_memIo.h>
#include <testing/mvu_testing.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  mvu::FatalThrowScope fatalThrows;
  MemoryLoadStream stream(data, int(size));
  GeomNodeTreeScaled tree;
  try
  {
    tree.load(stream);
  }
  catch (const mvu::FatalError &)
  {
    return 0;
  }
  GeomNodeTree copy(tree);
  copy.calcWtmUpTo(copy.nodesCount() / 2);
  copy.calcWtm();
  for (int i = 0; i < tree.nodesCount(); i++)
    tree.findNodeCI(tree.getNode(i)->name);
  std::vector<float> scales(size_t(tree.nodesCount()) * 3, 2.0f);
  tree.setNodeScales(scales.data());
  tree.calcWtm();
  return 0;
}
