// Paths come from data files: the path helpers must stay inside their buffers for any text.
#include <osApiWrappers/mvu_path.h>
#include <osApiWrappers/mvu_strCase.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  char path[262];
  size_t n = size < 259 ? size : 259;
  memcpy(path, data, n);
  path[n] = 0;
  char copy[262];
  strcpy(copy, path);

  normalize_path(path);
  if (strlen(path) > strlen(copy))
    abort(); // normalising never lengthens a path
  append_slash(path);
  char folder[260];
  get_folder(folder, copy);
  get_file_name(copy);
  get_extension(copy);
  path_equal(copy, path);
  compare_strings_nocase(copy, path);
  lower_string_inplace(copy);
  return 0;
}
