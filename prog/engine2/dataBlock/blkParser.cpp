// The ".blk" text reader: parses the whole text in one buffer, splicing included files into it.
#include <dataBlock/mvu_dataBlock.h>
#include "blkText.h"
#include <debug/mvu_fatal.h>
#include <osApiWrappers/mvu_files.h>
#include <osApiWrappers/mvu_path.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

const char *const blk_type_tags[12] = {"", "t", "i", "r", "p2", "p3", "p4", "ip2", "ip3", "b", "c", "m"};

// Replaces the directive of an included file's text; ends that file when parsing reaches it.
static constexpr char INCLUDE_END = '\0';

class DataBlockParser
{
public:
  DataBlockParser(std::vector<char> &text, const char *filename) : buf(text)
  {
    buf.push_back('\n'); // never parsed; lets the last line end like any other
    for (char &c : buf)
      if (c == '\0')
        c = ' ';
    end = int(buf.size()) - 1;
    includeStack.emplace_back(filename ? filename : "");
  }

  void parse(DataBlock &root);

private:
  std::vector<char> &buf;
  int cur = 0, end = 0;
  std::vector<std::string> includeStack; // the bottom is the file given to loadText

  [[noreturn]] static void syntaxError(const char *text)
  {
    set_fatal_location("ioSys/datablk", 87);
    fatal_error("%s", text);
  }
  bool atEnd() const { return cur >= end; }
  unsigned char ch(int at = 0) const { return (unsigned char)buf[cur + at]; }
  void leaveInclude()
  {
    if (includeStack.size() > 1)
      includeStack.pop_back();
  }
  void skipWhite(bool leave_includes = true);
  bool readName(std::string &name, bool &quoted);
  void readQuoted(std::string &out, bool skip_after);
  void readValue(std::string &out, bool skip_after = true);
  int readType();
  void addParam(DataBlock &blk, const std::string &name, int type, const std::string &value);
  void include(int directive_start);
};

void DataBlockParser::skipWhite(bool leave_includes)
{
  while (!atEnd())
  {
    unsigned char c = ch();
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 26)
      cur++;
    else if (c == INCLUDE_END && leave_includes)
    {
      leaveInclude();
      cur++;
    }
    else if (c == '/' && cur + 1 < end && ch(1) == '/')
    {
      // A line comment; it stops short of an include end so the file stack stays right.
      while (!atEnd() && ch() != '\n' && ch() != '\r' && ch() != INCLUDE_END)
        cur++;
      if (!atEnd() && ch() != INCLUDE_END)
        cur++;
    }
    else if (c == '/' && cur + 1 < end && ch(1) == '*')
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
            break;
        }
        else if (ch() == INCLUDE_END)
        {
          // The included file ends inside the comment; the comment goes on in the includer.
          if (!leave_includes)
            return;
          leaveInclude();
          cur++;
        }
        else
          cur++;
      }
    }
    else
      break;
  }
}

// An identifier, or a quoted name (what the writer makes of a name no identifier can spell).
bool DataBlockParser::readName(std::string &name, bool &quoted)
{
  name.clear();
  quoted = !atEnd() && (ch() == '"' || ch() == '\'');
  if (quoted)
  {
    readQuoted(name, false);
    return true;
  }
  int start = cur;
  while (!atEnd() && blk_ident_char(ch()))
    cur++;
  name.assign(buf.data() + start, cur - start);
  return !name.empty();
}

void DataBlockParser::readQuoted(std::string &out, bool skip_after)
{
  char quote = buf[cur++];
  for (;;)
  {
    if (atEnd())
      syntaxError("unexpected EOF");
    char c = buf[cur];
    if (c == quote)
    {
      cur++;
      break;
    }
    if (c == '\r' || c == '\n' || c == INCLUDE_END)
      syntaxError("unclosed string");
    if (c == '~')
    {
      if (cur + 1 >= end || buf[cur + 1] == INCLUDE_END)
        syntaxError("unclosed string");
      char e = buf[cur + 1];
      c = e == 'r' ? '\r' : e == 'n' ? '\n' : e == 't' ? '\t' : e;
      cur++;
    }
    out += c;
    cur++;
  }
  if (skip_after)
  {
    skipWhite();
    if (!atEnd() && ch() == ';')
      cur++;
  }
}

void DataBlockParser::readValue(std::string &out, bool skip_after)
{
  out.clear();
  if (ch() == '"' || ch() == '\'')
  {
    readQuoted(out, skip_after);
    return;
  }
  int start = cur;
  while (!atEnd() && ch() != ';' && ch() != '\r' && ch() != '\n' && ch() != INCLUDE_END)
    cur++;
  int stop = cur;
  while (stop > start && (buf[stop - 1] == ' ' || buf[stop - 1] == '\t'))
    stop--;
  out.assign(buf.data() + start, stop - start);
  // A value that runs to the very end of the text is complete as it stands.
  if (!atEnd() && ch() == ';')
    cur++;
}

int DataBlockParser::readType()
{
  int start = cur;
  while (!atEnd() && blk_ident_char(ch()))
    cur++;
  if (cur == start)
    syntaxError("expected type identifier");
  for (int t = DataBlock::TYPE_STRING; t < DataBlock::TYPE_COUNT; t++)
    if (size_t(cur - start) == strlen(blk_type_tags[t]) && memcmp(buf.data() + start, blk_type_tags[t], cur - start) == 0)
      return t;
  syntaxError("unknown type");
}

static bool text_is_true(const char *s)
{
  return strcasecmp(s, "yes") == 0 || strcasecmp(s, "on") == 0 || strcasecmp(s, "true") == 0 || strcmp(s, "1") == 0;
}

void DataBlockParser::addParam(DataBlock &blk, const std::string &name, int type, const std::string &value)
{
  const char *s = value.c_str();
  const char *n = name.c_str();
  switch (type)
  {
    case DataBlock::TYPE_STRING: blk.addStr(n, s); break;
    case DataBlock::TYPE_INT: blk.addInt(n, int(strtol(s, nullptr, 0))); break;
    case DataBlock::TYPE_REAL: blk.addReal(n, float(strtod(s, nullptr))); break;
    case DataBlock::TYPE_POINT2:
    {
      Point2 p;
      sscanf(s, " %f , %f", &p.x, &p.y);
      blk.addPoint2(n, p);
      break;
    }
    case DataBlock::TYPE_POINT3:
    {
      Point3 p;
      sscanf(s, " %f , %f , %f", &p.x, &p.y, &p.z);
      blk.addPoint3(n, p);
      break;
    }
    case DataBlock::TYPE_POINT4:
    {
      Point4 p;
      sscanf(s, " %f , %f , %f , %f", &p.x, &p.y, &p.z, &p.w);
      blk.addPoint4(n, p);
      break;
    }
    case DataBlock::TYPE_IPOINT2:
    {
      IPoint2 p;
      sscanf(s, " %i , %i", &p.x, &p.y);
      blk.addIPoint2(n, p);
      break;
    }
    case DataBlock::TYPE_IPOINT3:
    {
      IPoint3 p;
      sscanf(s, " %i , %i , %i", &p.x, &p.y, &p.z);
      blk.addIPoint3(n, p);
      break;
    }
    case DataBlock::TYPE_BOOL: blk.addBool(n, text_is_true(s)); break;
    case DataBlock::TYPE_E3DCOLOR:
    {
      int r = 255, g = 255, b = 255, a = 255;
      sscanf(s, " %d , %d , %d , %d", &r, &g, &b, &a);
      blk.addColor(n, E3DCOLOR(uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)));
      break;
    }
    case DataBlock::TYPE_MATRIX:
    {
      TMatrix tm = TMatrix::IDENT;
      Point3 *c = tm.col;
      sscanf(s, "[[ %f , %f , %f ] [ %f , %f , %f ] [ %f , %f , %f ] [ %f , %f , %f ]]", &c[0].x, &c[0].y, &c[0].z, &c[1].x,
        &c[1].y, &c[1].z, &c[2].x, &c[2].y, &c[2].z, &c[3].x, &c[3].y, &c[3].z);
      blk.addTm(n, tm);
      break;
    }
  }
}

void DataBlockParser::include(int directive_start)
{
  skipWhite();
  if (atEnd())
    syntaxError("unexpected EOF");
  std::string name;
  bool quoted = ch() == '"' || ch() == '\'';
  readValue(name, false);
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

  buf.erase(buf.begin() + directive_start, buf.begin() + cur);
  end -= cur - directive_start;
  buf.insert(buf.begin() + directive_start, INCLUDE_END);
  end++;
  cur = directive_start;

  const std::string &current = includeStack.back();
  if (!name.empty() && name[0] != '/' && name[0] != '\\')
  {
    size_t cut = current.find_last_of("/\\:");
    if (cut != std::string::npos)
      name = current.substr(0, cut + 1) + name;
  }
  for (const std::string &parsing : includeStack)
    if (!parsing.empty() && path_equal(parsing.c_str(), name.c_str()))
    {
      set_fatal_location("ioSys/datablk", 87);
      fatal_error("include cycle: %s", name.c_str());
    }
  includeStack.push_back(name);

  FILE *f = file_open(name.c_str(), FILE_OPEN_READ);
  if (!f)
    syntaxError("can't open include file");
  int len = file_length(f);
  std::vector<char> data(len > 0 ? len : 0);
  bool ok = len >= 0 && (len == 0 || file_read(f, data.data(), len) == len);
  file_close(f);
  if (!ok)
    syntaxError("error loading include file");
  for (char &c : data)
    if (c == '\0')
      c = ' ';
  buf.insert(buf.begin() + directive_start, data.begin(), data.end());
  end += len;
}

void DataBlockParser::parse(DataBlock &root)
{
  std::vector<DataBlock *> open = {&root};
  std::string name, value;
  while (true)
  {
    skipWhite();
    if (atEnd())
      return; // a missing "}" at the end is not an error
    if (ch() == '}')
    {
      if (open.size() == 1)
        syntaxError("unexpected '}' in top block");
      open.pop_back();
      cur++;
      continue;
    }
    int start = cur;
    bool quoted;
    if (!readName(name, quoted))
      syntaxError("expected identifier");
    skipWhite();
    if (atEnd())
      syntaxError("unexpected EOF");
    DataBlock &blk = *open.back();
    if (ch() == '{')
    {
      cur++;
      open.push_back(blk.addNewBlock(name.c_str()));
    }
    else if (ch() == ':')
    {
      cur++;
      skipWhite();
      if (atEnd())
        syntaxError("expected type identifier");
      int type = readType();
      skipWhite();
      if (atEnd())
        syntaxError("unexpected EOF");
      if (ch() != '=')
        syntaxError("expected '='");
      cur++;
      skipWhite();
      if (atEnd())
        syntaxError("unexpected EOF");
      readValue(value);
      addParam(blk, name, type, value);
    }
    else if (!quoted && strcasecmp(name.c_str(), "include") == 0)
      include(start);
    else
      syntaxError("syntax error");
  }
}

bool DataBlock::loadText(std::vector<char> &text, const char *filename)
{
  reset();
  DataBlockParser parser(text, filename);
  parser.parse(*this);
  return true;
}

bool DataBlock::loadTextCopy(const char *text, int len, const char *filename)
{
  std::vector<char> copy(text, text + (len > 0 ? len : 0));
  return loadText(copy, filename);
}
