// The input side of one token conversion, shared by the fsh and vpr parsers.
#pragma once
#include <stdint.h>

// Reads the program's tokens with one step of look-back. The failures carry the caller's source file, so a fatal
// report names the parser that found the fault.
class TokenInput
{
public:
  TokenInput(const int32_t *tokens, int count) : tokens(tokens), count(count) {}

  // The next token; past the end the program ends with "exception: ExcOutOfBuf()".
  int32_t next(const char *file = __builtin_FILE(), int line = __builtin_LINE());
  // Steps back over the token just read, so it is read again as the start of what follows.
  void back() { pos--; }

  [[noreturn]] static void error(const char *file = __builtin_FILE(), int line = __builtin_LINE());
  [[noreturn]] static void outOfBuf(const char *file = __builtin_FILE(), int line = __builtin_LINE());

private:
  const int32_t *tokens;
  int count;
  int pos = 0;
};
