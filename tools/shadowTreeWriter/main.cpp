// shadowTreeWriter corpus <folder>: writes the fuzz_sceneShadows starting corpus.
#include "shadowTreeWriter.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
  if (argc != 3 || strcmp(argv[1], "corpus") != 0)
  {
    fprintf(stderr, "usage: shadowTreeWriter corpus <folder>\n");
    return 2;
  }
  return write_shadow_tree_corpus(argv[2]) > 0 ? 0 : 1;
}
