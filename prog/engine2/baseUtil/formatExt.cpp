/*
 * Rewrites the "%~" sequences of a format into plain printf conversions, so that the result can go
 * to the vsnprintf family. A format without such a sequence comes back as the same pointer;
 * otherwise the text is built in the caller's buffer or, when that is null, in one shared static
 * buffer that the next such call overwrites.
 */
#include <util/mvu_formatExt.h>
#include <string.h>

namespace
{
struct Extension
{
  const char *sequence;
  const char *placeholders;
};
const Extension EXTENSIONS[] = {
  {"%~p2", "(%f, %f)"},
  {"%~p3", "(%f, %f, %f)"},
  {"%~p4", "(%f, %f, %f, %f)"},
  {"%~tm", "\n(%f, %f, %f)\n(%f, %f, %f)\n(%f, %f, %f)\n(%f, %f, %f)\n"},
  {"%~b2", "(%f, %f)..(%f, %f)"},
  {"%~b3", "(%f,%f,%f)..(%f,%f,%f)"},
};
// An unknown sequence prints as itself: its '%' is doubled and the rest copied as text.
const char UNKNOWN[] = "%%~";

char default_out[512];

const char *replacement(const char *at, int &consumed)
{
  for (const Extension &e : EXTENSIONS)
    if (strncmp(at, e.sequence, 4) == 0)
    {
      consumed = 4;
      return e.placeholders;
    }
  // Just the "%~" is taken here, so "%~zz" turns into "%%~zz" and prints as "%~zz".
  consumed = 2;
  return UNKNOWN;
}
} // namespace

const char *expand_format_extensions(char *out, int size, const char *format)
{
  if (!strstr(format, "%~"))
    return format;
  if (!out)
  {
    out = default_out;
    size = sizeof(default_out);
  }
  int used = 0;
  const char *s = format;
  while (*s && size - used > 1)
  {
    if (s[0] == '%' && s[1] == '%')
    {
      // Two signs and the terminator need three bytes.
      if (size - used < 3)
        break;
      out[used++] = *s++;
      out[used++] = *s++;
      continue;
    }
    if (s[0] == '%' && s[1] == '~')
    {
      int consumed;
      const char *text = replacement(s, consumed);
      int length = int(strlen(text));
      // A replacement is never cut: half a conversion would misread the arguments.
      if (size - used <= length)
        break;
      memcpy(out + used, text, size_t(length));
      used += length;
      s += consumed;
      continue;
    }
    out[used++] = *s++;
  }
  out[used] = '\0';
  return out;
}
