// effectWriter corpus <folder>: writes the starting corpus of fuzz_effectLoad.
#include "effectWriter.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
  if (argc == 3 && strcmp(argv[1], "corpus") == 0)
    return write_effect_corpus(argv[2]) > 0 ? 0 : 1;
  fprintf(stderr, "usage: effectWriter corpus <folder>\n");
  return 2;
}
