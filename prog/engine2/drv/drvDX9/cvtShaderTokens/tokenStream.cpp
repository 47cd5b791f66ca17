// Token input with look-back.
#include "tokenStream.h"

#include <debug/mvu_fatal.h>

int32_t TokenInput::next(const char *file, int line)
{
  // The check comes before the read, so a failed read leaves pos at count and no token outside the
  // array is touched.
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
