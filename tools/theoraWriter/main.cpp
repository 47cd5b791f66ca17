// theoraWriter: writes Ogg Theora / Vorbis files.
//   theoraWriter corpus <folder>               the video fixtures, one file each
#include "theoraWriter.h"
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
  if (argc == 3 && strcmp(argv[1], "corpus") == 0)
    return write_video_corpus(argv[2]) == int(video_fixtures().size()) ? 0 : 1;
  fprintf(stderr, "usage: theoraWriter corpus <folder>\n");
  return 2;
}
