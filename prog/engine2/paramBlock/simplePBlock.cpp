// Parameters keyed by four-character codes.
#include <paramBlock/mvu_simplePBlock.h>

#include <dataBlock/mvu_dataBlock.h>
#include <debug/mvu_fatal.h>
#include <util/mvu_string.h>

#include <string.h>

namespace
{
constexpr int STEP = 8;

// Copies the bytes out, so the raw storage needs no particular alignment for T. Nothing is checked
// here: the caller must have matched p.type to T.
template <class T> T read_value(const SimplePBlock::Param &p)
{
  T value;
  memcpy(&value, p.value, sizeof(T));
  return value;
}

// Zeroing first gives the bytes behind a narrow value, such as the one-byte bool, a defined
// content. T must fit in p.value.
template <class T> void write_value(SimplePBlock::Param &p, const T &value)
{
  memset(p.value, 0, sizeof(p.value));
  memcpy(p.value, &value, sizeof(T));
}

// Null stays null, which keeps "no string" apart from an empty one. The copy belongs to the caller
// and has to go back to string_allocator.
char *copy_string(const char *text)
{
  if (!text)
    return nullptr;
  size_t length = strlen(text) + 1;
  char *copy = static_cast<char *>(string_allocator->alloc(length));
  memcpy(copy, text, length);
  return copy;
}
} // namespace

// Gives back the string a parameter owns and takes it off the strings list, so that neither keeps
// a pointer to freed memory. Parameters of other types own nothing and are left alone.
void SimplePBlock::release(Param &p)
{
  if (p.type != DataBlock::TYPE_STRING)
    return;
  char *copy = read_value<char *>(p);
  char **held = static_cast<char **>(strings.data);
  for (int k = 0; copy && k < strings.count; k++)
    if (held[k] == copy)
    {
      dyn_array_erase(&strings, k, 1, sizeof(char *));
      break;
    }
  string_allocator->free(copy);
  write_value<char *>(p, nullptr);
}

SimplePBlock::SimplePBlock()
{
  dyn_array_init(&params, data_allocator);
  dyn_array_init(&strings, data_allocator);
}

SimplePBlock::~SimplePBlock()
{
  // Has to come before params is freed, since it walks that array to find the strings to release.
  clear();
  dyn_array_free(&params);
  dyn_array_free(&strings);
}

// Packs the first four characters with the first one in the low byte, padding a short name with
// spaces: "ab" gives 0x20206261, and a null name 0x20202020. Longer names are cut, so two that
// share their first four characters share an id. The cast to uint8_t keeps a negative char from
// spreading its sign into the higher bytes.
uint32_t SimplePBlock::makeId(const char *name)
{
  uint32_t id = 0;
  for (int k = 0; k < 4; k++)
  {
    char ch = name && *name ? *name++ : ' ';
    id |= uint32_t(uint8_t(ch)) << (8 * k);
  }
  return id;
}

// The result points into the params array, so it must not be kept across an append, which may move
// the array, or across clear.
SimplePBlock::Param *SimplePBlock::find(uint32_t id) const
{
  Param *list = static_cast<Param *>(params.data);
  for (int k = 0; k < params.count; k++)
    if (list[k].id == id)
      return &list[k];
  return nullptr;
}

// The first set fixes a parameter's type. If the id exists with another type the result is null,
// and the setters then leave the old value and drop the new one without a message. An unknown id
// is appended with a zeroed value.
SimplePBlock::Param *SimplePBlock::slot(uint32_t id, int type)
{
  if (Param *p = find(id))
    return p->type == type ? p : nullptr;
  Param fresh = {id, type, {}};
  int index = dyn_array_append(&params, &fresh, sizeof(Param), STEP);
  return index < 0 ? nullptr : &static_cast<Param *>(params.data)[index];
}

void SimplePBlock::setStr(uint32_t id, const char *value)
{
  if (Param *p = slot(id, DataBlock::TYPE_STRING))
  {
    release(*p);
    char *copy = copy_string(value);
    if (copy)
      dyn_array_append(&strings, &copy, sizeof(char *), STEP);
    // p is still good here, because the append above went to strings and not to params.
    write_value(*p, copy);
  }
}

void SimplePBlock::setInt(uint32_t id, int value)
{
  if (Param *p = slot(id, DataBlock::TYPE_INT))
    write_value(*p, int32_t(value));
}

void SimplePBlock::setReal(uint32_t id, float value)
{
  if (Param *p = slot(id, DataBlock::TYPE_REAL))
    write_value(*p, value);
}

void SimplePBlock::setPoint3(uint32_t id, const Point3 &value)
{
  if (Param *p = slot(id, DataBlock::TYPE_POINT3))
    write_value(*p, value);
}

void SimplePBlock::setBool(uint32_t id, bool value)
{
  if (Param *p = slot(id, DataBlock::TYPE_BOOL))
    write_value(*p, uint8_t(value ? 1 : 0));
}

void SimplePBlock::setColor(uint32_t id, E3DCOLOR value)
{
  if (Param *p = slot(id, DataBlock::TYPE_E3DCOLOR))
    write_value(*p, value.u);
}

// The text stays owned by this block and lasts until the same id is set again or the block is
// cleared or destroyed. def is returned for an absent id or another type; a string that was set to
// null comes back as null, not as def.
const char *SimplePBlock::getStr(uint32_t id, const char *def) const
{
  const Param *p = find(id);
  return p && p->type == DataBlock::TYPE_STRING ? read_value<const char *>(*p) : def;
}

int SimplePBlock::getInt(uint32_t id, int def) const
{
  const Param *p = find(id);
  return p && p->type == DataBlock::TYPE_INT ? read_value<int32_t>(*p) : def;
}

float SimplePBlock::getReal(uint32_t id, float def) const
{
  const Param *p = find(id);
  return p && p->type == DataBlock::TYPE_REAL ? read_value<float>(*p) : def;
}

// Unlike the other numeric getters this one returns a pointer into the parameter's own storage.
// Use it before a new id is added or the block is cleared.
const Point3 *SimplePBlock::getPoint3(uint32_t id, const Point3 *def) const
{
  const Param *p = find(id);
  return p && p->type == DataBlock::TYPE_POINT3 ? reinterpret_cast<const Point3 *>(p->value) : def;
}

void SimplePBlock::clear()
{
  Param *list = static_cast<Param *>(params.data);
  for (int k = 0; k < params.count; k++)
    release(list[k]);
  // Only the count is reset, after the strings are released; the array's memory is kept for the
  // next parameters.
  params.count = 0;
}

// Replaces the whole content. Since ids hold four characters, block names with the same start meet
// in one parameter: with equal types the later value wins, with different types the earlier one
// stays.
void SimplePBlock::loadFromDataBlock(const DataBlock &block)
{
  clear();
  for (int i = 0; i < block.paramCount(); i++)
  {
    uint32_t id = makeId(block.getParamName(i));
    switch (block.getParamType(i))
    {
      case DataBlock::TYPE_STRING: setStr(id, block.getStr(i)); break;
      case DataBlock::TYPE_INT: setInt(id, block.getInt(i)); break;
      case DataBlock::TYPE_REAL: setReal(id, block.getReal(i)); break;
      case DataBlock::TYPE_POINT3: setPoint3(id, block.getPoint3(i)); break;
      case DataBlock::TYPE_BOOL: setBool(id, block.getBool(i)); break;
      case DataBlock::TYPE_E3DCOLOR: setColor(id, block.getColor(i)); break;
      default:
        set_fatal_location("coreUtil/simplePBlock", 64);
        fatal_error("param type %d of param %s in %s is not supported!", block.getParamType(i), param_name_text(block, i),
          block_name_text(block));
    }
  }
}

void SimplePBlock::dump(DynString &out) const
{
  out.printf(128, "count=%d", params.count);
  for (int k = 0; k < params.count; k++)
  {
    const Param &p = param(k);
    // Takes the id apart low byte first, the reverse of makeId, so 0x20206261 prints as "ab" and
    // two spaces.
    char c[4] = {char(p.id), char(p.id >> 8), char(p.id >> 16), char(p.id >> 24)};
    switch (p.type)
    {
      case DataBlock::TYPE_STRING:
        out.appendPrintf(1024, " %c%c%c%c(%d):s=%s", c[0], c[1], c[2], c[3], k, read_value<char *>(p));
        break;
      case DataBlock::TYPE_INT:
        out.appendPrintf(1024, " %c%c%c%c(%d):i=%i", c[0], c[1], c[2], c[3], k, read_value<int32_t>(p));
        break;
      case DataBlock::TYPE_REAL:
        out.appendPrintf(1024, " %c%c%c%c(%d):r=%.4f", c[0], c[1], c[2], c[3], k, double(read_value<float>(p)));
        break;
      case DataBlock::TYPE_POINT3:
      {
        Point3 v = read_value<Point3>(p);
        out.appendPrintf(1024, " %c%c%c%c(%d):p=(%.4f %.4f %.4f)", c[0], c[1], c[2], c[3], k, double(v.x), double(v.y),
          double(v.z));
        break;
      }
      case DataBlock::TYPE_BOOL:
        out.appendPrintf(1024, " %c%c%c%c(%d):b=%s", c[0], c[1], c[2], c[3], k, p.value[0] ? "true" : "false");
        break;
      case DataBlock::TYPE_E3DCOLOR:
      {
        E3DCOLOR v(read_value<uint32_t>(p));
        out.appendPrintf(1024, " %c%c%c%c(%d):c=(%d %d %d %d)", c[0], c[1], c[2], c[3], k, v.r(), v.g(), v.b(), v.a());
        break;
      }
      default: out.appendPrintf(1024, " %c%c%c%c(%d):?#???", c[0], c[1], c[2], c[3], k);
    }
  }
}
