// islLightWriter corpus <folder>: writes the fuzz_isl2 starting corpus.
#include "islLightWriter.h"
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
  if (argc != 3 || strcmp(argv[1], "corpus") != 0)
  {
    fprintf(stderr, "usage: islLightWriter corpus <folder>\n");
    return 2;
  }
  return write_isl2_corpus(argv[2]) > 0 ? 0 : 1;
}
