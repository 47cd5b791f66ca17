// levelWriter corpus <folder>: writes the fuzz_levelDump starting corpus.
// levelWriter sceneCorpus <folder>: writes the fuzz_sceneDump starting corpus (scene section payloads).
// levelWriter sample <file> <scale>: writes a sample level of that many times the base content.
#include "levelWriter.h"
#include "sceneWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
  if (argc == 3 && strcmp(argv[1], "corpus") == 0)
    return write_level_corpus(argv[2]) > 0 ? 0 : 1;
  if (argc == 3 && strcmp(argv[1], "sceneCorpus") == 0)
    return write_scene_corpus(argv[2]) > 0 ? 0 : 1;
  if (argc == 4 && strcmp(argv[1], "sample") == 0 && atoi(argv[3]) > 0)
    return save_bytes(argv[2], sample_level(atoi(argv[3]), sample_dds())) ? 0 : 1;
  fprintf(stderr, "usage: levelWriter corpus|sceneCorpus <folder> | levelWriter sample <file> <scale>\n");
  return 2;
}
