// fastPhysWriter corpus <folder>: writes the fuzz_fastPhys starting corpus.
#include "fastPhysWriter.h"
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
  if (argc != 3 || strcmp(argv[1], "corpus") != 0)
  {
    fprintf(stderr, "usage: fastPhysWriter corpus <folder>\n");
    return 2;
  }
  return write_fast_phys_corpus(argv[2]) > 0 ? 0 : 1;
}
