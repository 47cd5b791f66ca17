// grsLWriter corpus <folder>: writes the fuzz_grsL starting corpus. grsLWriter demo <file>: the demo's grass.
#include "grsLWriter.h"
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
  if (argc != 3 || (strcmp(argv[1], "corpus") != 0 && strcmp(argv[1], "demo") != 0))
  {
    fprintf(stderr, "usage: grsLWriter corpus <folder> | demo <file>\n");
    return 2;
  }
  if (strcmp(argv[1], "demo") == 0)
    return write_demo_grass(argv[2]) ? 0 : 1;
  return write_grsl_corpus(argv[2]) > 0 ? 0 : 1;
}
