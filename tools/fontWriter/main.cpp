// fontWriter: makes the GUI's font files from TrueType faces and writes the font reader's fuzz corpus.
//   fontWriter list <fonts.blk> <game folder> <face folder>
//   fontWriter corpus <folder>
#include "fontWriter.h"

#include <osApiWrappers/mvu_basePath.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
  if (argc == 3 && strcmp(argv[1], "corpus") == 0)
    return write_font_corpus(argv[2]) > 0 ? 0 : 1;
  if (argc == 5 && strcmp(argv[1], "list") == 0)
  {
    add_base_path("");
    std::string error;
    if (write_font_list(argv[2], argv[3], argv[4], error))
      return 0;
    fprintf(stderr, "fontWriter: %s\n", error.c_str());
    return 1;
  }
  fprintf(stderr, "usage: fontWriter list <fonts.blk> <game folder> <face folder> | fontWriter corpus <folder>\n");
  return 2;
}
