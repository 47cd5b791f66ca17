// Bounded text buffers: a cursor into a fixed buffer that formatted text and raw bytes are appended
// to. Text that does not fit is cut at the buffer's end and the buffer stays NUL-terminated.
#pragma once
#include <stdarg.h>

struct TextCursor
{
  char *p; // the terminator's place
  int space; // bytes left, the terminator's byte included; 0: further text is ignored
};

// Both return the characters written.
int bounded_vprintf(TextCursor &cursor, const char *format, va_list args);
int bounded_printf(TextCursor &cursor, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Copies raw bytes; when fewer than length + 1 bytes are left, copies what fits less one byte.
void bounded_append(TextCursor &cursor, const char *bytes, int length);
