// meshWriter corpus FOLDER: the starting corpus of the portal mesh fuzz target.
#include "meshWriter.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
  if (argc == 3 && strcmp(argv[1], "corpus") == 0)
    return write_portal_mesh_corpus(argv[2]) > 0 ? 0 : 1;
  fprintf(stderr, "usage: meshWriter corpus FOLDER\n");
  return 2;
}
