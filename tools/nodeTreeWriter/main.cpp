// nodeTreeWriter corpus <folder>: writes the fuzz_nodeTree starting corpus.
#include "nodeTreeWriter.h"
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
  if (argc != 3 || strcmp(argv[1], "corpus") != 0)
  {
    fprintf(stderr, "usage: nodeTreeWriter corpus <folder>\n");
    return 2;
  }
  return write_node_tree_corpus(argv[2]) > 0 ? 0 : 1;
}
