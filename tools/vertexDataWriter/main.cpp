// vertexDataWriter corpus <folder>: writes the fuzz_globalVertexData starting corpus.
#include "vertexDataWriter.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
  if (argc != 3 || strcmp(argv[1], "corpus") != 0)
  {
    fprintf(stderr, "usage: vertexDataWriter corpus <folder>\n");
    return 2;
  }
  return write_vertex_data_corpus(argv[2]) > 0 ? 0 : 1;
}
