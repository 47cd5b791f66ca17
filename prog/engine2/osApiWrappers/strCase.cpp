/*
 * Compares and lowers text byte by byte through two 256-entry tables. init_case_tables refills
 * them from the C library's toupper and tolower, so they follow the locale in force at that
 * moment.
 */
#include <ctype.h>
#include <osApiWrappers/mvu_strCase.h>

namespace
{
// Plain ASCII until init_case_tables runs, so an early comparison is still sound.
struct CaseTables
{
  unsigned char upper[256], lower[256];
  constexpr CaseTables() : upper(), lower()
  {
    for (int c = 0; c < 256; c++)
    {
      upper[c] = (unsigned char)(c >= 'a' && c <= 'z' ? c - 32 : c);
      lower[c] = (unsigned char)(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
  }
};
CaseTables tables;
} // namespace

void init_case_tables()
{
  for (int c = 0; c < 256; c++)
  {
    tables.upper[c] = (unsigned char)toupper(c);
    tables.lower[c] = (unsigned char)tolower(c);
  }
}

int compare_strings_nocase(const char *a, const char *b)
{
  const unsigned char *p = (const unsigned char *)a, *q = (const unsigned char *)b;
  for (;; p++, q++)
  {
    // The end of b needs no test of its own: "abc" against "ab" reaches 67 - 0 and returns there.
    int d = tables.upper[*p] - tables.upper[*q];
    if (d != 0 || *p == 0)
      return d;
  }
}

char *lower_string_inplace(char *text)
{
  for (unsigned char *p = (unsigned char *)text; *p; p++)
    *p = tables.lower[*p];
  return text;
}
