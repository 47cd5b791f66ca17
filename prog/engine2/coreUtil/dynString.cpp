/*
 * Edits, formats and searches text kept in a dynamic-array record whose count includes the
 * terminating zero: "abc" has count 4, and a string never written has count 0. Plain edits go
 * through insertChars, which first makes sure the terminator exists and then inserts in front of
 * it; the append forms pass it a position beyond any end. vprintf instead overwrites the storage
 * directly, so insertVPrintf formats into a temporary first and the existing text survives.
 */
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <util/mvu_formatExt.h>
#include <util/mvu_string.h>

namespace
{
const int string_step = 8;
const int end_position = INT_MAX;
} // namespace

DynString::DynString(IAllocator *allocator) { dyn_array_init(this, allocator); }

DynString::DynString(const char *text, IAllocator *allocator)
{
  dyn_array_init(this, allocator);
  append(text);
}

DynString::DynString(const DynString &other)
{
  dyn_array_init(this, other.allocator);
  if (other.count > 0)
    appendChars(other.str(), other.length());
}

DynString &DynString::operator=(const DynString &other)
{
  // Without this test a self-assignment would drop its own text at the next step. The storage and
  // the allocator stay those of the target.
  if (this != &other)
  {
    count = 0;
    if (other.count > 0)
      appendChars(other.str(), other.length());
  }
  return *this;
}

DynString::~DynString() { dyn_array_free(this); }

bool DynString::ensureTerminator()
{
  if (count > 0)
    return true;
  // Count can be 0 while storage is held, after an empty string was assigned; then no allocation
  // is needed.
  if (capacity < 1)
  {
    void *block = allocator->realloc(data, 1);
    // The record changes only after success, so a refusal leaves it as it was.
    if (!block)
      return false;
    data = block;
    capacity = int(allocator->getSize(block));
  }
  count = 1;
  chars()[0] = 0;
  return true;
}

int DynString::insertChars(int position, const char *text, int n)
{
  if (!ensureTerminator())
    return -1;
  if (position < 0)
    position = 0;
  // The last valid position is the terminator's own index: for "hello", count 6, position 99
  // becomes 5 and the zero moves up behind the new text.
  if (position >= count)
    position = count - 1;
  int at = dyn_array_insert(this, position, n, 1, text, string_step);
  // A null text leaves the gap unwritten, so it is filled with spaces; n must be positive because
  // memset takes an unsigned size.
  if (at >= 0 && !text && n > 0)
    memset(chars() + at, ' ', n);
  return at;
}

int DynString::appendChars(const char *text, int n) { return insertChars(end_position, text, n); }

int DynString::append(const char *text)
{
  if (!text)
    return length();
  return appendChars(text, int(strlen(text)));
}

int DynString::printf(int reserve, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  int n = vprintf(reserve, format, args);
  va_end(args);
  return n;
}

// Replaces the contents and returns the length without the terminator, or -1. Arguments must not
// point into this string, whose storage is written over.
int DynString::vprintf(int reserve, const char *format, va_list args)
{
  if (reserve < 1)
    reserve = 1;
  if (reserve > capacity)
  {
    void *block = allocator->realloc(data, reserve);
    if (!block)
      return -1;
    data = block;
    capacity = int(allocator->getSize(block));
  }
  count = reserve;
  char expanded[512];
  format = expand_format_extensions(expanded, sizeof(expanded), format);

  va_list again;
  // The first vsnprintf uses up args, so a second pass needs its own copy.
  va_copy(again, args);
  int r = vsnprintf(chars(), capacity, format, args);
  if (r >= 0 && r < capacity)
  {
    va_end(again);
    count = r + 1;
    if (count < capacity)
    {
      allocator->shrink(data, count);
      capacity = int(allocator->getSize(data));
    }
    return r;
  }
  if (r >= 0)
  {
    // The result leaves out the terminator: 301 characters need 302 bytes.
    int needed = r + 1;
    if (needed > capacity)
    {
      void *block = allocator->realloc(data, needed);
      if (!block)
      {
        va_end(again);
        // The old block is still held after a failed realloc, so it can carry an empty string.
        count = 1;
        chars()[0] = 0;
        return -1;
      }
      data = block;
      capacity = int(allocator->getSize(block));
    }
    count = needed;
    r = vsnprintf(chars(), capacity, format, again);
  }
  va_end(again);
  if (r < 0)
  {
    count = 1;
    chars()[0] = 0;
  }
  return r;
}

int DynString::insertVPrintf(int position, int reserve, const char *format, va_list args)
{
  // Since this string stays untouched until formatting is done, the arguments may point into it.
  DynString formatted(string_allocator);
  int n = formatted.vprintf(reserve, format, args);
  if (n > 0)
    insertChars(position, formatted.str(), n);
  return n;
}

int DynString::appendPrintf(int reserve, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  int n = insertVPrintf(end_position, reserve, format, args);
  va_end(args);
  return n;
}

DynString DynString::operator+(const DynString &other) const
{
  DynString sum(allocator);
  if (count > 0)
  {
    sum.data = allocator->alloc(count);
    sum.capacity = int(allocator->getSize(sum.data));
    memcpy(sum.data, data, count);
    sum.count = count;
  }
  // A count of 1 is just a terminator, with nothing to add.
  if (other.count > 1)
    sum.appendChars(other.str(), other.count - 1);
  return sum;
}

void DynString::replaceBackslashes()
{
  for (int i = length() - 1; i >= 0; i--)
    if (chars()[i] == '\\')
      chars()[i] = '/';
}

DynString &DynString::toLower()
{
  for (int i = length() - 1; i >= 0; i--)
    if (chars()[i] >= 'A' && chars()[i] <= 'Z')
      chars()[i] += 'a' - 'A';
  return *this;
}

bool DynString::startsWith(const char *text) const { return strncmp(str(), text, strlen(text)) == 0; }

bool DynString::endsWith(const char *text) const
{
  int n = int(strlen(text));
  // The length test comes first, or a longer suffix would make the pointer start before the text.
  return length() >= n && memcmp(str() + length() - n, text, n) == 0;
}

// With start given, the search runs in that text, and the result points into it.
const char *DynString::find(const char *text, const char *start) const { return strstr(start ? start : str(), text); }
