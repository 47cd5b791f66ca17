// levelLightsWriter corpus <folder>: writes the fuzz_levelLights starting corpus.
#include "levelLightsWriter.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
  if (argc != 3 || strcmp(argv[1], "corpus") != 0)
  {
    fprintf(stderr, "usage: levelLightsWriter corpus <folder>\n");
    return 2;
  }
  return write_level_lights_corpus(argv[2]) > 0 ? 0 : 1;
}
