// grsLWriter corpus <folder>: writes the fuzz_grsL starting corpus.
#include "grsLWriter.h"
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
  if (argc != 3 || strcmp(argv[1], "corpus") != 0)
  {
    fprintf(stderr, "usage: grsLWriter corpus <folder>\n");
    return 2;
  }
  return write_grsl_corpus(argv[2]) > 0 ? 0 : 1;
}
