// Reading counted records of a grass block: counts come from the file, so they are checked against a
// ceiling and the records arrive in pieces, a false count running into the stream's end first.
#pragma once
#include <debug/mvu_fatal.h>
#include <ioSys/mvu_genIo.h>

#include <algorithm>
#include <stdint.h>
#include <vector>

[[noreturn]] inline void grass_load_error(const char *what)
{
  fatal_error("exception: IGenLoad::LoadException(\"%s\", cb.tell())", what);
}

// Fatal for a negative count or one whose bytes would pass 2^31.
template <class T>
void grass_read_records(IGenLoad &stream, int64_t count, std::vector<T> &out, const char *what)
{
  if (count < 0 || count > INT32_MAX / int64_t(sizeof(T)))
    grass_load_error(what);
  out.clear();
  const int64_t piece = 65536 / sizeof(T);
  while (int64_t(out.size()) < count)
  {
    const size_t at = out.size();
    out.resize(at + size_t(std::min<int64_t>(piece, count - int64_t(at))));
    stream.read(out.data() + at, int((out.size() - at) * sizeof(T)));
  }
}
