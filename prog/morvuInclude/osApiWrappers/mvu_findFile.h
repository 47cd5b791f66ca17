// Finding files by mask in every search folder in turn. Folders whose name starts with '.' are
// never returned; other folders only with FIND_FOLDERS. Main thread only.
#pragma once

enum
{
  FIND_FOLDERS = 0x10,
};

enum
{
  FILE_ATTR_READONLY = 0x01,
  FILE_ATTR_HIDDEN = 0x02,
  FILE_ATTR_SYSTEM = 0x04,
  FILE_ATTR_FOLDER = 0x10,
};

struct FindFileSearch;

// Owned by the caller.
struct FindData
{
  int baseIndex; // -1 when nothing was found
  unsigned char flags;
  FindFileSearch *search;
  char mask[232];
  char name[260];
  int size;
  int attr;
};

bool find_first_file(const char *mask, int flags, FindData *find);
bool find_next_file(FindData *find);
void find_close(FindData *find);
