// The ".blk" text writer: CR LF lines, two spaces of indentation per level. Numbers are formatted
// with std::to_chars, which gives exactly the text of the printf formats the form names.
#include <dataBlock/mvu_dataBlock.h>
#include <nameMap/mvu_nameMap.h>
#include "blkArena.h"
#include "blkOut.h"
#include "blkText.h"
#include <ioSys/mvu_fileIo.h>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// Longest value text of a param other than a string: twelve "%g" numbers and their separators.
constexpr size_t MAX_VALUE = 12 * 16 + 32;

// Bytes a quoted string writes as an escape.
struct Escapes
{
  char of[256] = {};
  constexpr Escapes()
  {
    of[int('\t')] = 't', of[int('\n')] = 'n', of[int('\r')] = 'r', of[int('"')] = '"', of[int('~')] = '~';
  }
};
constexpr Escapes escapes;

void put_quoted(BlkOut &out, const char *s)
{
  out.putByte('"');
  for (;;)
  {
    const char *run = s;
    while (*run && !escapes.of[(unsigned char)*run])
      run++;
    out.put(s, size_t(run - s));
    if (!*run)
      break;
    char pair[2] = {'~', escapes.of[(unsigned char)*run]};
    out.put(pair, 2);
    s = run + 1;
  }
  out.putByte('"');
}

char *put_int(char *p, int v) { return std::to_chars(p, p + 12, v).ptr; }

// "%g" of the float: small whole numbers directly, the rest through to_chars' printf-exact form.
char *put_real(char *p, float v)
{
  if (v == std::trunc(v) && std::fabs(v) < 1e6f && !(v == 0 && std::signbit(v)))
    return put_int(p, int(v));
  if (!std::isfinite(v))
    return p + snprintf(p, 16, "%g", v);
  return std::to_chars(p, p + 32, double(v), std::chars_format::general, 6).ptr;
}

char *put_reals(char *p, const float *f, int n)
{
  for (int i = 0; i < n; i++)
  {
    if (i)
      *p++ = ',', *p++ = ' ';
    p = put_real(p, f[i]);
  }
  return p;
}

char *put_ints(char *p, const int32_t *v, int n)
{
  for (int i = 0; i < n; i++)
  {
    if (i)
      *p++ = ',', *p++ = ' ';
    p = put_int(p, v[i]);
  }
  return p;
}

char *put_value(char *p, const DataBlock::Param &param)
{
  const float *f = blk_floats(param);
  switch (param.type)
  {
    case DataBlock::TYPE_INT: return put_int(p, param.v.i);
    case DataBlock::TYPE_REAL: return put_real(p, param.v.r);
    case DataBlock::TYPE_POINT2: return put_reals(p, f, 2);
    case DataBlock::TYPE_POINT3: return put_reals(p, f, 3);
    case DataBlock::TYPE_POINT4: return put_reals(p, f, 4);
    case DataBlock::TYPE_IPOINT2: return put_ints(p, param.v.ip, 2);
    case DataBlock::TYPE_IPOINT3: return put_ints(p, param.v.ip, 3);
    case DataBlock::TYPE_BOOL: return param.v.b ? (memcpy(p, "yes", 3), p + 3) : (memcpy(p, "no", 2), p + 2);
    case DataBlock::TYPE_E3DCOLOR:
    {
      E3DCOLOR c(param.v.c);
      const int32_t rgba[4] = {c.r(), c.g(), c.b(), c.a()};
      return put_ints(p, rgba, 4);
    }
    case DataBlock::TYPE_MATRIX:
      *p++ = '[';
      for (int axis = 0; axis < 4; axis++)
      {
        if (axis)
          *p++ = ' ';
        *p++ = '[';
        p = put_reals(p, f + 3 * axis, 3);
        *p++ = ']';
      }
      *p++ = ']';
      return p;
  }
  return p;
}
} // namespace

struct DataBlockTextWriter
{
  // A name as written: plain when an identifier spells it, else quoted (the reader takes it back).
  struct Name
  {
    const char *text = nullptr;
    size_t len = 0;
    bool plain = false;
  };

  BlkOut out;
  const NameMap *rootMap = nullptr;
  std::vector<Name> rootNames; // the root map's names, filled as met (text null until then)

  DataBlockTextWriter(IGenSave &cwr, const DataBlock &root) : out(&cwr), rootMap(root.nameMap)
  {
    rootNames.resize(size_t(rootMap ? rootMap->nameCount() : 0));
  }

  static Name nameOf(const char *s)
  {
    Name n{s ? s : "", 0, false};
    n.len = strlen(n.text);
    n.plain = n.len > 0;
    for (size_t i = 0; i < n.len && n.plain; i++)
      n.plain = blk_ident_char((unsigned char)n.text[i]);
    return n;
  }

  Name name(const DataBlock &blk, int id)
  {
    if (blk.nameMap != rootMap || id < 0 || id >= int(rootNames.size()))
      return nameOf(blk.getName(id));
    Name &n = rootNames[size_t(id)];
    if (!n.text)
      n = nameOf(rootMap->getName(id));
    return n;
  }

  void putName(const Name &n)
  {
    if (n.plain)
      out.put(n.text, n.len);
    else
      put_quoted(out, n.text);
  }

  void putIndent(int level)
  {
    for (size_t left = size_t(level) * 2; left;)
    {
      size_t n = left < 256 ? left : 256;
      char *p = out.room(n);
      memset(p, ' ', n);
      out.end(p + n);
      left -= n;
    }
  }

  // Children lie apart in memory, where no hardware prefetcher finds them: while child i is
  // written, the next one's params and the one after it are fetched.
  static void prefetchAhead(const DataBlock &blk, int i)
  {
    if (i + 1 < blk.blockCount())
      __builtin_prefetch(blk.blocks[i + 1]->params.begin());
    if (i + 2 < blk.blockCount())
      __builtin_prefetch(blk.blocks[i + 2]);
  }

  void body(const DataBlock &blk, int level)
  {
    for (const DataBlock::Param &param : blk.params)
    {
      putIndent(level);
      putName(name(blk, param.nameId));
      const char *tag = blk_type_tags[param.type > 0 && param.type < DataBlock::TYPE_COUNT ? param.type : 0];
      char *p = out.room(MAX_VALUE + 8);
      *p++ = ':';
      while (*tag)
        *p++ = *tag++;
      *p++ = '=';
      if (param.type == DataBlock::TYPE_STRING)
      {
        out.end(p);
        put_quoted(out, param.v.s);
        p = out.room(2);
      }
      else
        p = put_value(p, param);
      *p++ = '\r', *p++ = '\n';
      out.end(p);
    }
    if (blk.paramCount() && blk.blockCount())
    {
      putIndent(level);
      out.put("\r\n", 2);
    }
    for (int i = 0; i < blk.blockCount(); i++)
    {
      const DataBlock &child = *blk.blocks[i];
      prefetchAhead(blk, i);
      putIndent(level);
      putName(name(child, child.nameId));
      out.put("{\r\n", 3);
      body(child, level + 1);
      putIndent(level);
      out.put("}\r\n", 3);
      if (i + 1 < blk.blockCount())
        out.put("\r\n", 2);
    }
  }
};

void DataBlock::saveText(IGenSave &cwr, int level) const
{
  DataBlockTextWriter writer(cwr, *this);
  writer.body(*this, level);
  writer.out.flush();
}

bool DataBlock::saveToTextFile(const char *filename) const
{
  NamedFileSaveStream cwr(filename);
  if (!cwr.fileHandle())
    return false;
  saveText(cwr, 0);
  return true;
}
