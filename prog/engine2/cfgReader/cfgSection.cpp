// A section's entries and its typed getters.
#include <cfgReader/mvu_cfgReader.h>

#include <osApiWrappers/mvu_strCase.h>
#include <util/mvu_sort.h>

#include <initializer_list>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

namespace
{
// bin_search hands the key text first.
int compare_key(const void *key, const void *entry)
{
  // Has to agree with compare_entries in cfgReader.cpp, which sorted the entries.
  return compare_strings_nocase(static_cast<const char *>(key), static_cast<const CfgReader::Entry *>(entry)->key);
}

// The first count numbers of a comma-separated value (an empty piece is 0); false when it has fewer pieces.
bool read_numbers(const char *value, float *out, int count)
{
  for (int k = 0; k < count; k++)
  {
    if (!value)
      return false;
    // strtod stops at the comma, so in "1,,3" the middle piece converts nothing and gives 0. On a
    // false return, out may be partly filled.
    out[k] = float(strtod(value, nullptr));
    value = strchr(value, ',');
    if (value)
      value++;
  }
  return true;
}
} // namespace

CfgReader::Section::Section() : name(nullptr) { dyn_array_init(&entries, main_allocator); }

// Frees the strings before the array that points to them. A section that was never named passes a
// null name to the allocator.
void CfgReader::Section::clear()
{
  Entry *list = static_cast<Entry *>(entries.data);
  for (int k = 0; k < entries.count; k++)
  {
    string_allocator->free(list[k].key);
    string_allocator->free(list[k].value);
  }
  dyn_array_free(&entries);
  string_allocator->free(name);
  name = nullptr;
}

// Works only on sorted entries, as parse leaves them. The returned text belongs to the section and
// ends with clear or when the key is set again.
const char *CfgReader::Section::getStr(const char *key, const char *def) const
{
  const Entry *entry = static_cast<const Entry *>(bin_search(key, entries.data, entries.count, sizeof(Entry), compare_key));
  return entry ? entry->value : def;
}

bool CfgReader::Section::getBool(const char *key, bool def) const
{
  const char *value = getStr(key, nullptr);
  if (!value)
    return def;
  for (const char *yes : {"on", "yes", "true"})
    if (compare_strings_nocase(value, yes) == 0)
      return true;
  for (const char *no : {"off", "no", "false"})
    if (compare_strings_nocase(value, no) == 0)
      return false;
  // Other text counts as a number: "2" is true, while "0x0" and an unknown word are false.
  return strtol(value, nullptr, 0) != 0;
}

// strtol of a 32-bit long: out-of-range values stop at the limits.
int CfgReader::Section::getInt(const char *key, int def) const
{
  const char *value = getStr(key, nullptr);
  if (!value)
    return def;
  // Base 0 reads "0x1f" as 31 and "017" as 15, and "-12abc" stops at -12. The clamp matters where
  // long is wider than int.
  long v = strtol(value, nullptr, 0);
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

float CfgReader::Section::getReal(const char *key, float def) const
{
  const char *value = getStr(key, nullptr);
  // Text that is not a number gives 0; def is only for a missing key.
  return value ? float(strtod(value, nullptr)) : def;
}

Point2 CfgReader::Section::getPoint2(const char *key, const Point2 &def) const
{
  float v[2];
  return read_numbers(getStr(key, nullptr), v, 2) ? Point2(v[0], v[1]) : def;
}

Point3 CfgReader::Section::getPoint3(const char *key, const Point3 &def) const
{
  float v[3];
  // A missing key or too few pieces gives the whole def, never a mixture. Further pieces are
  // ignored, so "1, 2, 3, 4" gives 1, 2, 3.
  return read_numbers(getStr(key, nullptr), v, 3) ? Point3(v[0], v[1], v[2]) : def;
}

Point4 CfgReader::Section::getPoint4(const char *key, const Point4 &def) const
{
  float v[4];
  return read_numbers(getStr(key, nullptr), v, 4) ? Point4(v[0], v[1], v[2], v[3]) : def;
}
