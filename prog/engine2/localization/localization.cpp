// Loading of the localization table files: one entry per line, key and text separated by ';', with quoting
// and escapes.
#include <localization/mvu_localization.h>

#include "localizationFile.h"

#include <cfgReader/mvu_cfgReader.h>
#include <debug/mvu_fatal.h>
#include <debug/mvu_fileProblem.h>
#include <generic/mvu_dynArray.h>
#include <osApiWrappers/mvu_files.h>

#include <new>
#include <stdio.h>
#include <string.h>
#include <string>

namespace
{
// Null until the first load_localization call, then kept and extended by each later one, so
// entries of all loaded files share one key space.
DynArray *table;

LocalizationEntry *entries_of(const DynArray *entries) { return static_cast<LocalizationEntry *>(entries->data); }

// The copy is allocated on global_allocator and ends in a zero byte. Empty text gives a one-byte
// string, not null, so a null key marks a slot that no line has filled.
char *copy_text(const std::string &text)
{
  char *copy = static_cast<char *>(global_allocator->alloc(text.size() + 1));
  memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

bool is_line_end(char ch) { return ch == '\r' || ch == '\n'; }

// Entries a file adds: one per line end (CR LF counting once), and one more for a last line without its end.
int count_lines(const char *p, const char *end)
{
  // CR LF is counted at its LF, because a CR with an LF behind it is passed over. "a\r\nb" gives
  // 2: one line end and the unfinished last line.
  int lines = 0;
  for (const char *q = p; q < end; q++)
    if (*q == '\n' || (*q == '\r' && !(q + 1 < end && q[1] == '\n')))
      lines++;
  if (p < end && !is_line_end(end[-1]))
    lines++;
  return lines;
}

// A cursor p moves once through start..end. Each parseLine call consumes one record with its line
// end and fills one slot that must already exist in the table.
class LineReader
{
public:
  LineReader(const char *p, const char *end, DynArray *table, const char *name) : start(p), p(p), end(end), table(table), name(name) {}
  bool exhausted() const { return p >= end; }
  void parseLine(int index);
  // The line of a quoted field that ran to the end of the file; 0: none.
  int unclosedLine = 0;

private:
  const char *start, *p, *end;
  DynArray *table;
  const char *name;

  // Numbers from 1. Just behind a line end the new line has no characters to count yet, hence the
  // extra 1: in "a\nb" the position of b gives 1 + 1 = 2. The start is handled apart because
  // at[-1] would lie before the buffer.
  int lineOf(const char *at) const { return at == start ? 1 : count_lines(start, at) + (is_line_end(at[-1]) ? 1 : 0); }

  void escapedChar(std::string &out);
  std::string field();
};

// "\r", "\n" and "\t" stand for CR, LF and TAB; any other back slash stays.
void LineReader::escapedChar(std::string &out)
{
  // Only the letters r, n and t are decoded. A back slash before another one is copied alone, so
  // the second can still begin an escape; one at the very end of the buffer stays too.
  if (*p == '\\' && p + 1 < end && (p[1] == 'r' || p[1] == 'n' || p[1] == 't'))
  {
    out += p[1] == 'r' ? '\r' : p[1] == 'n' ? '\n' : '\t';
    p += 2;
  }
  else
    out += *p++;
}

std::string LineReader::field()
{
  std::string out;
  // A quote has meaning only as the first character of a field; further on in an unquoted field it
  // is ordinary text.
  if (p < end && *p == '"')
  {
    const char *open = p++;
    bool closed = false;
    while (p < end && !closed)
    {
      if (*p == '"')
      {
        // Two quotes inside a quoted field stand for one and do not close it. Semicolons and line
        // ends in here are text, so one record may span several lines.
        if (p + 1 < end && p[1] == '"')
        {
          out += '"';
          p += 2;
          continue;
        }
        p++;
        closed = true;
        break;
      }
      escapedChar(out);
    }
    // The line of the opening quote is kept, since p has already reached the end of the file.
    if (!closed && !unclosedLine)
      unclosedLine = lineOf(open);
    // Whatever stands between the closing quote and the separator is dropped: "quoted;key"junk
    // gives quoted;key.
    while (p < end && *p != ';' && !is_line_end(*p))
      p++;
    return out;
  }
  while (p < end && *p != ';' && !is_line_end(*p))
    escapedChar(out);
  return out;
}

// Slots below index are the ones searched for the same key, those of earlier files included. Empty
// keys and keys beginning with '@' skip that search and may repeat.
void LineReader::parseLine(int index)
{
  LocalizationEntry *entries = entries_of(table);
  LocalizationEntry &entry = entries[index];
  std::string key = field();
  entry.key = copy_text(key);
  if (!key.empty() && key[0] != '@')
    for (int k = 0; k < index; k++)
      if (entries[k].key && strcmp(entries[k].key, entry.key) == 0)
      {
        // p stands just behind the key here, so the line reported is the one where the key ends.
        // The report has to come before fatal_error, which leaves this function by an exception in
        // the tests.
        report_file_problem(name, lineOf(p), "cannot be read: the key \"%s\" is there twice", entry.key);
        set_fatal_location("coreUtil/localization", 175);
        fatal_error("Duplicate localization table entry '%s'", entry.key);
      }
  if (p < end && *p == ';')
    p++;
  // Without a ';' the cursor is at the line end or the end of the buffer, so the text becomes an
  // empty string and not null.
  entry.text = copy_text(field());
  // Further columns are skipped without regard to quotes, so a line break in them ends the record.
  while (p < end && !is_line_end(*p))
    p++;
  // CR, LF and CR LF each end one line, just as in count_lines; the number of slots relies on both
  // agreeing.
  if (p < end && *p == '\r')
  {
    if (++p < end && *p == '\n')
      p++;
  }
  else if (p < end && *p == '\n')
    p++;
}

// A whole file on main_allocator; freed on every way out, the fatal one of tests included.
struct FileBuffer
{
  char *data = nullptr;
  int length = 0;
  ~FileBuffer() { main_allocator->free(data); }

  // Fails when the file does not open, its length is negative or fewer bytes arrive than expected.
  // The buffer may be allocated even then; the destructor frees it.
  bool read(const char *name)
  {
    FILE *file = file_open(name, FILE_OPEN_READ);
    if (!file)
      return false;
    length = file_length(file);
    bool ok = length >= 0;
    if (ok)
    {
      data = static_cast<char *>(main_allocator->alloc(size_t(length) + 1));
      ok = file_read(file, data, length) == length;
    }
    file_close(file);
    return ok;
  }
};

} // namespace

void parse_localization_file(DynArray *entries, const char *buffer, int length, const char *name)
{
  const char *end = buffer + length;
  // All slots are added before parsing, so the array does not grow while parseLine holds pointers
  // into it. The line count is an upper bound, as quoted line breaks join several lines into one
  // record.
  int first = dyn_array_insert(entries, entries->count, count_lines(buffer, end), sizeof(LocalizationEntry), nullptr, 8);
  if (first < 0)
    return;
  // Slots left over by joined lines, or by a fatal error half way, keep null pointers; the key
  // searches skip them.
  for (int k = first; k < entries->count; k++)
    entries_of(entries)[k] = {nullptr, nullptr};
  LineReader reader(buffer, end, entries, name);
  for (int k = first; k < entries->count && !reader.exhausted(); k++)
    reader.parseLine(k);
  // The format reads on without a word: the lines behind the quote are lost to its text.
  if (reader.unclosedLine)
    report_file_problem(name, reader.unclosedLine, "a quoted text is not closed: the rest of the file is read as its text");
}

// Reads the files listed under "1", "2" and so on up to the first missing number. A file that
// cannot be read makes the result false, but the ones after it are still loaded.
bool load_localization(const CfgReader &reader)
{
  if (!table)
  {
    table = new (global_allocator->alloc(sizeof(DynArray))) DynArray;
    dyn_array_init(table, global_allocator);
  }
  bool result = true;
  for (int n = 1;; n++)
  {
    char key[16];
    snprintf(key, sizeof(key), "%d", n);
    const char *name = reader.getStr(key, nullptr);
    if (!name)
      return result;
    FileBuffer file;
    if (file.read(name))
      parse_localization_file(table, file.data, file.length, name);
    else
    {
      report_file_problem(name, 0, "cannot be read: its texts are missing");
      result = false;
    }
  }
}

// A linear search in loading order, so the first of several equal '@' keys is the one returned.
const LocalizationEntry *find_localization_entry(const char *key)
{
  if (!table || !key)
    return nullptr;
  LocalizationEntry *entries = entries_of(table);
  for (int k = 0; k < table->count; k++)
    if (entries[k].key && strcmp(entries[k].key, key) == 0)
      return &entries[k];
  return nullptr;
}

// Gives "" for a null entry as well as for a null text, so callers can't tell a missing key from
// an empty text here.
const char *localization_entry_text(const LocalizationEntry *entry) { return entry && entry->text ? entry->text : ""; }
