// lnd1Writer corpus <folder>: writes the fuzz_lnd1 starting corpus. lnd1Writer demo <file>: the demo's land.
#include "lnd1Writer.h"
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
  if (argc != 3 || (strcmp(argv[1], "corpus") != 0 && strcmp(argv[1], "demo") != 0))
  {
    fprintf(stderr, "usage: lnd1Writer corpus <folder> | demo <file>\n");
    return 2;
  }
  if (strcmp(argv[1], "demo") == 0)
    return write_demo_land(argv[2]) ? 0 : 1;
  return write_lnd1_corpus(argv[2]) > 0 ? 0 : 1;
}
