// islLightWriter corpus <folder>: writes the fuzz_isl2 starting corpus; islLightWriter demo <folder>: the
// demo folder's lights.
#include "islLightWriter.h"
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
  if (argc == 3 && strcmp(argv[1], "corpus") == 0)
    return write_isl2_corpus(argv[2]) > 0 ? 0 : 1;
  if (argc == 3 && strcmp(argv[1], "demo") == 0)
    return write_demo_lights(argv[2]) ? 0 : 1;
  fprintf(stderr, "usage: islLightWriter corpus <folder> | demo <folder>\n");
  return 2;
}
