// resFileWriter corpus <folder>: writes the fuzz_resFile starting corpus.
#include "resFileWriter.h"
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
  if (argc != 3 || strcmp(argv[1], "corpus") != 0)
  {
    fprintf(stderr, "usage: resFileWriter corpus <folder>\n");
    return 2;
  }
  return write_res_file_corpus(argv[2]) > 0 ? 0 : 1;
}
