// Any file parses and answers lookups without crashing.
#include <infoFile/mvu_infoFile.h>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const char *name = "fuzz_input.crv";
  FILE *file = fopen(name, "wb");
  if (!file)
    return 0;
  fwrite(data, 1, size, file);
  // The file must be closed before InfoFile opens the same name, so that bytes still held in the C
  // library's buffer reach the parser.
  fclose(file);
  InfoFile info(name);
  const char *paths[] = {"curve.points", "curve.point0.x", "a", "a.b", "", "x"};
  for (const char *path : paths)
  {
    info.getInt(path, 0);
    info.getFloat(path, 0);
  }
  return 0;
}
