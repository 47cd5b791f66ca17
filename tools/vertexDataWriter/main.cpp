// vertexDataWriter corpus <folder>: writes the fuzz_globalVertexData starting corpus;
// vertexDataWriter meshCorpus <folder>: the fuzz_shaderMeshData one;
// vertexDataWriter resourceCorpus <folder>: the fuzz_shaderMeshResource one.
#include "materialsBlockWriter.h"
#include "shaderMeshWriter.h"
#include "vertexDataWriter.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
  if (argc == 3 && strcmp(argv[1], "corpus") == 0)
    return write_vertex_data_corpus(argv[2]) > 0 ? 0 : 1;
  if (argc == 3 && strcmp(argv[1], "meshCorpus") == 0)
    return write_shader_mesh_corpus(argv[2]) > 0 ? 0 : 1;
  if (argc == 3 && strcmp(argv[1], "resourceCorpus") == 0)
    return write_mesh_resource_corpus(argv[2]) > 0 ? 0 : 1;
  fprintf(stderr, "usage: vertexDataWriter corpus|meshCorpus|resourceCorpus <folder>\n");
  return 2;
}
