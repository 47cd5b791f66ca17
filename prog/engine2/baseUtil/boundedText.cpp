/*
 * Appends formatted text or raw bytes at a cursor in a fixed buffer, keeping it terminated; once a
 * piece is cut, space becomes 0 and later calls add nothing.
 */
#include <util/mvu_boundedText.h>
#include <stdio.h>
#include <string.h>

int bounded_vprintf(TextCursor &cursor, const char *format, va_list args)
{
  if (cursor.space <= 0)
    return 0;
  int n = vsnprintf(cursor.p, size_t(cursor.space), format, args);
  if (n < 0)
    return 0;
  // vsnprintf returns the length it wanted: with space 8 and 10 characters, 7 are kept and
  // counted.
  if (n >= cursor.space)
  {
    n = cursor.space - 1;
    cursor.p[n] = '\0';
    cursor.p += n;
    cursor.space = 0;
    return n;
  }
  cursor.p += n;
  cursor.space -= n;
  return n;
}

int bounded_printf(TextCursor &cursor, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  int n = bounded_vprintf(cursor, format, args);
  va_end(args);
  return n;
}

void bounded_append(TextCursor &cursor, const char *bytes, int length)
{
  if (cursor.space <= 0 || length < 0)
    return;
  // The terminator needs a byte too, so 8 bytes do not fit a space of 8.
  if (cursor.space < length + 1)
  {
    int fits = cursor.space - 1;
    memcpy(cursor.p, bytes, size_t(fits));
    cursor.p[fits] = '\0';
    cursor.p += fits;
    cursor.space = 0;
    return;
  }
  memcpy(cursor.p, bytes, size_t(length));
  cursor.p[length] = '\0';
  cursor.p += length;
  cursor.space -= length;
}
