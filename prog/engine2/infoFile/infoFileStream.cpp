#include "infoFileStream.h"

#include <osApiWrappers/mvu_basePath.h>
#include <win32/w32_file.h>

namespace
{
// Under the search folders as the game's other data files are, else the name as given.
FILE *open_info_file(const char *name)
{
  const char *found = name ? find_file_in_base_paths(name) : nullptr;
  return w32_fopen(found ? found : name, "r");
}
} // namespace

InfoFileStream::InfoFileStream(const char *fileName) : file(open_info_file(fileName)) {}

InfoFileStream::~InfoFileStream()
{
  if (file)
    fclose(file);
}

int InfoFileStream::get()
{
  if (pushed != EOF)
  {
    int ch = pushed;
    pushed = EOF;
    return ch;
  }
  return file ? fgetc(file) : EOF;
}
