// animWriter corpus <folder>: writes the fuzz_anim starting corpus; animWriter graphs <folder> the
// fuzz_animGraph one.
#include "animWriter.h"
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
  if (argc == 3 && strcmp(argv[1], "corpus") == 0)
    return write_anim_corpus(argv[2]) > 0 ? 0 : 1;
  if (argc == 3 && strcmp(argv[1], "graphs") == 0)
    return write_anim_graph_corpus(argv[2]) > 0 ? 0 : 1;
  fprintf(stderr, "usage: animWriter corpus|graphs <folder>\n");
  return 2;
}
