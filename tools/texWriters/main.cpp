// texWriters splash|cursor <file.dds>: the demo's loading-screen picture (an uncompressed 256 x 256
// texture) or the mouse pointer's arrow (32 x 32 with alpha), without mip levels.
// texWriters tracks <file.grp>: a game-resource pack with the tyre tracks' mark texture
// "tire_mark_tex" (with its mip levels, for the road seen at a slant).
#include "demoPictures.h"
#include "texWriters.h"
#include <gameRes/mvu_gameResFactories.h>
#include <grpWriter.h>
#include <cstdio>
#include <cstring>
#include <fstream>

int main(int argc, char **argv)
{
  const char *kind = argc == 3 ? argv[1] : "";
  if (strcmp(kind, "tracks") == 0)
  {
    const std::vector<uint8_t> pixels = tire_mark_pixels();
    GrpWriter pack;
    pack.addData(TEXTURE_GAMERES_CLASS, "tire_mark",
      size_prefixed(dds_argb_bytes(pixels.data(), TIRE_MARK_SIZE, TIRE_MARK_SIZE, 0)));
    pack.addResource("tire_mark_tex", TEXTURE_GAMERES_CLASS, "tire_mark");
    return pack.save(argv[2]) ? 0 : 1;
  }
  const bool splash = strcmp(kind, "splash") == 0;
  if (!splash && strcmp(kind, "cursor") != 0)
  {
    fprintf(stderr, "usage: texWriters splash|cursor <file.dds> | tracks <file.grp>\n");
    return 2;
  }
  const int size = splash ? 256 : ARROW_SIZE;
  const std::vector<uint8_t> pixels = splash ? splash_pixels(size, size) : arrow_cursor_pixels();
  const std::vector<uint8_t> dds = dds_argb_bytes(pixels.data(), size, size, 1);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char *>(dds.data()), std::streamsize(dds.size()));
  return out.good() ? 0 : 1;
}
