// modelWriter pack <out.grp> <description.blk>...: a game-resource pack with one model per description;
// modelWriter characters <out.grp> <description.blk>...: a pack of animated characters;
// modelWriter corpus <folder>: the fuzz_dynModel starting corpus; charcorpus <folder> the
// fuzz_animCharDesc one.
#include "modelWriter.h"

#include <toolInput.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
  show_fatal_errors_on_stderr("modelWriter");
  if (argc == 3 && strcmp(argv[1], "corpus") == 0)
    return write_model_corpus(argv[2]) > 0 ? 0 : 1;
  if (argc == 3 && strcmp(argv[1], "charcorpus") == 0)
    return write_character_desc_corpus(argv[2]) > 0 ? 0 : 1;
  if (argc >= 4 && strcmp(argv[1], "pack") == 0)
  {
    std::string error;
    if (write_model_pack(argv[2], std::vector<std::string>(argv + 3, argv + argc), error))
      return 0;
    fprintf(stderr, "modelWriter: %s\n", error.c_str());
    return 1;
  }
  if (argc >= 4 && strcmp(argv[1], "characters") == 0)
  {
    std::string error;
    if (write_character_pack(argv[2], std::vector<std::string>(argv + 3, argv + argc), error))
      return 0;
    fprintf(stderr, "modelWriter: %s\n", error.c_str());
    return 1;
  }
  fprintf(stderr, "usage: modelWriter pack|characters <out.grp> <description.blk>... | modelWriter corpus|charcorpus <folder>\n");
  return 2;
}
