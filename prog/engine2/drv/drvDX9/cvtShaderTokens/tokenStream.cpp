// Token input with look-back and the converters' output arrays.
#include "tokenStream.h"

#include <debug/mvu_fatal.h>
#include <memory/mvu_mem.h>

#include <string.h>

int32_t TokenInput::next(const char *file, int line)
{
  if (pos >= count)
    outOfBuf(file, line);
  return tokens[pos++];
}

void TokenInput::error(const char *file, int line)
{
  set_fatal_location(file, line);
  fatal_error("exception: ExcError()");
}

void TokenInput::outOfBuf(const char *file, int line)
{
  set_fatal_location(file, line);
  fatal_error("exception: ExcOutOfBuf()");
}

void TokenOutput::put(uint32_t word)
{
  if (used == capacity)
  {
    size_t bytes = size_t(used + step) / step * step * sizeof(uint32_t);
    void *block = main_allocator->realloc(words, bytes);
    if (!block)
    {
      // realloc may fail where a fresh block does not; alloc is fatal on failure
      block = main_allocator->alloc(bytes);
      if (used)
        memcpy(block, words, size_t(used) * sizeof(uint32_t));
      main_allocator->free(words);
    }
    words = static_cast<uint32_t *>(block);
    capacity = int(main_allocator->getSize(words) / sizeof(uint32_t));
  }
  words[used++] = word;
}
