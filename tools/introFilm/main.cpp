// introFilm: renders a film script's flight over its level into an Ogg Theora clip and its sound track.
//   introFilm <script.blk> <video.ogg> <track.ogg>
#include "introFilm.h"
#include <cstdio>

int main(int argc, char **argv)
{
  if (argc == 4)
    return write_film(argv[1], argv[2], argv[3]) ? 0 : 1;
  fprintf(stderr, "usage: introFilm <script.blk> <video.ogg> <track.ogg>\n");
  return 2;
}
