// Sample character descriptions for the fuzz_animCharDesc starting corpus: they name the files the
// fuzz target writes beside them (walker.dsc, walk.a2d; no plug-in, so a "pdl" name ends in its fatal error).
#include "modelWriter.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>

int write_character_desc_corpus(const char *folder)
{
  mkdir(folder, 0777);
  const char *const graph = "animGraph{ AnimBlendNodeLeaf{ a2d:t=\"./walk.a2d\"; continuous{ name:t=\"walk\"; start:i=0; end:i=100; "
                            "time:r=1; } } root:t=\"walk\" }\n";
  const std::string texts[] = {
    std::string("scene{ dat:t=\"./walker.dsc\"; centerForLod:t=\"elv\"; no_anim_dist:r=4; no_render_dist:r=10; bsphere_rad:r=1; }\n") + graph,
    std::string("scene{ dat:t=\"./walker.dsc\"; }\n"),
    std::string("scene{ dat:t=\"./walker.dsc\"; }\npdlGraph{ pdl:t=\"./director\"; }\n") + graph,
    std::string("scene{ resource:t=\"none\"; tree_resource:t=\"none\"; dat:t=\"./walker.dsc\"; centerForLod:t=\"Leg\"; }\n") + graph,
    std::string(graph),
  };
  int n = 0;
  for (const std::string &text : texts)
  {
    const std::string path = std::string(folder) + "/desc" + std::to_string(n);
    if (FILE *f = fopen(path.c_str(), "wb"))
    {
      fputs(text.c_str(), f);
      fclose(f);
      n++;
    }
  }
  return n;
}
