/*
 * Cleans up and takes apart path text, either in the caller's buffer or by returning pointers into
 * the caller's string. normalize_path trims blanks and quotes, turns backslashes into slashes,
 * then drops repeated slashes, dot folders and name/.. pairs. That order matters, because the
 * later steps look for single forward slashes only. path_equal and get_folder normalize a copy and
 * leave their inputs alone.
 */
#include <osApiWrappers/mvu_path.h>
#include <osApiWrappers/mvu_strCase.h>
#include <string.h>
#include <string>

namespace
{
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The + 1 moves the terminator along with the tail.
void erase(char *path, int at, int n) { memmove(path + at, path + at + n, strlen(path + at + n) + 1); }

// Blanks around the text and one pair of double quotes, repeated until nothing changes.
void strip_blanks_and_quotes(char *path)
{
  for (;;)
  {
    int len = (int)strlen(path);
    int lead = 0;
    while (lead < len && is_blank(path[lead]))
      lead++;
    int tail = len;
    while (tail > lead && is_blank(path[tail - 1]))
      tail--;
    path[tail] = 0;
    erase(path, 0, lead);
    char *first = strchr(path, '"');
    char *second = first ? strchr(first + 1, '"') : nullptr;
    if (!second)
    {
      if (lead == 0 && tail == len)
        return;
      continue;
    }
    // The second quote goes first, since erasing the first one would shift its position.
    erase(path, int(second - path), 1);
    erase(path, int(first - path), 1);
  }
}

// "." folders after '/' or ':'.
void remove_dot_folders(char *path)
{
  for (int i = 1; path[i];)
  {
    if (path[i] == '.' && (path[i - 1] == '/' || path[i - 1] == ':') && (path[i + 1] == '/' || path[i + 1] == 0))
      erase(path, i, path[i + 1] ? 2 : 1);
    else
      i++;
  }
}

// "name/.." pairs; a ".." never removes another "..".
void remove_parent_folders(char *path)
{
  for (char *p = strstr(path, "/.."); p; p = strstr(p, "/.."))
  {
    if (p[3] != '/' && p[3] != 0)
    {
      p++;
      continue;
    }
    char *name = p;
    while (name > path && name[-1] != '/' && name[-1] != ':')
      name--;
    int name_len = int(p - name);
    // Nothing before the slash, as in "/..", or another "..", as in "../../a": there is no name to
    // cancel, so the text stays.
    if (name_len == 0 || (name_len == 2 && name[0] == '.' && name[1] == '.'))
    {
      p++;
      continue;
    }
    // In "a/b/../c" the name is "b", so 1 + 3 + 1 characters go and "a/c" remains.
    erase(path, int(name - path), name_len + 3 + (p[3] == '/' ? 1 : 0));
    p = name;
  }
}
} // namespace

void normalize_path(char *path)
{
  if (!path)
    return;
  strip_blanks_and_quotes(path);
  if (!path[0])
    return;
  for (char *p = path + 1; *p; p++)
    if (*p == '\\')
      *p = '/';
  for (int i = 1; path[i];)
    if (path[i] == '/' && path[i - 1] == '/')
      erase(path, i, 1);
    else
      i++;
  if (path[0] == '.' && path[1] != '.')
    erase(path, 0, path[1] == '/' ? 2 : 1);
  remove_dot_folders(path);
  remove_parent_folders(path);
}

bool path_equal(const char *a, const char *b)
{
  if (!a || !b)
    return a == b;
  // Whole paths: two files under one long folder are not the same file.
  std::string pa(a), pb(b);
  normalize_path(pa.data());
  normalize_path(pb.data());
  // Normalizing may shorten the text while the string keeps its old size, so the comparison uses
  // c_str() and stops at the new terminator.
  return compare_strings_nocase(pa.c_str(), pb.c_str()) == 0;
}

char *get_folder(char *out, const char *path)
{
  // out must hold 260 bytes. strncpy adds no terminator when the text fills all 259, so the next
  // line sets it.
  strncpy(out, path ? path : "", 259);
  out[259] = 0;
  normalize_path(out);
  // The separator stays, so a file name can be appended directly: "a/b.txt" gives "a/", "c:b.txt"
  // gives "c:" and "b.txt" gives an empty text.
  if (char *slash = strrchr(out, '/'))
    slash[1] = 0;
  else if (char *colon = strchr(out, ':'))
    colon[1] = 0;
  else
    out[0] = 0;
  return out;
}

const char *get_file_name(const char *path)
{
  if (!path || !*path)
    return nullptr;
  if (const char *back = strrchr(path, '\\'))
    path = back + 1;
  if (const char *slash = strrchr(path, '/'))
    path = slash + 1;
  return path;
}

const char *get_extension(const char *path)
{
  const char *name = get_file_name(path);
  // Searches the file name only, so a dot in a folder does not count: "a.b/c" has no extension.
  return name ? strrchr(name, '.') : nullptr;
}

void append_slash(char *path)
{
  size_t len = strlen(path);
  // An empty path stays empty instead of becoming the root. Otherwise the buffer needs one spare
  // byte.
  if (len && path[len - 1] != '/' && path[len - 1] != '\\')
  {
    path[len] = '/';
    path[len + 1] = 0;
  }
}
