// The ".blk" text reader: parses the text where it lies, reading it only. An included file is parsed
// from a buffer of its own, pushed over the includer's position, whose last byte is the include end
// marker; passing the marker returns to the includer, so the file reads as if it stood in place of
// the directive.
#include <dataBlock/mvu_dataBlock.h>
#include <nameMap/mvu_nameMap.h>
#include "blkArena.h"
#include "blkText.h"
#include <debug/mvu_fatal.h>
#include <debug/mvu_fileProblem.h>
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_files.h>
#include <osApiWrappers/mvu_path.h>
#include <emmintrin.h>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

const char *const blk_type_tags[12] = {"", "t", "i", "r", "p2", "p3", "p4", "ip2", "ip3", "b", "c", "m"};

namespace
{
// Ends an included file's text; passing it returns to the includer.
constexpr char INCLUDE_END = '\0';
// Bounds of the files one text may include, all nesting levels together.
constexpr int MAX_INCLUDES = 1000;
constexpr int64_t MAX_INCLUDED_BYTES = int64_t(64) << 20;

template <char... C>
struct CharSet
{
  static constexpr char chars[] = {C...};
  // Bit i set when byte i of the 16 is one of the set. Blanks, values and quoted text are scanned 16
  // bytes a step, so a run's end costs one branch rather than a mispredicted loop exit.
  static unsigned in(__m128i v) { return unsigned(_mm_movemask_epi8((_mm_cmpeq_epi8(v, _mm_set1_epi8(C)) | ...))); }
};
using Blanks = CharSet<' ', '\t', '\r', '\n', 26>;
struct NotBlank
{
  static unsigned in(__m128i v) { return ~Blanks::in(v) & 0xFFFF; }
};
using ValueStops = CharSet<';', '\r', '\n', INCLUDE_END>; // end an unquoted value
using QuotedStops = CharSet<'"', '\'', '~', '\r', '\n', INCLUDE_END>; // may end or change a run of quoted text

enum CharClass : uint8_t
{
  BLANK = 1,
  SKIP = 2, // may start what skipWhite passes: a blank, '/', the include end marker
  IDENT = 4,
};

struct CharClasses
{
  uint8_t of[256] = {};
  constexpr CharClasses()
  {
    for (int c = 0; c < 256; c++)
      of[c] = blk_ident_char((unsigned char)c) ? IDENT : 0;
    for (char c : Blanks::chars)
      of[(unsigned char)c] |= BLANK | SKIP;
    of[int('/')] |= SKIP, of[(unsigned char)INCLUDE_END] |= SKIP;
  }
};
constexpr CharClasses classes;

// The type of a one-letter tag; TYPE_NONE (0) for none.
int one_letter_type(char tag)
{
  switch (tag)
  {
    case 't': return DataBlock::TYPE_STRING;
    case 'i': return DataBlock::TYPE_INT;
    case 'r': return DataBlock::TYPE_REAL;
    case 'b': return DataBlock::TYPE_BOOL;
    case 'c': return DataBlock::TYPE_E3DCOLOR;
    case 'm': return DataBlock::TYPE_MATRIX;
  }
  return 0;
}

// NUL bytes of a file read as blanks (the marker is NUL).
void blank_nuls(char *p, size_t n)
{
  for (char *e = p + n; (p = static_cast<char *>(memchr(p, 0, size_t(e - p)))) != nullptr; p++)
    *p = ' ';
}

// The ids of names met lately: most names of a text repeat, and a hit costs one compare.
class NameCache
{
public:
  // wide: eight bytes from name on may be read, whatever its length.
  int idOf(NameMap &map, const char *name, int len, bool wide)
  {
    Key k = key(name, len, wide);
    Entry &e = entries[k.slot];
    if (e.map == &map && e.len == len && e.head == k.head && (len <= 8 || same_tail(e.text, name, len)))
      return e.id;
    missed.assign(name, size_t(len));
    int id = map.addNameId(missed.c_str());
    e = {&map, map.getName(id), k.head, len, id};
    return id;
  }

private:
  struct Entry
  {
    const NameMap *map;
    const char *text; // the map's own copy
    uint64_t head; // the first eight bytes, zero-filled
    int len, id;
  };
  struct Key
  {
    uint64_t head;
    unsigned slot;
  };
  Entry entries[1024] = {};
  std::string missed; // a name not met lately, terminated for the map

  // The bytes behind the first eight, of a name of more than eight.
  static bool same_tail(const char *a, const char *b, int len)
  {
    uint64_t a1, b1;
    memcpy(&a1, a + len - 8, 8), memcpy(&b1, b + len - 8, 8);
    return a1 == b1 && (len <= 16 || memcmp(a + 8, b + 8, size_t(len - 16)) == 0);
  }

  static Key key(const char *p, int len, bool wide)
  {
    // Whole words where the name has them, or the bytes behind a short one may be read; else byte by
    // byte (a copy of a variable number of bytes read back as a word stalls on the store).
    uint64_t head = 0, tail = 0;
    if (len >= 8)
      memcpy(&head, p, 8), memcpy(&tail, p + len - 8, 8);
    else if (wide && len > 0)
      memcpy(&head, p, 8), head &= ~uint64_t(0) >> (64 - 8 * len);
    else
      for (int i = 0; i < len; i++)
        head |= uint64_t((unsigned char)p[i]) << (8 * i);
    uint64_t h = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ uint64_t(len);
    return {head, unsigned(h >> 54)};
  }
};

// A NUL met in a text parsed in place: it reads as a blank, which takes the parse over to a copy.
struct NulInPlace
{};

struct Source
{
  const char *text;
  int cur, end;
  std::unique_ptr<char[]> own; // an included file's bytes and its end marker
};
} // namespace

class DataBlockParser
{
public:
  DataBlockParser(std::vector<char> &text, const char *filename)
  {
    text.push_back('\n'); // never parsed: lets the last line end like any other, and ends scans
    blank_nuls(text.data(), text.size());
    buf = text.data();
    end = int(text.size()) - 1;
    fileNames.emplace_back(filename ? filename : "");
  }
  // A text that ends with a line feed, parsed where it lies: its own last line feed ends the scans.
  // The parse stops at its first NUL (NulInPlace), where the two readings would part.
  DataBlockParser(const char *text, int len, const char *filename)
  {
    buf = inPlace = text;
    end = len - 1;
    fileNames.emplace_back(filename ? filename : "");
  }

  void parse(DataBlock &root);

private:
  // Every text has a line feed at buf[end], behind its last byte parsed: a scan that stops at a line
  // feed needs no test of the bounds.
  const char *buf = nullptr;
  int cur = 0, end = 0;
  // A text parsed in place: its line feed at buf[end] is text, so a quoted value that reaches it is
  // unclosed rather than cut off.
  const char *inPlace = nullptr;
  int quotedEnd() const { return buf == inPlace ? end + 1 : end; }
  // At an include end marker: in a text parsed in place it is a NUL of the text.
  void markerMet() const
  {
    if (buf == inPlace)
      throw NulInPlace{};
  }
  std::vector<Source> includers; // the positions to return to, innermost last
  std::vector<std::string> fileNames; // the file being parsed last; the bottom is the one given to loadText
  std::unique_ptr<char[]> ownText; // the included file being parsed
  // Buffers of files just left: a name read at a file's end is used after its marker is passed.
  std::vector<std::unique_ptr<char[]>> retired;
  int includeCount = 0;
  int64_t includedBytes = 0;
  std::string scratch, quotedName;
  NameCache names;
  // The first unquoted value, in a block still open, that took a '}' into its text: should the text
  // end with that block open, the '}' was meant to close it and the load fails rather than give a
  // tree with the rest of the file inside that block.
  struct SwallowedBrace
  {
    size_t depth = 0; // the open blocks when it was read; 0: none
    int line = 0;
    std::string file;
  } swallowed;
  // Line counting resumes where it last stopped in the same text.
  const char *lineText = nullptr;
  int linePos = 0, lineNo = 1;

  // The format's error texts carry neither the file nor the line: standard error gets both first.
  [[noreturn]] void syntaxError(const char *text, const std::string *subject = nullptr)
  {
    reportHere(text, subject);
    if (blk_load_may_fail)
      throw BlkLoadFailed{};
    set_fatal_location("ioSys/datablk", 87);
    fatal_error("%s", text);
  }
  [[noreturn]] void includeError(const char *text, const std::string &name)
  {
    reportHere(text, &name);
    if (blk_load_may_fail)
      throw BlkLoadFailed{};
    set_fatal_location("ioSys/datablk", 87);
    fatal_error("%s: %s", text, name.c_str());
  }
  [[noreturn]] void swallowedBraceError() const
  {
    report_file_problem(swallowed.file.c_str(), swallowed.line, "cannot be read: a '}' read as part of a value leaves its block open");
    if (blk_load_may_fail)
      throw BlkLoadFailed{};
    set_fatal_location("ioSys/datablk", 87);
    fatal_error("'}' read as part of a value leaves its block open, line %d%s%s", swallowed.line, swallowed.file.empty() ? "" : " of ",
      swallowed.file.c_str());
  }
  void reportHere(const char *text, const std::string *subject)
  {
    report_file_problem(fileNames.back().c_str(), lineAt(cur < end ? cur : end), "cannot be read: %s%s%s", text, subject ? " " : "",
      subject ? subject->c_str() : "");
  }
  int lineAt(int pos);
  bool atEnd() const { return cur >= end; }
  // Where the run from at on ends: at the first byte of ENDS, else at end. braces gathers the '}'
  // within the run. No step reads past buf[end].
  template <class ENDS>
  int runEnd(int at, unsigned *braces = nullptr) const
  {
    for (;; at += 16)
    {
      __m128i v = __builtin_expect(at + 16 <= end, 1) ? _mm_loadu_si128(reinterpret_cast<const __m128i *>(buf + at)) : lastBytes(at);
      unsigned ends = ENDS::in(v);
      if (braces)
        *braces |= CharSet<'}'>::in(v) & (ends ? (ends & (0u - ends)) - 1 : 0xFFFFu);
      if (ends)
        return at + __builtin_ctz(ends);
    }
  }
  // The bytes from at to end, then NULs, which end every kind of run.
  [[gnu::noinline, gnu::cold]] __m128i lastBytes(int at) const
  {
    char tail[16] = {};
    memcpy(tail, buf + at, size_t(end - at));
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(tail));
  }
  unsigned char ch(int at = 0) const { return (unsigned char)buf[cur + at]; }
  void leaveInclude();
  void skipWhite(bool leave_includes = true)
  {
    if (atEnd() || !(classes.of[ch()] & SKIP))
      return;
    // Most often a run of blanks and a token: passed without the call.
    if (classes.of[ch()] & BLANK)
    {
      cur = runEnd<NotBlank>(cur + 1);
      if (atEnd() || !(classes.of[ch()] & SKIP))
        return;
    }
    skipWhiteAndComments(leave_includes);
  }
  void skipWhiteAndComments(bool leave_includes);
  void skipBlockComment(bool leave_includes);
  int readIdent();
  const char *readQuoted(int &len, bool skip_after);
  // Sets valueTookBrace.
  const char *readValue(int &len, bool skip_after = true);
  bool valueTookBrace = false;
  int readType();
  void include();
  void pushInclude(std::string name);
};

// Passing the end marker of an included text returns to the includer, behind the directive.
void DataBlockParser::leaveInclude()
{
  Source &s = includers.back();
  retired.push_back(std::move(ownText));
  ownText = std::move(s.own);
  buf = s.text, cur = s.cur, end = s.end;
  includers.pop_back();
  fileNames.pop_back();
}

void DataBlockParser::skipWhiteAndComments(bool leave_includes)
{
  while (!atEnd())
  {
    unsigned char c = ch();
    if (classes.of[c] & BLANK)
      cur = runEnd<NotBlank>(cur + 1);
    else if (c == INCLUDE_END)
    {
      markerMet();
      if (!leave_includes)
        return;
      leaveInclude();
    }
    else if (c == '/' && cur + 1 < end && ch(1) == '/')
    {
      // A line comment; it stops short of an include end so the file stack stays right.
      int at = cur;
      while (buf[at] != '\n' && buf[at] != '\r' && buf[at] != INCLUDE_END)
        at++;
      cur = at;
      if (!atEnd() && ch() != INCLUDE_END)
        cur++;
    }
    else if (c == '/' && cur + 1 < end && ch(1) == '*')
    {
      skipBlockComment(leave_includes);
      if (!leave_includes && !atEnd() && ch() == INCLUDE_END)
        return;
    }
    else
      break;
  }
}

void DataBlockParser::skipBlockComment(bool leave_includes)
{
  int depth = 0;
  while (!atEnd())
  {
    if (ch() == '/' && cur + 1 < end && ch(1) == '*')
      depth++, cur += 2;
    else if (ch() == '*' && cur + 1 < end && ch(1) == '/')
    {
      cur += 2;
      if (--depth == 0)
        return;
    }
    else if (ch() == INCLUDE_END)
    {
      // The included file ends inside the comment; the comment goes on in the includer.
      markerMet();
      if (!leave_includes)
        return;
      leaveInclude();
    }
    else
      cur++;
  }
}

// The identifier's length (0 when none starts here).
int DataBlockParser::readIdent()
{
  // A local position: stores to the member would be reloaded after every byte read (chars alias).
  int start = cur, at = cur;
  while (classes.of[(unsigned char)buf[at]] & IDENT)
    at++;
  cur = at;
  return at - start;
}

// The text of a quoted value (not terminated): in place when it holds no escape, else in the
// scratch string.
const char *DataBlockParser::readQuoted(int &len, bool skip_after)
{
  char quote = buf[cur++];
  int start = cur, stop = quotedEnd();
  const char *out = nullptr;
  for (;;)
  {
    int run = runEnd<QuotedStops>(cur);
    if (out)
      scratch.append(buf + cur, size_t(run - cur));
    cur = run;
    if (cur >= stop)
      syntaxError("unexpected EOF");
    char c = buf[cur];
    if (c == quote)
      break;
    if (c == INCLUDE_END)
      markerMet();
    if (c == '\r' || c == '\n' || c == INCLUDE_END)
      syntaxError("unclosed string");
    if (c == '~')
    {
      if (!out)
        scratch.assign(buf + start, cur - start), out = scratch.data();
      if (cur + 1 < stop && buf[cur + 1] == INCLUDE_END)
        markerMet();
      if (cur + 1 >= stop || buf[cur + 1] == INCLUDE_END)
        syntaxError("unclosed string");
      char e = buf[cur + 1];
      scratch += e == 'r' ? '\r' : e == 'n' ? '\n' : e == 't' ? '\t' : e;
      cur += 2;
      if (cur >= stop) // an escaped line feed that ends a text parsed in place
        syntaxError("unexpected EOF");
      continue;
    }
    if (out)
      scratch += c;
    cur++;
  }
  if (out)
    out = scratch.c_str(), len = int(scratch.size());
  else
    out = buf + start, len = cur - start;
  cur++;
  if (skip_after)
  {
    skipWhite();
    if (!atEnd() && ch() == ';')
      cur++;
  }
  return out;
}

// A value text, not terminated, valid until the next read.
const char *DataBlockParser::readValue(int &len, bool skip_after)
{
  valueTookBrace = false;
  if (ch() == '"' || ch() == '\'')
    return readQuoted(len, skip_after);
  int start = cur;
  unsigned braces = 0;
  cur = runEnd<ValueStops>(start, &braces);
  if (ch() == INCLUDE_END)
    markerMet();
  valueTookBrace = braces != 0;
  int stop = cur;
  while (stop > start && (buf[stop - 1] == ' ' || buf[stop - 1] == '\t'))
    stop--;
  // A value that runs to the very end of the text is complete as it stands.
  if (!atEnd() && ch() == ';')
    cur++;
  len = stop - start;
  return buf + start;
}

inline int DataBlockParser::readType()
{
  int start = cur, len = readIdent();
  if (!len)
    syntaxError("expected type identifier");
  const char *t = buf + start;
  // Matched exactly by length and characters; no tag is longer than three.
  switch (len)
  {
    case 1:
      if (int type = one_letter_type(t[0]))
        return type;
      break;
    case 2:
      if (t[0] == 'p' && t[1] >= '2' && t[1] <= '4')
        return DataBlock::TYPE_POINT2 + (t[1] - '2');
      break;
    case 3:
      if (t[0] == 'i' && t[1] == 'p' && (t[2] == '2' || t[2] == '3'))
        return DataBlock::TYPE_IPOINT2 + (t[2] - '2');
      break;
  }
  syntaxError("unknown type");
}

void DataBlockParser::include()
{
  skipWhite();
  if (atEnd())
    syntaxError("unexpected EOF");
  bool quoted = ch() == '"' || ch() == '\'';
  int len;
  const char *value = readValue(len, false);
  std::string name(value, size_t(len));
  if (quoted)
  {
    // A ';' after the name belongs to the directive; an include end beyond it stays in place.
    int save = cur;
    skipWhite(false);
    if (!atEnd() && ch() == ';')
      cur++;
    else
      cur = save;
  }
  const std::string &current = fileNames.back();
  if (!name.empty() && name[0] != '/' && name[0] != '\\')
  {
    size_t cut = current.find_last_of("/\\:");
    if (cut != std::string::npos)
      name = current.substr(0, cut + 1) + name;
  }
  pushInclude(std::move(name));
}

void DataBlockParser::pushInclude(std::string name)
{
  for (const std::string &parsing : fileNames)
    if (!parsing.empty() && path_equal(parsing.c_str(), name.c_str()))
      includeError("include cycle", name);
  if (++includeCount > MAX_INCLUDES)
    includeError("too many include files", name);

  FILE *f = file_open(name.c_str(), FILE_OPEN_READ);
  if (!f)
    syntaxError("can't open include file", &name);
  int64_t len = file_length(f);
  if (len >= 0 && len > MAX_INCLUDED_BYTES - includedBytes)
  {
    file_close(f);
    includeError("included text too large", name);
  }
  std::unique_ptr<char[]> text(new char[len > 0 ? len + 2 : 2]);
  bool ok = len >= 0 && (len == 0 || file_read(f, text.get(), int(len)) == len);
  file_close(f);
  if (!ok)
    syntaxError("error loading include file", &name);
  includedBytes += len;
  blank_nuls(text.get(), size_t(len));
  text[len] = INCLUDE_END;
  text[len + 1] = '\n';

  includers.push_back({buf, cur, end, std::move(ownText)});
  ownText = std::move(text);
  buf = ownText.get(), cur = 0, end = int(len) + 1;
  fileNames.push_back(std::move(name));
}

int DataBlockParser::lineAt(int pos)
{
  if (lineText != buf || pos < linePos)
    lineText = buf, linePos = 0, lineNo = 1;
  for (const char *p = buf + linePos, *e = buf + pos; (p = static_cast<const char *>(memchr(p, '\n', size_t(e - p)))) != nullptr; p++)
    lineNo++;
  linePos = pos;
  return lineNo;
}

void DataBlockParser::parse(DataBlock &root)
{
  BlkArena &memory = root.memory(); // every block read here is one of root's tree
  std::vector<DataBlock *> open = {&root};
  while (true)
  {
    retired.clear();
    skipWhite();
    if (atEnd())
    {
      // A missing "}" at the end is not an error, unless a value took it.
      if (swallowed.depth && open.size() >= swallowed.depth)
        swallowedBraceError();
      // Not an error, but a text cut short reads this way: what it lost is gone without a word else.
      if (open.size() > 1)
        report_file_problem(fileNames.front().c_str(), 0, "ends inside block \"%s\" (%d left open): the file may be cut short",
          open[1]->getBlockName(), int(open.size()) - 1);
      return;
    }
    if (ch() == '}')
    {
      if (open.size() == 1)
        syntaxError("unexpected '}' in top block");
      open.pop_back();
      if (open.size() < swallowed.depth)
        swallowed.depth = 0;
      cur++;
      continue;
    }
    // An identifier, or a quoted name (what the writer makes of a name no identifier can spell).
    bool quoted = ch() == '"' || ch() == '\'';
    const char *name;
    int nameLen;
    bool wide = false; // eight bytes from the name on lie in its own text
    if (quoted)
    {
      const char *q = readQuoted(nameLen, false);
      quotedName.assign(q, size_t(nameLen));
      name = quotedName.data();
    }
    else
    {
      const int start = cur;
      name = buf + start;
      if (!(nameLen = readIdent()))
        syntaxError("expected identifier");
      // Measured now: the blanks after the name may end an included file and bring back its includer.
      wide = start + 8 <= end + 1;
    }
    skipWhite();
    if (atEnd())
      syntaxError("unexpected EOF");
    DataBlock &blk = *open.back();
    if (ch() != '{' && ch() != ':')
    {
      if (quoted || nameLen != 7 || strncasecmp(name, "include", 7) != 0)
        syntaxError("syntax error");
      include();
      continue;
    }
    int nameId = names.idOf(*blk.nameMap, name, nameLen, wide);
    if (ch() == '{')
    {
      cur++;
      open.push_back(blk.appendChild(nameId));
      continue;
    }
    int type;
    // Most often a one-letter tag right between the ':' and the '='.
    if (cur + 2 < end && buf[cur + 2] == '=' && (type = one_letter_type(buf[cur + 1])) != 0)
      cur += 3;
    else
    {
      cur++;
      skipWhite();
      if (atEnd())
        syntaxError("expected type identifier");
      type = readType();
      skipWhite();
      if (atEnd())
        syntaxError("unexpected EOF");
      if (ch() != '=')
        syntaxError("expected '='");
      cur++;
    }
    skipWhite();
    if (atEnd())
      syntaxError("unexpected EOF");
    int len, valueAt = cur;
    const char *value = readValue(len);
    if (valueTookBrace && !swallowed.depth && open.size() > 1)
      swallowed = {open.size(), lineAt(valueAt), fileNames.back()};
    DataBlock::Param &p = blk.params.push(memory);
    p.nameId = nameId, p.type = type;
    memset(&p.v, 0, sizeof(p.v));
    if (type == DataBlock::TYPE_STRING)
    {
      p.v.s = memory.cloneString(value, size_t(len));
      continue;
    }
    if (type == DataBlock::TYPE_MATRIX)
      p.v.m = memory.newMatrix();
    if (!blk_convert_value(p, value, len))
      syntaxError("integer value out of range");
  }
}

bool DataBlock::loadText(std::vector<char> &text, const char *filename)
{
  reset();
  DataBlockParser parser(text, filename);
  parser.parse(*this);
  return true;
}

bool blk_parses_in_place(const char *text, int len) { return len > 0 && text[len - 1] == '\n'; }

void blk_parse_in_place(DataBlock &root, const char *text, int len, const char *filename)
{
  try
  {
    root.reset();
    DataBlockParser parser(text, len, filename);
    parser.parse(root);
  }
  catch (const NulInPlace &)
  {
    std::vector<char> copy;
    copy.reserve(size_t(len) + 1); // and the parser's line feed
    copy.assign(text, text + len);
    root.loadText(copy, filename);
  }
}

bool DataBlock::loadTextCopy(const char *text, int len, const char *filename)
{
  if (text && blk_parses_in_place(text, len))
  {
    blk_parse_in_place(*this, text, len, filename);
    return true;
  }
  std::vector<char> copy;
  copy.reserve(size_t(len > 0 ? len : 0) + 1); // and the parser's line feed
  copy.assign(text, text + (len > 0 ? len : 0));
  return loadText(copy, filename);
}
