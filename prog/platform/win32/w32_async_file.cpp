// File handles and overlapped reads. One worker thread performs the reads in the order issued and
// queues each completion routine to the thread that issued the read.
#include "w32_objects.h"
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <pthread.h>
#include <unistd.h>
#include <win32/w32_file.h>

namespace
{
struct File : w32::Object
{
  // Owned by this object: the destructor closes it, so it stays open as long as a queued
  // ReadRequest holds its reference.
  int fd;
  explicit File(int d) : fd(d) {}
  ~File() override { close(fd); }
};

struct ReadRequest : w32::SystemHeap
{
  ReadRequest *next;
  File *file; // holds a reference until the read is done
  void *buffer;
  DWORD bytes;
  OVERLAPPED *overlapped;
  LPOVERLAPPED_COMPLETION_ROUTINE routine;
  w32::ApcQueue *issuer; // holds a reference until the completion is queued
};

DWORD error_of(int code)
{
  switch (code)
  {
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EACCES: return ERROR_ACCESS_DENIED;
    default: return ERROR_READ_FAULT;
  }
}

void perform(ReadRequest *request)
{
  OVERLAPPED *overlapped = request->overlapped;
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // OffsetHigh 1 with Offset 0x10 gives 0x100000010.
  off_t offset = off_t(overlapped->Offset) | (off_t(overlapped->OffsetHigh) << 32);
  DWORD done = 0, error = ERROR_SUCCESS;
  // pread may return less than was asked, so the loop goes on until the request is full, the file
  // ends or an error comes. With 100 bytes asked and 60 left in the file, one pass gets 60, the
  // next gets 0, and the read succeeds with 60.
  while (done < request->bytes)
  {
    ssize_t got = pread(request->file->fd, static_cast<char *>(request->buffer) + done, request->bytes - done, offset + done);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
    {
      error = error_of(errno);
      break;
    }
    if (got == 0)
      break;
    done += DWORD(got);
  }
  // Only a read that wanted bytes and got none reports the end of the file. A short read is a
  // success, and so is a request for zero bytes.
  if (error == ERROR_SUCCESS && done == 0 && request->bytes > 0)
    error = ERROR_HANDLE_EOF;
  w32::Completion *completion = new w32::Completion;
  completion->routine = request->routine;
  completion->error = error;
  completion->bytes = done;
  completion->overlapped = overlapped;
  // The status and the queued routine appear together: whoever sees the read finished finds its
  // completion waiting.
  {
    std::lock_guard<std::mutex> guard(w32::wait_lock());
    overlapped->Internal = error;
    overlapped->InternalHigh = done;
    request->issuer->push(completion);
  }
  // Waiters for different reads share this one condition variable, so all are woken and each
  // checks its own status.
  w32::wait_cv().notify_all();
  // The references go last, because push still needs the queue and pread the file. The OVERLAPPED
  // is left alone once the lock is dropped: its owner may already see the read as finished and use
  // it again.
  w32::release(request->issuer);
  w32::release(request->file);
  delete request;
}

// One thread performs the reads in the order issued. It lives for the whole process.
struct Worker : w32::SystemHeap
{
  std::mutex lock;
  std::condition_variable wake;
  ReadRequest *first = nullptr, *last = nullptr;

  Worker()
  {
    // The thread may run before the constructor returns. That works because the members above are
    // initialized before this body starts.
    pthread_t thread;
    pthread_create(&thread, nullptr, run, this);
    pthread_detach(thread);
  }
  void add(ReadRequest *request)
  {
    request->next = nullptr;
    {
      // With an empty queue last is null and the request becomes first; otherwise it is linked
      // behind last.
      std::lock_guard<std::mutex> guard(lock);
      (last ? last->next : first) = request;
      last = request;
    }
    wake.notify_one();
  }
  static void *run(void *self)
  {
    Worker *worker = static_cast<Worker *>(self);
    for (;;)
    {
      std::unique_lock<std::mutex> guard(worker->lock);
      // The condition is checked before sleeping, so a request added earlier is not missed, and a
      // spurious wake goes back to sleep.
      worker->wake.wait(guard, [worker]() { return worker->first != nullptr; });
      ReadRequest *request = worker->first;
      worker->first = request->next;
      // last must be cleared along with first, or the next add would link its request onto one
      // that perform has deleted.
      if (!worker->first)
        worker->last = nullptr;
      // The read runs without the queue lock, so other threads can add requests while the disk is
      // slow.
      guard.unlock();
      perform(request);
    }
  }
};

Worker &worker()
{
  // Created at the first read and never deleted, since the detached thread uses it until the
  // process ends.
  static Worker *instance = new Worker;
  return *instance;
}
} // namespace

HANDLE CreateFileA(const char *name, DWORD access, DWORD, SECURITY_ATTRIBUTES *, DWORD disposition, DWORD, HANDLE)
{
  // Only opening an existing file for reading is supported. The unnamed parameters are ignored.
  if (!name || access != GENERIC_READ || disposition != OPEN_EXISTING)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string path = w32_resolve_path(name);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info;
  // open succeeds on a folder with O_RDONLY, so folders are turned away here. errno is set after
  // close, which may change it.
  if (fd >= 0 && (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)))
  {
    close(fd);
    fd = -1;
    errno = EACCES;
  }
  if (fd < 0)
  {
    SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  return w32::make_handle(new File(fd));
}

DWORD GetFileSize(HANDLE handle, DWORD *size_high)
{
  w32::Ref<File> file(handle);
  struct stat info;
  if (!file || fstat(file->fd, &info) != 0)
  {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0xFFFFFFFFu;
  }
  // The size is returned in two halves: 5 GiB is 0x140000000, so the high half is 1 and the result
  // 0x40000000.
  if (size_high)
    *size_high = DWORD(uint64_t(info.st_size) >> 32);
  return DWORD(info.st_size);
}

BOOL ReadFileEx(HANDLE handle, void *buffer, DWORD bytes, OVERLAPPED *overlapped, LPOVERLAPPED_COMPLETION_ROUTINE routine)
{
  // The reference taken here passes to the request and is released by perform; on the failure path
  // it is released at once.
  w32::Object *object = w32::acquire(handle);
  File *file = dynamic_cast<File *>(object);
  if (!file || !overlapped || !routine)
  {
    if (object)
      w32::release(object);
    SetLastError(file ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    // The pending mark must be set before the request is queued. Set later, it could overwrite the
    // worker's result, and a waiter would sleep forever.
    std::lock_guard<std::mutex> guard(w32::wait_lock());
    overlapped->Internal = STATUS_PENDING;
    overlapped->InternalHigh = 0;
  }
  // Only pointers are stored, so the buffer and the OVERLAPPED must stay valid until the read is
  // done.
  ReadRequest *request = new ReadRequest{{}, nullptr, file, buffer, bytes, overlapped, routine, w32::current_apc_queue()};
  worker().add(request);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL GetOverlappedResult(HANDLE, OVERLAPPED *overlapped, DWORD *bytes, BOOL wait)
{
  // The answer comes from the OVERLAPPED alone; the handle is not used. Waiting here does not run
  // the completion routine.
  std::unique_lock<std::mutex> lock(w32::wait_lock());
  if (wait)
    w32::wait_cv().wait(lock, [overlapped]() { return overlapped->Internal != STATUS_PENDING; });
  if (overlapped->Internal == STATUS_PENDING)
  {
    SetLastError(996u); // ERROR_IO_INCOMPLETE
    return FALSE;
  }
  if (bytes)
    *bytes = DWORD(overlapped->InternalHigh);
  // The read's own error becomes the last error, so a read at the end of the file gives FALSE with
  // ERROR_HANDLE_EOF.
  SetLastError(DWORD(overlapped->Internal));
  return overlapped->Internal == ERROR_SUCCESS;
}

BOOL GetDiskFreeSpaceA(const char *root, DWORD *sectors_per_cluster, DWORD *bytes_per_sector, DWORD *free_clusters,
  DWORD *total_clusters)
{
  std::string path = root && *root ? w32_resolve_path(root) : std::string(".");
  struct statvfs info;
  if (statvfs(path.c_str(), &info) != 0)
  {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // A cluster is presented as one sector of f_frsize bytes, so the usual product of the three
  // values still gives the free space. Block counts that do not fit in 32 bits are capped below,
  // not wrapped.
  if (sectors_per_cluster)
    *sectors_per_cluster = 1;
  if (bytes_per_sector)
    *bytes_per_sector = DWORD(info.f_frsize);
  if (free_clusters)
    *free_clusters = DWORD(info.f_bavail > 0xFFFFFFFFu ? 0xFFFFFFFFu : info.f_bavail);
  if (total_clusters)
    *total_clusters = DWORD(info.f_blocks > 0xFFFFFFFFu ? 0xFFFFFFFFu : info.f_blocks);
  return TRUE;
}
