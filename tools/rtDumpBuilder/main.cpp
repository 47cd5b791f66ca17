// rtDumpBuilder section [-twosided] <soup.obj> <out>: writes the ray-tracer section payload of an
// OBJ triangle soup ("usemtl" names the physical materials).
// rtDumpBuilder corpus <folder>: writes the fuzz_rtDump starting corpus.
#include "rtDumpBuilder.h"

#include <toolInput.h>

#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char **argv)
{
  show_fatal_errors_on_stderr("rtDumpBuilder");
  if (argc == 3 && strcmp(argv[1], "corpus") == 0)
    return write_rt_corpus(argv[2]) > 0 ? 0 : 1;
  const bool twoSided = argc == 5 && strcmp(argv[2], "-twosided") == 0;
  if ((argc != 4 && !twoSided) || strcmp(argv[1], "section") != 0)
  {
    fprintf(stderr, "usage: rtDumpBuilder section [-twosided] <soup.obj> <out>\n       rtDumpBuilder corpus <folder>\n");
    return 2;
  }
  RtSoup soup;
  const char *in = argv[argc - 2], *out = argv[argc - 1];
  try
  {
    if (!load_obj_soup(in, soup, twoSided ? rtdump::FACE_FRONT_SOLID | rtdump::FACE_BACK_SOLID : rtdump::FACE_FRONT_SOLID))
    {
      fprintf(stderr, "rtDumpBuilder: cannot read %s\n", in);
      return 1;
    }
    const std::vector<uint8_t> bytes = rt_section_payload(soup);
    FILE *f = fopen(out, "wb");
    const bool ok = f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (!f || fclose(f) != 0 || !ok)
    {
      fprintf(stderr, "rtDumpBuilder: cannot write %s\n", out);
      return 1;
    }
  }
  catch (const std::exception &e)
  {
    fprintf(stderr, "%s: %s\n", in, e.what());
    return 1;
  }
  return 0;
}
