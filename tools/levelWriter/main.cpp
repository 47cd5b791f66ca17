// levelWriter corpus <folder>: writes the fuzz_levelDump starting corpus.
// levelWriter gameCorpus <folder>: writes the fuzz_levelLoad starting corpus (the game's whole level load).
// levelWriter sceneCorpus <folder>: writes the fuzz_sceneDump starting corpus (scene section payloads).
// levelWriter sample <file> <scale>: writes a sample level of that many times the base content.
// levelWriter text <source.blk> <file> [copies]: writes the level the text describes (levelText.h),
// its nodes repeated copies times side by side.
#include "levelText.h"
#include "levelWriter.h"
#include "sceneWriter.h"

#include <toolInput.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
  show_fatal_errors_on_stderr("levelWriter");
  if (argc == 3 && strcmp(argv[1], "corpus") == 0)
    return write_level_corpus(argv[2]) > 0 ? 0 : 1;
  if (argc == 3 && strcmp(argv[1], "gameCorpus") == 0)
    return write_game_level_corpus(argv[2]) > 0 ? 0 : 1;
  if (argc == 3 && strcmp(argv[1], "sceneCorpus") == 0)
    return write_scene_corpus(argv[2]) > 0 ? 0 : 1;
  if (argc == 4 && strcmp(argv[1], "sample") == 0 && atoi(argv[3]) > 0)
    return save_bytes(argv[2], sample_level(atoi(argv[3]), sample_dds())) ? 0 : 1;
  if ((argc == 4 || (argc == 5 && atoi(argv[4]) > 0)) && strcmp(argv[1], "text") == 0)
    return write_text_level(argv[2], argv[3], argc == 5 ? atoi(argv[4]) : 1) ? 0 : 1;
  fprintf(stderr, "usage: levelWriter corpus|gameCorpus|sceneCorpus <folder> | levelWriter sample <file> <scale> |"
                  " levelWriter text <source.blk> <file> [copies]\n");
  return 2;
}
