// ZlibLoadStream: inflates zlib-wrapped data read from another load stream. Positions are not
// available inside it (tell is -1, seeks do nothing), so a block entered in it must be read to its end.
// When the compressed data ends, the source is moved back to stand right behind it.
#pragma once
#include <ioSys/mvu_genIo.h>

class LoadStallCallback;

class ZlibLoadStream : public LoadStreamBase
{
public:
  ZlibLoadStream(IGenLoad &source, LoadStallCallback *cb = nullptr);
  ~ZlibLoadStream() override;

  // Fills the buffer; a compressed stream that ends first is a read error (readUpTo takes what is left).
  void read(void *ptr, int n) override;
  // Inflates up to n bytes; 0 once the compressed data has ended.
  int readUpTo(void *ptr, int n) override;
  int tell() override { return -1; }
  void seekAbsolute(int) override {}
  void seekRelative(int) override {}

  bool isEnded() const { return ended; }

private:
  struct State;
  IGenLoad &src;
  LoadStallCallback *stallCb;
  State *z;
  bool started = false, ended = false;
  int inflateInto(void *ptr, int n);
  bool refill();
  void probeEnd();
  void finish();
};
