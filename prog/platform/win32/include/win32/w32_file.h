// The Windows stand-in: files and folders. Names may use '\' and any letter case: when the exact
// name is missing, each path component is matched without regard to case. Overlapped reads run on
// a worker thread; their completion routines run on the issuing thread in its alertable waits.
// The C library's file and folder-search functions of Windows are offered with the prefix w32_.
#pragma once
#include <stdio.h>
#include <string>
#include "w32_types.h"

// The name as it exists on disk: '\' becomes '/', and each missing component is replaced by the
// entry of its folder that matches without regard to case. Components that match nothing (and all
// after them) are kept as given, so a file about to be created keeps its name.
std::string w32_resolve_path(const char *name);

// Opens regular files only, as Windows does by a file name: a folder, FIFO or device fails at once
// (EACCES) without waiting on it.
FILE *w32_fopen(const char *name, const char *mode);
// Files only; 0 on success.
int w32_remove(const char *name);
// Replaces an existing target in one step, as MoveFileEx with MOVEFILE_REPLACE_EXISTING; 0 on success.
int w32_rename(const char *from, const char *to);
// 0 when the name exists (mode 0) or is writable (mode 2), -1 otherwise.
int w32_access(const char *name, int mode);

#define W32_A_RDONLY 0x01u
#define W32_A_HIDDEN 0x02u
#define W32_A_SYSTEM 0x04u
#define W32_A_SUBDIR 0x10u

struct w32_finddata_t
{
  unsigned attrib;
  int64_t time_create, time_access, time_write;
  int64_t size;
  char name[260];
};
// Folder search with a mask of '*' and '?' wildcards in its last component, matched without regard
// to case. Returns a search handle, or -1 when nothing matches. "." and ".." are entries too.
intptr_t w32_findfirst(const char *mask, w32_finddata_t *data);
int w32_findnext(intptr_t search, w32_finddata_t *data); // 0, or -1 when nothing is left
int w32_findclose(intptr_t search);

#define GENERIC_READ 0x80000000u
#define FILE_SHARE_READ 0x00000001u
#define OPEN_EXISTING 3u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_FLAG_NO_BUFFERING 0x20000000u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define STATUS_PENDING 0x103u

struct OVERLAPPED
{
  ULONG_PTR Internal;     // status: STATUS_PENDING while the read runs, then 0 or the error code
  ULONG_PTR InternalHigh; // bytes transferred
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;
};
typedef void (*LPOVERLAPPED_COMPLETION_ROUTINE)(DWORD error, DWORD bytes, OVERLAPPED *overlapped);

// Opens existing files for reading only (the one use the engine has); INVALID_HANDLE_VALUE on failure.
HANDLE CreateFileA(const char *name, DWORD access, DWORD share, SECURITY_ATTRIBUTES *attributes, DWORD disposition,
  DWORD flags, HANDLE template_file);
DWORD GetFileSize(HANDLE file, DWORD *size_high);
// Starts the read; the routine runs on this thread in a later alertable wait. A read at or past
// the end completes with ERROR_HANDLE_EOF and 0 bytes.
BOOL ReadFileEx(HANDLE file, void *buffer, DWORD bytes, OVERLAPPED *overlapped, LPOVERLAPPED_COMPLETION_ROUTINE routine);
// With wait, blocks until the read finished (without running completion routines).
BOOL GetOverlappedResult(HANDLE file, OVERLAPPED *overlapped, DWORD *bytes, BOOL wait);
// The root may be any folder of the volume; null is the current folder.
BOOL GetDiskFreeSpaceA(const char *root, DWORD *sectors_per_cluster, DWORD *bytes_per_sector, DWORD *free_clusters,
  DWORD *total_clusters);
