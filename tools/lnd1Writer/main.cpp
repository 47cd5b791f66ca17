// lnd1Writer corpus <folder>: writes the fuzz_lnd1 starting corpus.
#include "lnd1Writer.h"
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
  if (argc != 3 || strcmp(argv[1], "corpus") != 0)
  {
    fprintf(stderr, "usage: lnd1Writer corpus <folder>\n");
    return 2;
  }
  return write_lnd1_corpus(argv[2]) > 0 ? 0 : 1;
}
