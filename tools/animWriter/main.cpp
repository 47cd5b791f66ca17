// animWriter corpus <folder>: writes the fuzz_anim starting corpus; animWriter graphs <folder> the
// fuzz_animGraph one; animWriter orbit <pack.grp> <resource> <radius> <height> <keys>: a pack with one
// Anim2Data resource, the orbiting camera path.
#include "animWriter.h"
#include <byteWriter.h>
#include <gameRes/mvu_gameResFactories.h>
#include <grpWriter.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
int write_orbit_pack(const char *path, const std::string &name, float radius, float height, int keys)
{
  if (keys < 1 || radius <= 0)
    return 2;
  std::vector<uint8_t> data;
  put_i32(data, 0); // the factory's unused word
  const std::vector<uint8_t> clip = anim_clip_bytes(camera_orbit_clip(radius, height, keys), 0x200);
  data.insert(data.end(), clip.begin(), clip.end());
  GrpWriter pack;
  pack.addData(ANIM2DATA_GAMERES_CLASS, name + "_data", data);
  pack.addResource(name, ANIM2DATA_GAMERES_CLASS, name + "_data");
  return pack.save(path) ? 0 : 1;
}
} // namespace

int main(int argc, char **argv)
{
  if (argc == 3 && strcmp(argv[1], "corpus") == 0)
    return write_anim_corpus(argv[2]) > 0 ? 0 : 1;
  if (argc == 3 && strcmp(argv[1], "graphs") == 0)
    return write_anim_graph_corpus(argv[2]) > 0 ? 0 : 1;
  if (argc == 7 && strcmp(argv[1], "orbit") == 0)
    return write_orbit_pack(argv[2], argv[3], float(atof(argv[4])), float(atof(argv[5])), atoi(argv[6]));
  fprintf(stderr, "usage: animWriter corpus|graphs <folder> | orbit <pack.grp> <resource> <radius> <height> <keys>\n");
  return 2;
}
