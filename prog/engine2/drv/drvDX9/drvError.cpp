// The error model shared by every driver operation: one 1024-character text and the position that set it.
#include "drv_local.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

namespace
{
char error_text[1024] = "";
const char *error_file = "";
int error_line = 0;

// Adds to the current text and cuts off what does not fit: with 1000 characters used, 23 more fit
// before the terminator.
void append(const char *format, ...)
{
  size_t used = strlen(error_text);
  if (used + 1 >= sizeof(error_text))
    return;
  va_list ap;
  va_start(ap, format);
  vsnprintf(error_text + used, sizeof(error_text) - used, format, ap);
  va_end(ap);
}
} // namespace

void Driver3d::set_error_pos(const char *file, int line)
{
  // Only the pointer is kept, so the name must stay valid, as a string literal does.
  error_file = file ? file : "";
  error_line = line;
}

void Driver3d::set_error(const char *format, ...)
{
  va_list ap;
  va_start(ap, format);
  vsnprintf(error_text, sizeof(error_text), format, ap);
  va_end(ap);
}

void Driver3d::set_error_hr(int32_t hr, const char *format, ...)
{
  va_list ap;
  va_start(ap, format);
  vsnprintf(error_text, sizeof(error_text), format, ap);
  va_end(ap);
  // The cast prints a negative HRESULT as eight hex digits, so D3DERR_DEVICELOST shows as
  // 88760868.
  append("\n(Code %08X)", unsigned(hr));
}

const char *Driver3d::get_last_error()
{
  append(" in %s,%d", error_file, error_line);
  return error_text;
}
