// animWriter corpus <folder>: writes the fuzz_anim starting corpus.
#include "animWriter.h"
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
  if (argc != 3 || strcmp(argv[1], "corpus") != 0)
  {
    fprintf(stderr, "usage: animWriter corpus <folder>\n");
    return 2;
  }
  return write_anim_corpus(argv[2]) > 0 ? 0 : 1;
}
