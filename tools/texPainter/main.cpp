// texPainter <textures.blk> <folder>: paints every texture the description names (texPainter.h)
// and writes each as <folder>/<name>.dds.
#include "texPainter.h"

#include <toolInput.h>

#include <cstdio>

int main(int argc, char **argv)
{
  show_fatal_errors_on_stderr("texPainter");
  if (argc != 3)
  {
    fprintf(stderr, "usage: texPainter <textures.blk> <folder>\n");
    return 2;
  }
  return write_painted_textures(argv[1], argv[2]) ? 0 : 1;
}
