// The ".blk" text writer: CR LF lines, two spaces of indentation per level.
#include <dataBlock/mvu_dataBlock.h>
#include "blkText.h"
#include <ioSys/mvu_fileIo.h>
#include <cstdarg>
#include <cstdio>
#include <string>

static void append_quoted(std::string &out, const char *s)
{
  out += '"';
  for (; *s; s++)
    switch (*s)
    {
      case '\t': out += "~t"; break;
      case '\n': out += "~n"; break;
      case '\r': out += "~r"; break;
      case '"': out += "~\""; break;
      case '~': out += "~~"; break;
      default: out += *s;
    }
  out += '"';
}

// A name no identifier can spell (empty, or with other characters) is written quoted; the reader takes it back.
static void append_name(std::string &out, const char *name)
{
  const char *s = name ? name : "";
  bool plain = *s != '\0';
  for (const char *p = s; *p && plain; p++)
    plain = blk_ident_char((unsigned char)*p);
  if (plain)
    out += s;
  else
    append_quoted(out, s);
}

static void append_fmt(std::string &out, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
static void append_fmt(std::string &out, const char *fmt, ...)
{
  char tmp[512];
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(tmp, sizeof(tmp), fmt, ap);
  va_end(ap);
  out.append(tmp, n < 0 ? 0 : n < int(sizeof(tmp)) ? n : int(sizeof(tmp)) - 1);
}

static void append_value(std::string &out, const DataBlock &blk, int i)
{
  switch (blk.getParamType(i))
  {
    case DataBlock::TYPE_STRING: append_quoted(out, blk.getStr(i)); break;
    case DataBlock::TYPE_INT: append_fmt(out, "%d", blk.getInt(i)); break;
    case DataBlock::TYPE_REAL: append_fmt(out, "%g", blk.getReal(i)); break;
    case DataBlock::TYPE_POINT2:
    {
      Point2 p = blk.getPoint2(i);
      append_fmt(out, "%g, %g", p.x, p.y);
      break;
    }
    case DataBlock::TYPE_POINT3:
    {
      Point3 p = blk.getPoint3(i);
      append_fmt(out, "%g, %g, %g", p.x, p.y, p.z);
      break;
    }
    case DataBlock::TYPE_POINT4:
    {
      Point4 p = blk.getPoint4(i);
      append_fmt(out, "%g, %g, %g, %g", p.x, p.y, p.z, p.w);
      break;
    }
    case DataBlock::TYPE_IPOINT2:
    {
      IPoint2 p = blk.getIPoint2(i);
      append_fmt(out, "%d, %d", p.x, p.y);
      break;
    }
    case DataBlock::TYPE_IPOINT3:
    {
      IPoint3 p = blk.getIPoint3(i);
      append_fmt(out, "%d, %d, %d", p.x, p.y, p.z);
      break;
    }
    case DataBlock::TYPE_BOOL: out += blk.getBool(i) ? "yes" : "no"; break;
    case DataBlock::TYPE_E3DCOLOR:
    {
      E3DCOLOR c = blk.getColor(i);
      append_fmt(out, "%d, %d, %d, %d", c.r(), c.g(), c.b(), c.a());
      break;
    }
    case DataBlock::TYPE_MATRIX:
    {
      TMatrix tm = blk.getTm(i);
      const Point3 *c = tm.col;
      append_fmt(out, "[[%g, %g, %g] [%g, %g, %g] [%g, %g, %g] [%g, %g, %g]]", c[0].x, c[0].y, c[0].z, c[1].x, c[1].y, c[1].z,
        c[2].x, c[2].y, c[2].z, c[3].x, c[3].y, c[3].z);
      break;
    }
  }
}

static void write_body(std::string &out, const DataBlock &blk, int level)
{
  std::string indent(size_t(level) * 2, ' ');
  for (int i = 0; i < blk.paramCount(); i++)
  {
    out += indent;
    append_name(out, blk.getParamName(i));
    out += ':';
    out += blk_type_tags[blk.getParamType(i)];
    out += '=';
    append_value(out, blk, i);
    out += "\r\n";
  }
  if (blk.paramCount() && blk.blockCount())
    out += indent + "\r\n";
  for (int i = 0; i < blk.blockCount(); i++)
  {
    const DataBlock *b = blk.getBlock(i);
    out += indent;
    append_name(out, b->getBlockName());
    out += "{\r\n";
    write_body(out, *b, level + 1);
    out += indent + "}\r\n";
    if (i + 1 < blk.blockCount())
      out += "\r\n";
  }
}

void DataBlock::saveText(IGenSave &cwr, int level) const
{
  std::string out;
  write_body(out, *this, level);
  cwr.write(out.data(), int(out.size()));
}

bool DataBlock::saveToTextFile(const char *filename) const
{
  NamedFileSaveStream cwr(filename);
  if (!cwr.fileHandle())
    return false;
  saveText(cwr, 0);
  return true;
}
