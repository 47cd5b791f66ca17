/*
 * Keeps the ordered list of base folders and finds a name by trying to open it under each in turn,
 * so a folder added earlier wins. The list fills from the front and the first null ends it.
 */
#include "basePath_local.h"
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <stdio.h>
#include <win32/w32_file.h>

const char *base_paths[MAX_BASE_PATHS] = {};

bool join_base_path(char *out, int size, const char *folder, const char *name)
{
  int n = snprintf(out, size, "%s%s", folder, name);
  return n >= 0 && n < size;
}

const char *skip_leading_name_parts(const char *name)
{
  if (*name == '/' || *name == '\\')
    name++;
  if (name[0] == '.' && (name[1] == '/' || name[1] == '\\'))
    name += 2;
  return name;
}

void clear_base_paths()
{
  for (const char *&slot : base_paths)
    slot = nullptr;
}

bool add_base_path(const char *folder)
{
  for (const char *&slot : base_paths)
  {
    if (!slot)
    {
      // The pointer is kept, not the text, so the caller's string must outlive its place in the
      // list.
      slot = folder;
      return true;
    }
    if (compare_strings_nocase(slot, folder) == 0)
      return false;
  }
  return false;
}

const char *find_file_in_base_paths(const char *name)
{
  // Static, so a result holds only until the next call.
  static char found[260];
  for (int i = 0; i < MAX_BASE_PATHS && base_paths[i]; i++)
  {
    if (!join_base_path(found, sizeof(found), base_paths[i], name))
      continue;
    if (FILE *f = w32_fopen(found, "rb"))
    {
      fclose(f);
      return found;
    }
  }
  return nullptr;
}
