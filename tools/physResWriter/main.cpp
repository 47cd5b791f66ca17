// physResWriter corpus <folder>: writes the fuzz_physResource starting corpus.
#include "physResWriter.h"
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
  if (argc != 3 || strcmp(argv[1], "corpus") != 0)
  {
    fprintf(stderr, "usage: physResWriter corpus <folder>\n");
    return 2;
  }
  return write_phys_res_corpus(argv[2]) > 0 ? 0 : 1;
}
