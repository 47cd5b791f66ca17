// AsyncFileLoadStream: reads a file with overlapped requests into a sector-aligned buffer
// (bypassing the system cache when the sector size is known), serving small sequential reads
// from that buffer and telling its stall callback where it is and when it waits.
#pragma once
#include <ioSys/mvu_genIo.h>

class LoadStallCallback;

class AsyncFileLoadStream : public LoadStreamBase
{
public:
  // A file that cannot be opened or is empty leaves the stream without a handle (test isOpen).
  AsyncFileLoadStream(const char *name, LoadStallCallback *cb);
  // With the volume's sector size given; 0 (unknown) reads through the system cache.
  AsyncFileLoadStream(const char *name, LoadStallCallback *cb, int sector_size);
  ~AsyncFileLoadStream() override;

  void read(void *ptr, int n) override;
  int readUpTo(void *ptr, int n) override;
  int tell() override { return pos; }
  void seekAbsolute(int p) override;
  void seekRelative(int d) override;

  bool isOpen() const { return handle != nullptr; }
  // Null: the current process-wide callback.
  void setStallCallback(LoadStallCallback *stall_cb);
  int fileSize() const { return size; }
  int bufferSize() const { return bufSize; }

  // Buffer size for a volume's sector size: 128 sectors up to 128 KB, else 128 KB, else one sector.
  static int bufferSizeForSector(int sector_size);

private:
  LoadStallCallback *cb;
  int size = -1;
  int pos = 0;
  void *handle = nullptr;
  int sectorSize = 1;
  int bufSize = 65536;
  int bufLen = 0, bufOfs = 0;
  char *buf = nullptr;
  void *bufBlock = nullptr;

  int waitRead(int file_offset, void *dst, int bytes);
  void copyOut(char *&dst, const char *src, int bytes);
  bool serveFromWindow(char *&dst, int &n);
  void readUnbuffered(char *dst, int n);
  void readBuffered(char *dst, int n);
};
