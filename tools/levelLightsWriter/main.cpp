// levelLightsWriter text <source.blk> <file>: writes the "SH3L" record the text describes
// (levelLightsText.h).
// levelLightsWriter corpus <folder>: writes the fuzz_levelLights starting corpus.
#include "levelLightsText.h"

#include <toolInput.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
  show_fatal_errors_on_stderr("levelLightsWriter");
  if (argc == 4 && strcmp(argv[1], "text") == 0)
    return write_text_level_lights(argv[2], argv[3]) ? 0 : 1;
  if (argc == 3 && strcmp(argv[1], "corpus") == 0)
    return write_level_lights_corpus(argv[2]) > 0 ? 0 : 1;
  fprintf(stderr, "usage: levelLightsWriter text <source.blk> <file> | levelLightsWriter corpus <folder>\n");
  return 2;
}
