// effectWriter corpus <folder>: writes the starting corpus of fuzz_effectLoad.
// effectWriter pack <source.blk> <out.grp>: writes an effect pack from its text source.
#include "effectSource.h"
#include "effectWriter.h"

#include <toolInput.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
  show_fatal_errors_on_stderr("effectWriter");
  if (argc == 3 && strcmp(argv[1], "corpus") == 0)
    return write_effect_corpus(argv[2]) > 0 ? 0 : 1;
  if (argc == 4 && strcmp(argv[1], "pack") == 0)
  {
    std::string error;
    if (write_effect_pack(argv[2], argv[3], error))
      return 0;
    fprintf(stderr, "effectWriter: %s\n", error.c_str());
    return 1;
  }
  fprintf(stderr, "usage: effectWriter corpus <folder>\n       effectWriter pack <source.blk> <out.grp>\n");
  return 2;
}
