// The writers' output: buffers of 64 KB filled in place, handed to the save stream as each fills (or
// kept, to be written later as a whole), so a field costs a copy rather than a stream call.
#pragma once
#include <ioSys/mvu_genIo.h>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

class BlkOut
{
public:
  static constexpr size_t SIZE = 65536;

  // With a null stream the bytes are kept until writeTo.
  explicit BlkOut(IGenSave *cwr) : cwr(cwr), buf(new char[SIZE]), at(buf.get()) {}
  BlkOut(const BlkOut &) = delete;
  BlkOut &operator=(const BlkOut &) = delete;

  // Room for n bytes (at most SIZE) at the returned position; end() tells how many were used.
  char *room(size_t n)
  {
    if (size_t(buf.get() + SIZE - at) < n)
      flush();
    return at;
  }
  void end(char *used_to) { at = used_to; }

  void put(const void *p, size_t n)
  {
    for (const char *s = static_cast<const char *>(p); n;)
    {
      size_t piece = n < SIZE ? n : SIZE;
      memcpy(room(piece), s, piece);
      at += piece, s += piece, n -= piece;
    }
  }
  void putByte(char c) { *room(1) = c, at++; }

  // Hands the buffered bytes to the stream (or keeps them).
  void flush()
  {
    if (at == buf.get())
      return;
    if (cwr)
      cwr->write(buf.get(), int(at - buf.get()));
    else
    {
      const size_t used = size_t(at - buf.get());
      held.push_back({std::move(buf), used});
      buf.reset(new char[SIZE]);
    }
    at = buf.get();
  }
  // The bytes written so far, kept or not yet handed on.
  size_t size() const
  {
    size_t n = size_t(at - buf.get());
    for (const Held &h : held)
      n += h.size;
    return n;
  }
  // Writes what was kept.
  void writeTo(IGenSave &to)
  {
    flush();
    for (const Held &h : held)
      to.write(h.bytes.get(), int(h.size));
    held.clear();
  }

private:
  struct Held
  {
    std::unique_ptr<char[]> bytes;
    size_t size;
  };
  IGenSave *cwr;
  std::unique_ptr<char[]> buf; // on the heap: writers also run on fibers' small stacks
  char *at;
  std::vector<Held> held;
};
