/*
 * Decodes UTF-8 one code point at a time and writes each as a single byte. next_code moves on by
 * at least one byte per call and never reads past length, so the loop in tag_to_ansi ends on any
 * input.
 */
#include "tagText.h"

namespace
{
// Windows-1252 0x80..0x9F; 0 where the code page has no character.
const unsigned short cp1252_high[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
  0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
  0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

char to_cp1252(unsigned code)
{
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
    return char(code);
  // U+20AC is entry 0 and gives 0x80; U+FFFD is not in the table and ends as '?'.
  for (int i = 0; i < 32; i++)
    if (cp1252_high[i] && cp1252_high[i] == code)
      return char(0x80 + i);
  return '?';
}

// The next code point; a broken sequence gives U+FFFD and moves on by one byte.
unsigned next_code(const unsigned char *s, int length, int &at)
{
  unsigned c = s[at];
  int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
  if (extra == 0)
  {
    at++;
    return c;
  }
  if (extra < 0 || at + extra >= length)
  {
    at++;
    return 0xFFFD;
  }
  // Keeps the lead byte's payload bits: masks 0x1F, 0x0F and 0x07 for one, two and three further
  // bytes.
  unsigned code = c & (0x3F >> extra);
  for (int i = 1; i <= extra; i++)
  {
    unsigned next = s[at + i];
    if ((next & 0xC0) != 0x80)
    {
      at++;
      return 0xFFFD;
    }
    code = code << 6 | (next & 0x3F);
  }
  // Rejects overlong forms: C0 80 decodes to 0, below 0x80. Such a complete but invalid sequence
  // is skipped whole and gives one '?'.
  static const unsigned smallest[4] = {0, 0x80, 0x800, 0x10000};
  at += extra + 1;
  return code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ? 0xFFFD : code;
}
} // namespace

int tag_to_ansi(const char *utf8, int length, char *out, int out_size)
{
  if (out_size < 1)
    return 0;
  // One byte is kept for the terminator; an out_size of 1 gives just an empty string.
  int limit = out_size - 1 < 255 ? out_size - 1 : 255, written = 0;
  const unsigned char *s = reinterpret_cast<const unsigned char *>(utf8);
  for (int at = 0; utf8 && at < length && s[at] && written < limit;)
    out[written++] = to_cp1252(next_code(s, length, at));
  out[written] = 0;
  return written;
}
