// physCarWriter demo <pack.grp>: writes the demo car's pack.
// physCarWriter corpus <folder>: writes the starting corpus of fuzz_physCar.
#include "physCarWriter.h"
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
  if (argc == 3 && strcmp(argv[1], "demo") == 0)
  {
    GrpWriter pack;
    add_car_to_pack(pack, "demo_car", demo_car_desc(), demo_car_body());
    return pack.save(argv[2]) ? 0 : 1;
  }
  if (argc == 3 && strcmp(argv[1], "corpus") == 0)
    return write_physcar_corpus(argv[2]) > 0 ? 0 : 1;
  fprintf(stderr, "usage: physCarWriter demo <pack.grp> | corpus <folder>\n");
  return 2;
}
