// Loading and parsing of ".cfg" text, sections and selection.
#include <cfgReader/mvu_cfgReader.h>

#include <osApiWrappers/mvu_files.h>
#include <osApiWrappers/mvu_strCase.h>
#include <util/mvu_sort.h>

#include <new>
#include <stdio.h>
#include <string.h>

namespace
{
// The limit leaves out the terminator, so the buffer in parse has one character more.
constexpr int LINE_CHARS = 511;
constexpr int STEP = 8;

bool is_blank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == 26; }

// The copy comes from string_allocator and has to go back there, which setEntry does for a
// replaced value and Section::clear for the rest.
char *copy_text(const char *text, int length)
{
  char *copy = static_cast<char *>(string_allocator->alloc(size_t(length) + 1));
  memcpy(copy, text, size_t(length));
  copy[length] = '\0';
  return copy;
}

// Must order keys exactly as compare_key in cfgSection.cpp does, or the binary search in getStr
// would miss entries.
int compare_entries(const void *a, const void *b)
{
  return compare_strings_nocase(static_cast<const CfgReader::Entry *>(a)->key, static_cast<const CfgReader::Entry *>(b)->key);
}

CfgReader::Section *section_list(const DynArray &sections) { return static_cast<CfgReader::Section *>(sections.data); }

// Made on the first call and never freed, so the reference stays valid. All readers without a
// selection share it.
const CfgReader::Section &empty_section()
{
  static CfgReader::Section *empty = new (global_allocator->alloc(sizeof(CfgReader::Section))) CfgReader::Section();
  return *empty;
}
} // namespace

CfgReader::CfgReader() : selected(-1), includeCount(0) { dyn_array_init(&sections, main_allocator); }

CfgReader::CfgReader(const char *name, const char *sectionName) : CfgReader() { openAndSelect(name, sectionName); }

CfgReader::~CfgReader() { clear(); }

// The sections own their strings, so each is cleared before the array holding them goes. Emptying
// fileName makes a later loadFile of the same name read the file again.
void CfgReader::clear()
{
  for (int k = 0; k < sections.count; k++)
    section_list(sections)[k].clear();
  dyn_array_free(&sections);
  selected = -1;
  includeCount = 0;
  fileName.printf(8, "%s", "");
}

bool CfgReader::openAndSelect(const char *name, const char *sectionName)
{
  bool loaded = loadFile(name, true);
  selected = -1;
  // The selection comes first in the expression so that it is made even when loading failed.
  return selectSection(sectionName) && loaded;
}

bool CfgReader::parseAndSelect(const char *text, const char *sectionName)
{
  bool parsed = parse(text, true);
  selected = -1;
  return selectSection(sectionName) && parsed;
}

// A null or unknown name leaves nothing selected, and the getters then answer their defaults.
bool CfgReader::selectSection(const char *sectionName)
{
  selected = sectionName ? findSection(sectionName) : -1;
  return selected >= 0;
}

const CfgReader::Section &CfgReader::currentSection() const
{
  return selected >= 0 ? section_list(sections)[selected] : empty_section();
}

// Needs three or four integers, each clamped to 0..255, with alpha 255 when it is not given. "300,
// -5, 10" gives 255, 0, 10, 255, while "1, 2" gives def.
E3DCOLOR CfgReader::getColor(const char *key, E3DCOLOR def) const
{
  const char *value = getStr(key, nullptr);
  if (!value)
    return def;
  int c[4] = {0, 0, 0, 255};
  int read = sscanf(value, " %i , %i , %i , %i", &c[0], &c[1], &c[2], &c[3]);
  if (read != 3 && read != 4)
    return def;
  for (int &v : c)
    v = v < 0 ? 0 : v > 255 ? 255 : v;
  return E3DCOLOR(uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), uint8_t(c[3]));
}

bool CfgReader::loadFile(const char *name, bool clearFirst)
{
  if (!name)
    return false;
  // Only the name of the last file read is remembered. Asking for it again, in whatever case,
  // keeps the sections, drops the selection and does not look at the disk.
  if (compare_strings_nocase(fileName.str(), name) == 0)
  {
    selected = -1;
    return true;
  }
  // Clearing comes before opening, so a file that cannot be opened leaves the reader empty.
  if (clearFirst)
    clear();
  FILE *file = file_open(name, FILE_OPEN_READ);
  if (!file)
    return false;
  int length = file_length(file);
  bool whole = length >= 0;
  // A negative length still allocates one byte, so the failing path shares the close and free
  // below.
  char *text = static_cast<char *>(string_allocator->alloc(size_t(whole ? length : 0) + 1));
  whole = whole && file_read(file, text, length) == length;
  file_close(file);
  if (whole)
  {
    text[length] = '\0';
    parse(text, clearFirst);
    // Stored after parse, because parse with clearFirst calls clear, which empties the name.
    fileName.printf(32, "%s", name);
  }
  string_allocator->free(text);
  return whole;
}

int CfgReader::findSection(const char *name) const
{
  for (int k = 0; k < sections.count; k++)
  {
    const char *own = section_list(sections)[k].name;
    if (own && compare_strings_nocase(own, name) == 0)
      return k;
  }
  return -1;
}

// The section is appended as raw bytes and the array then owns its name. Use the returned pointer
// only until the next append, which may move the array.
CfgReader::Section *CfgReader::addSection(const char *name, int length)
{
  Section section;
  section.name = copy_text(name, length);
  int index = dyn_array_append(&sections, &section, sizeof(Section), STEP);
  return &section_list(sections)[index];
}

void CfgReader::setEntry(Section &section, const char *key, const char *value)
{
  Entry *list = static_cast<Entry *>(section.entries.data);
  // Only the exact upper-case key is numbered. The counter runs on across sections until clear, so
  // two INCLUDE lines in one section and one in the next become INCLUDE0, INCLUDE1 and INCLUDE2.
  if (strcmp(key, "INCLUDE") == 0)
  {
    char generated[32];
    snprintf(generated, sizeof(generated), "INCLUDE%d", includeCount++);
    Entry entry = {copy_text(generated, int(strlen(generated))), copy_text(value, int(strlen(value)))};
    dyn_array_append(&section.entries, &entry, sizeof(Entry), STEP);
    return;
  }
  // A linear search, since entries are not sorted until parse ends. A repeated key takes the new
  // value but keeps its first spelling.
  for (int k = 0; k < section.entries.count; k++)
    if (compare_strings_nocase(list[k].key, key) == 0)
    {
      string_allocator->free(list[k].value);
      list[k].value = copy_text(value, int(strlen(value)));
      return;
    }
  Entry entry = {copy_text(key, int(strlen(key))), copy_text(value, int(strlen(value)))};
  dyn_array_append(&section.entries, &entry, sizeof(Entry), STEP);
}

// One line, at most 511 characters, already cut at its end.
void CfgReader::parseLine(char *line, Section *&current)
{
  while (is_blank(*line))
    line++;
  // These marks start a comment only at the beginning of a line; later in a line they belong to
  // the value. The end of the line is tested first because strchr would also find the terminator.
  if (!*line || strchr("#';/", *line))
    return;
  if (*line == '[')
  {
    // Dropped before the name is read, so the keys after a lone "[" are ignored. "[]" does name a
    // section, the one with the empty name.
    current = nullptr;
    char *name = line + 1;
    while (is_blank(*name))
      name++;
    if (!*name)
      return;
    char *end = strchr(name, ']');
    // Text after the bracket is ignored; without a bracket the whole rest of the line is the name.
    int length = end ? int(end - name) : int(strlen(name));
    while (length > 0 && is_blank(name[length - 1]))
      length--;
    name[length] = '\0';
    int index = findSection(name);
    current = index >= 0 ? &section_list(sections)[index] : addSection(name, length);
    return;
  }
  if (!current)
    return;
  char *key = line;
  while (*line && !is_blank(*line) && *line != '=')
    line++;
  // A key with nothing after it makes no entry, whereas "empty =" stores an empty value.
  if (!*line)
    return;
  *line++ = '\0';
  // Any run of blanks and equals signs separates key from value, so "key==value" and "key value"
  // both give "value".
  while (is_blank(*line) || *line == '=')
    line++;
  char quote = 0;
  if (*line == '"' || *line == '\'')
    quote = *line++;
  int length = int(strlen(line));
  while (length > 0 && is_blank(line[length - 1]))
    length--;
  // Trailing blanks are already gone, so the closing quote is last here if there is one. Blanks
  // inside the quotes survive, and an unclosed quote loses only its opening mark.
  if (quote && length > 0 && line[length - 1] == quote)
    length--;
  line[length] = '\0';
  setEntry(*current, key, line);
}

bool CfgReader::parse(const char *text, bool clearFirst)
{
  if (!text)
    return false;
  if (clearFirst)
    clear();
  Section *current = nullptr;
  char line[LINE_CHARS + 1];
  while (*text)
  {
    int length = 0;
    while (*text && *text != '\r' && *text != '\n')
    {
      // Characters beyond the limit are skipped but still consumed, so the rest of a long line is
      // not taken for a new one.
      if (length < LINE_CHARS)
        line[length++] = *text;
      text++;
    }
    // "\r\n" ends one line, and so does either character alone.
    if (*text == '\r' && text[1] == '\n')
      text++;
    if (*text)
      text++;
    line[length] = '\0';
    parseLine(line, current);
  }
  // New entries were appended at the end, so every section is sorted again before getStr searches
  // it, including those from earlier loads.
  for (int k = 0; k < sections.count; k++)
  {
    DynArray &entries = section_list(sections)[k].entries;
    sort_elements(entries.data, entries.count, sizeof(Entry), compare_entries);
  }
  return true;
}
