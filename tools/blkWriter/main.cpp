// blkWriter: converts ".blk" files between their forms and writes the DataBlock fuzz corpus.
//   blkWriter text|binary|container|zlib <in.blk> <out>
//   blkWriter corpus <folder>
#include "blkWriter.h"
#include <osApiWrappers/mvu_basePath.h>
#include <toolInput.h>
#include <cstdio>
#include <cstring>

// Exits with 0 on success, 1 when reading or writing fails and 2 for a wrong command line.
int main(int argc, char **argv)
{
  show_fatal_errors_on_stderr("blkWriter");
  if (argc == 3 && strcmp(argv[1], "corpus") == 0)
    return write_blk_corpus(argv[2]) > 0 ? 0 : 1;
  // Maps the mode word to the output form. The input form is not asked for, since the loader reads
  // all of these.
  static const struct
  {
    const char *name;
    BlkForm form;
  } forms[] = {{"text", BlkForm::Text}, {"binary", BlkForm::Binary}, {"container", BlkForm::TextContainer}, {"zlib", BlkForm::ZlibBinary}};
  // A mode word that matches no entry runs off the end of the loop and reaches the usage text.
  if (argc == 4)
    for (const auto &f : forms)
      if (strcmp(argv[1], f.name) == 0)
      {
        add_base_path("");
        DataBlock blk;
        if (!blk.load(argv[2]))
        {
          fprintf(stderr, "blkWriter: cannot read %s\n", argv[2]);
          return 1;
        }
        return write_blk_file(argv[3], blk, f.form) ? 0 : 1;
      }
  fprintf(stderr, "usage: blkWriter text|binary|container|zlib <in.blk> <out> | blkWriter corpus <folder>\n");
  return 2;
}
