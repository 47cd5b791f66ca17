// Lookups in the loaded dump: the sorted name tables, the global map and the variant maps.
#include <shaders/mvu_shaders.h>

#include <string.h>

namespace
{
// Finds names, classes and variants in the tables of the loaded dump. Names and exact variant
// codes share one binary search, which needs its keys in ascending order. Variant maps keep all
// their keys first and the matching values after them, and a mode number selects how a code is
// looked up.
int compare_bytes(const char *a, const char *b) { return strcmp(a, b); } // strcmp compares as unsigned char

// The search over sorted keys: first and last first, then halving; cmp(i) < 0 when the key is below entry i.
template <class Cmp>
int sorted_search(int count, Cmp cmp)
{
  if (count <= 0)
    return -1;
  const int last = count - 1;
  int c = cmp(0);
  if (c <= 0)
    return c == 0 ? 0 : -1;
  c = cmp(last);
  if (c >= 0)
    return c == 0 ? last : -1;
  int lo = 0, hi = last;
  // Here the key lies strictly between entries lo and hi. When mid equals lo the two are
  // neighbours, so the key is absent.
  while (lo < hi)
  {
    const int mid = (lo + hi) / 2;
    c = cmp(mid);
    if (c == 0)
      return mid;
    if (mid == lo)
      return -1;
    if (c < 0)
      hi = mid;
    else
      lo = mid;
  }
  return -1;
}
} // namespace

int find_sorted_name(const char *const *names, int count, const char *name)
{
  return sorted_search(count, [&](int i) { return compare_bytes(name, names[i]); });
}

int find_sorted_u16(const uint16_t *keys, int count, int stride, uint16_t key)
{
  // The subtraction is done in int, so it cannot wrap: 1 - 65535 stays negative.
  return sorted_search(count, [&](int i) { return int(key) - int(keys[i * stride]); });
}

const ShaderClass *find_shader_class(const char *name)
{
  const int i = find_sorted_name(shader_dump.classNames.data, shader_dump.classNames.count, name);
  // The index found among the names is used for the classes, so both arrays must be in the same
  // order.
  return i < 0 ? nullptr : &shader_dump.classes.data[i];
}

int ShaderClass::findStaticVar(int nameId) const
{
  for (int i = 0; i < staticVarCount; i++)
    if (staticVars[i].nameId == nameId)
      return i;
  return -1;
}

int variant_map_find_exact(const uint16_t *map, int entries, int code)
{
  const int n = entries / 2;
  // Checked before the cast, which would turn 65541 into 5 and match a wrong key.
  if (code < 0 || code > 0xFFFF)
    return VARIANT_NOT_FOUND;
  const int i = find_sorted_u16(map, n, 1, uint16_t(code));
  return i < 0 ? VARIANT_NOT_FOUND : map[n + i];
}

// Each key starts a range that runs to the next one, and the last key closes the whole. Keys {0,
// 4, 10} with values {1, 2, 3} give 2 for code 7; codes below 0 or above 10 are not found.
int variant_map_find_interval(const uint16_t *map, int entries, int code)
{
  const int n = entries / 2;
  if (n < 2 || code < map[0] || code > map[n - 1])
    return VARIANT_NOT_FOUND;
  const uint16_t *values = map + n;
  int lo = 0, hi = n - 1;
  while (lo < hi)
  {
    const int mid = (lo + hi) / 2;
    if (code == map[mid])
      return values[mid];
    if (code < map[mid])
    {
      if (mid == lo + 1)
        return values[lo];
      hi = mid;
    }
    else
    {
      if (hi == mid + 1)
        return values[mid];
      lo = mid;
    }
  }
  return values[lo];
}

int variant_map_find(int mode, const uint16_t *map, int entries, int code)
{
  switch (mode)
  {
    case 0: return code;
    case 1: return code >= 0 && code < entries ? map[code] : VARIANT_NOT_FOUND;
    case 2: return variant_map_find_exact(map, entries, code);
    default: return variant_map_find_interval(map, entries, code);
  }
}
