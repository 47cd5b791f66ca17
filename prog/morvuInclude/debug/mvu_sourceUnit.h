// The source unit a location names in fatal texts and error positions: the file's path below
// "prog/engine2/" (or "prog/"), without its extension, as "ioSys/fileIo" - never the build
// machine's path. MVU_SOURCE_UNIT gives it for the file it is used in, made at compile time.
#pragma once

namespace mvu
{
constexpr int source_unit_start(const char *path)
{
  int length = 0;
  while (path[length])
    length++;
  const char *const markers[] = {"prog/engine2/", "prog/"};
  for (const char *marker : markers)
  {
    int size = 0;
    while (marker[size])
      size++;
    for (int at = length - size; at >= 0; at--)
    {
      int i = 0;
      while (i < size && path[at + i] == marker[i])
        i++;
      if (i == size && (at == 0 || path[at - 1] == '/' || path[at - 1] == '\\'))
        return at + size;
    }
  }
  // Outside the tree: the folder and the file.
  int slashes = 0;
  for (int at = length - 1; at >= 0; at--)
    if ((path[at] == '/' || path[at] == '\\') && ++slashes == 2)
      return at + 1;
  return 0;
}

constexpr int source_unit_end(const char *path)
{
  int end = 0, dot = -1;
  for (; path[end]; end++)
    if (path[end] == '.')
      dot = end;
    else if (path[end] == '/' || path[end] == '\\')
      dot = -1;
  return dot >= 0 ? dot : end;
}

constexpr int source_unit_length(const char *path) { return source_unit_end(path) - source_unit_start(path); }

template <int N>
struct SourceUnit
{
  char text[N + 1] = {};
  constexpr explicit SourceUnit(const char *path)
  {
    const int start = source_unit_start(path);
    for (int i = 0; i < N; i++)
      text[i] = path[start + i] == '\\' ? '/' : path[start + i];
  }
};
} // namespace mvu

#define MVU_SOURCE_UNIT                                                                            \
  ([]() -> const char * {                                                                          \
    static constexpr mvu::SourceUnit<mvu::source_unit_length(__FILE__)> unit(__FILE__);            \
    return unit.text;                                                                              \
  }())
