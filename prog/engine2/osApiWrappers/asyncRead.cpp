/*
 * Reads files asynchronously through 32 fixed request slots. A caller opens a handle, takes a
 * slot, starts a read into it with async_read and calls async_poll until that reports completion.
 * The completion routine runs inside the poll's alertable wait, on the thread that issued the
 * read. Slots and the wait event are plain globals without locking.
 */
#include "basePath_local.h"
#include <osApiWrappers/mvu_asyncRead.h>
#include <osApiWrappers/mvu_path.h>
#include <string.h>
#include <win32/w32_file.h>
#include <win32/w32_sync.h>

namespace
{
struct ReadRequest
{
  OVERLAPPED overlapped; // first, so a completion finds its request
  int error;
  int bytesRead;
  bool done;
};

const int request_count = 32;
ReadRequest requests[request_count];
// One bit per slot, set while it is taken; 32 slots fill the mask exactly, so request_count cannot
// grow without a wider type.
uint32_t requests_in_use = 0;
HANDLE wait_event = nullptr;

bool allocated(int slot) { return slot >= 0 && slot < request_count && (requests_in_use & (1u << slot)); }

void on_read_complete(DWORD error, DWORD bytes, OVERLAPPED *overlapped)
{
  ReadRequest *request = reinterpret_cast<ReadRequest *>(overlapped);
  request->error = (int)error;
  request->bytesRead = (int)bytes;
  request->done = true;
}
} // namespace

void *async_file_open(const char *name, bool unbuffered)
{
  if (names_special_file(name))
    return nullptr;
  DWORD flags = FILE_FLAG_OVERLAPPED | FILE_FLAG_SEQUENTIAL_SCAN | (unbuffered ? FILE_FLAG_NO_BUFFERING : 0);
  HANDLE handle = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, flags, nullptr);
  return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

void async_file_close(void *handle)
{
  if (handle != INVALID_HANDLE_VALUE)
    CloseHandle(handle);
  if (wait_event)
  {
    CloseHandle(wait_event);
    wait_event = nullptr;
  }
}

int64_t async_file_size(void *handle)
{
  DWORD high = 0;
  SetLastError(ERROR_SUCCESS);
  DWORD low = GetFileSize(handle, &high);
  // 0xFFFFFFFF is also a valid low half, as for a file of 4294967295 bytes, so it means failure
  // only together with a last error; hence the clearing before the call.
  if (low == 0xFFFFFFFFu && GetLastError() != ERROR_SUCCESS)
    return -1;
  return int64_t(uint64_t(high) << 32 | low);
}

int get_sector_size(const char *path)
{
  char folder[260];
  get_folder(folder, path);
  DWORD sectors_per_cluster, bytes_per_sector, free_clusters, total_clusters;
  // A bare file name leaves folder empty, and null then asks about the current volume.
  if (!GetDiskFreeSpaceA(folder[0] ? folder : nullptr, &sectors_per_cluster, &bytes_per_sector, &free_clusters, &total_clusters))
    return 0;
  return (int)bytes_per_sector;
}

int async_request_alloc()
{
  for (int slot = 0; slot < request_count; slot++)
    if (!(requests_in_use & (1u << slot)))
    {
      requests_in_use |= 1u << slot;
      return slot;
    }
  return -1;
}

void async_request_free(int slot)
{
  if (slot >= 0 && slot < request_count)
    requests_in_use &= ~(1u << slot);
}

bool async_read(void *handle, int slot, int file_offset, void *buffer, int bytes)
{
  if (!allocated(slot) || bytes < 0)
    return false;
  ReadRequest &request = requests[slot];
  // Also clears done, so a reused slot does not report its previous read as this one.
  memset(&request, 0, sizeof(request));
  request.overlapped.Offset = DWORD(file_offset);
  if (ReadFileEx(handle, buffer, DWORD(bytes), &request.overlapped, on_read_complete))
    return true;
  return GetLastError() == ERROR_SUCCESS;
}

bool async_poll(int slot, int *bytes_read)
{
  if (slot < 0 || slot >= request_count)
    return false;
  ReadRequest &request = requests[slot];
  if (!request.done)
  {
    if (!wait_event)
      wait_event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // The zero timeout never blocks; the call is made for its alertable flag, which lets queued
    // completion routines run and set done.
    WaitForSingleObjectEx(wait_event, 0, TRUE);
  }
  if (!request.done)
    return false;
  if (bytes_read)
    *bytes_read = request.bytesRead;
  return true;
}
