// texWriters splash|cursor <file.dds>: the demo's loading-screen picture (an uncompressed 256 x 256
// texture) or the mouse pointer's arrow (32 x 32 with alpha), without mip levels.
#include "demoPictures.h"
#include "texWriters.h"
#include <cstdio>
#include <cstring>
#include <fstream>

int main(int argc, char **argv)
{
  const bool splash = argc == 3 && strcmp(argv[1], "splash") == 0;
  if (argc != 3 || (!splash && strcmp(argv[1], "cursor") != 0))
  {
    fprintf(stderr, "usage: texWriters splash|cursor <file.dds>\n");
    return 2;
  }
  const int size = splash ? 256 : ARROW_SIZE;
  const std::vector<uint8_t> pixels = splash ? splash_pixels(size, size) : arrow_cursor_pixels();
  const std::vector<uint8_t> dds = dds_argb_bytes(pixels.data(), size, size, 1);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char *>(dds.data()), std::streamsize(dds.size()));
  return out.good() ? 0 : 1;
}
