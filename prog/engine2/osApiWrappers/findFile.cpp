/*
 * Lists the entries matching a mask across the base folders. find_first_file starts in the first
 * folder with an acceptable entry, find_next_file drains that search and then moves to later
 * folders, and find_close ends it. FindData owns one heap-allocated search at a time, and a
 * baseIndex of -1 means it has none. A name present in two folders is reported twice.
 */
#include "basePath_local.h"
#include <limits.h>
#include <osApiWrappers/mvu_findFile.h>
#include <string.h>
#include <win32/w32_file.h>

struct FindFileSearch
{
  intptr_t handle;
  w32_finddata_t data;
  bool foldersWanted;
};

namespace
{
bool takes(const FindFileSearch &search)
{
  if (!(search.data.attrib & W32_A_SUBDIR))
    return true;
  // The dot test drops "." and "..", and with them any folder whose name starts with a dot.
  return search.foldersWanted && search.data.name[0] != '.';
}

void fill(FindData *find, const FindFileSearch &search)
{
  strncpy(find->name, search.data.name, sizeof(find->name) - 1);
  find->name[sizeof(find->name) - 1] = 0;
  find->size = search.data.size <= INT_MAX ? int(search.data.size) : -1; // never its low bits
  find->attr = (int)search.data.attrib;
}

void close_search(FindFileSearch *search)
{
  if (search->handle != -1)
    w32_findclose(search->handle);
  delete search;
}

// The next entry to take in the current search; false when it is exhausted.
bool next_taken(FindFileSearch &search)
{
  while (w32_findnext(search.handle, &search.data) == 0)
    if (takes(search))
      return true;
  return false;
}

// Starts the search in base folders from index first on; the first one with an entry to take wins.
bool search_from(FindData *find, int first)
{
  char full[1024];
  for (int i = first; i < MAX_BASE_PATHS && base_paths[i]; i++)
  {
    if (!join_base_path(full, sizeof(full), base_paths[i], find->mask))
      continue;
    FindFileSearch *search = new FindFileSearch;
    search->foldersWanted = (find->flags & FIND_FOLDERS) != 0;
    search->handle = w32_findfirst(full, &search->data);
    // w32_findfirst has already filled data with an entry, so that one is tested before next_taken
    // steps on.
    if (search->handle != -1 && (takes(*search) || next_taken(*search)))
    {
      // The old search is closed only once a new one has an entry. When nothing more is found,
      // find still owns it and find_close must free it.
      if (find->baseIndex >= 0)
        close_search(find->search);
      find->search = search;
      find->baseIndex = i;
      fill(find, *search);
      return true;
    }
    close_search(search);
  }
  return false;
}
} // namespace

bool find_first_file(const char *mask, int flags, FindData *find)
{
  // The old contents are overwritten unread, so a search still open in find must be closed before
  // this call.
  find->baseIndex = -1;
  find->search = nullptr;
  find->flags = (unsigned char)flags;
  strncpy(find->mask, mask, sizeof(find->mask) - 1);
  find->mask[sizeof(find->mask) - 1] = 0;
  return search_from(find, 0);
}

bool find_next_file(FindData *find)
{
  if (find->baseIndex < 0 || find->baseIndex >= MAX_BASE_PATHS)
    return false;
  if (next_taken(*find->search))
  {
    fill(find, *find->search);
    return true;
  }
  return search_from(find, find->baseIndex + 1);
}

void find_close(FindData *find)
{
  if (find->baseIndex >= 0 && find->baseIndex < MAX_BASE_PATHS)
    close_search(find->search);
  find->baseIndex = -1;
  find->search = nullptr;
}
