// peWriter corpus <folder>: writes the fuzz_pdl starting corpus.
#include "peWriter.h"
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
  if (argc != 3 || strcmp(argv[1], "corpus") != 0)
  {
    fprintf(stderr, "usage: peWriter corpus <folder>\n");
    return 2;
  }
  return write_pdl_corpus(argv[2]) > 0 ? 0 : 1;
}
