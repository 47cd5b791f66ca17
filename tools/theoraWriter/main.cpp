// theoraWriter: writes Ogg Theora / Vorbis files.
//   theoraWriter corpus <folder>               the video fixtures, one file each
//   theoraWriter intro <video.ogg> <track.ogg>  the demo's intro video and its sound track
#include "theoraWriter.h"
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
  if (argc == 3 && strcmp(argv[1], "corpus") == 0)
    return write_video_corpus(argv[2]) == int(video_fixtures().size()) ? 0 : 1;
  if (argc == 4 && strcmp(argv[1], "intro") == 0)
    return write_intro_video(argv[2], argv[3]) ? 0 : 1;
  fprintf(stderr, "usage: theoraWriter corpus <folder> | theoraWriter intro <video.ogg> <track.ogg>\n");
  return 2;
}
