// physCarWriter demo <pack.grp> <body.blk>: writes the demo car's pack, its body the paintable form
// of the model description, and the traffic's car in white paint beside it.
// physCarWriter crate <pack.grp> <crate.blk>: writes the demo crate's pack, drawn with that model.
// physCarWriter corpus <folder>: writes the starting corpus of fuzz_physCar.
#include "physCarWriter.h"
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
  if (argc == 4 && strcmp(argv[1], "demo") == 0)
  {
    std::string error;
    if (write_demo_car_pack(argv[2], argv[3], error))
      return 0;
    fprintf(stderr, "physCarWriter: %s\n", error.c_str());
    return 1;
  }
  if (argc == 4 && strcmp(argv[1], "crate") == 0)
  {
    std::string error;
    if (write_demo_crate_pack(argv[2], argv[3], error))
      return 0;
    fprintf(stderr, "physCarWriter: %s\n", error.c_str());
    return 1;
  }
  if (argc == 3 && strcmp(argv[1], "corpus") == 0)
    return write_physcar_corpus(argv[2]) > 0 ? 0 : 1;
  fprintf(stderr, "usage: physCarWriter demo <pack.grp> <body.blk> | crate <pack.grp> <crate.blk> | corpus <folder>\n");
  return 2;
}
