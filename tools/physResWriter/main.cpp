// physResWriter corpus <folder>: writes the fuzz_physResource starting corpus;
// physResWriter meshes <folder>: the fuzz_cookedMesh one; physResWriter nxrt <folder>: the
// fuzz_staticMeshes one.
#include "physResWriter.h"
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
  if (argc == 3 && strcmp(argv[1], "corpus") == 0)
    return write_phys_res_corpus(argv[2]) > 0 ? 0 : 1;
  if (argc == 3 && strcmp(argv[1], "meshes") == 0)
    return write_cooked_mesh_corpus(argv[2]) > 0 ? 0 : 1;
  if (argc == 3 && strcmp(argv[1], "nxrt") == 0)
    return write_static_mesh_corpus(argv[2]) > 0 ? 0 : 1;
  fprintf(stderr, "usage: physResWriter corpus|meshes|nxrt <folder>\n");
  return 2;
}
