/*
 * Turns settings text into numbers. The resolution reader writes its outputs only on success, so
 * callers can preload defaults; the GUID reader checks length and dashes, then decodes fixed
 * positions.
 */
#include "drvSettings.h"

#include <stdlib.h>
#include <string.h>

bool parse_resolution(const char *text, int &w, int &h)
{
  if (!text)
    return false;
  int parts[2] = {0, 0}, n = 0;
  const char *p = text;
  while (*p && n < 2)
  {
    while (*p == ' ' || *p == '\t' || *p == 'x')
      p++;
    if (!*p)
      break;
    // In "1024x768" atoi stops at the x and gives 1024; the next round gives 768.
    parts[n++] = atoi(p);
    while (*p && *p != ' ' && *p != '\t' && *p != 'x')
      p++;
  }
  if (n < 2 || parts[0] <= 0 || parts[1] <= 0 || parts[0] > 4096 || parts[1] > 4096)
    return false;
  w = parts[0];
  h = parts[1];
  return true;
}

namespace
{
uint64_t hex_digits(const char *p, int n)
{
  uint64_t v = 0;
  for (int i = 0; i < n; i++)
  {
    char c = p[i];
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 0;
    v = (v << 4) | uint64_t(d);
  }
  return v;
}
} // namespace

bool parse_adapter_guid(const char *text, GUID &guid)
{
  if (!text || strlen(text) != 35 || text[8] != '-' || text[13] != '-' || text[18] != '-')
    return false;
  guid.Data1 = uint32_t(hex_digits(text, 8));
  guid.Data2 = uint16_t(hex_digits(text + 9, 4));
  guid.Data3 = uint16_t(hex_digits(text + 14, 4));
  // The last 16 digits have no dash between them: byte 0 comes from characters 19 and 20, byte 7
  // from 33 and 34.
  for (int i = 0; i < 8; i++)
    guid.Data4[i] = uint8_t(hex_digits(text + 19 + 2 * i, 2));
  return true;
}
