// Fuzz target of the atlas reader: any bytes as a data block read as an atlas; every picture it
// makes has texture coordinates inside [0, 1].
#include <dataBlock/mvu_dataBlock.h>
#include <guiBase/mvu_guiPictures.h>
#include <ioSys/mvu_memIo.h>
#include <testing/mvu_testing.h>

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  mvu::FatalThrowScope fatalThrows;
  MemoryLoadStream stream(data, int(size));
  DataBlock blk;
  try
  {
    if (!blk.loadFromStream(stream))
      return 0;
  }
  catch (const mvu::FatalError &)
  {
    return 0;
  }
  for (const GuiAtlasPicture &p : parse_gui_atlas(blk, "ui/atlas.blk"))
    for (const Point2 &c : p.corners)
      if (!(c.x >= 0 && c.x <= 1 && c.y >= 0 && c.y <= 1))
        __builtin_trap();
  return 0;
}
