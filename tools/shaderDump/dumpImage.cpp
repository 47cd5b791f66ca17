// Lays a compiled dump out: header and directory, then every table and its data, each aligned to 4.
#include "dumpImage.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>

using namespace shdump;

namespace
{
// Turns a DumpModel into the bytes of a stored dump. Writer walks the model and hands each piece
// to Image, which appends it and answers with its offset, so data has to be stored before the
// record that refers to it. The Header is filled along the way and copied over the reserved start
// last, once the offsets are known. write_dump_image runs one Writer and throws when a count
// doesn't fit the 16-bit indices.
class Image
{
public:
  Image() : bytes(HEADER_SIZE, 0) {}
  std::vector<uint8_t> bytes;

  // Appends raw bytes at a 4-byte boundary; the offset.
  uint32_t put(const void *data, size_t size)
  {
    // Pads the end with zeros up to a multiple of 4: a size of 129 becomes 132, and 132 stays.
    bytes.resize((bytes.size() + 3) & ~size_t(3), 0);
    const uint32_t ofs = uint32_t(bytes.size());
    bytes.insert(bytes.end(), static_cast<const uint8_t *>(data), static_cast<const uint8_t *>(data) + size);
    return ofs;
  }
  template <class T>
  Ref table(const std::vector<T> &v)
  {
    // An empty table takes no room; offset 0 lies in the header, so it can't be confused with
    // stored data.
    return v.empty() ? Ref{0, 0} : Ref{put(v.data(), v.size() * sizeof(T)), int32_t(v.size())};
  }
  uint32_t string(const std::string &s) { return put(s.c_str(), s.size() + 1); }
};

class Writer
{
public:
  // The copy keeps the set's order, so a name's position in the stored table equals what name_id
  // answers.
  explicit Writer(const DumpModel &m) : m(m), names(m.names.begin(), m.names.end()) {}

  std::vector<uint8_t> run()
  {
    Header h = {};
    h.magic1 = MAGIC1, h.magic2 = MAGIC2, h.version = VERSION;
    h.tables[TAB_VAR_NAMES] = name_table(names);
    std::vector<std::string> classNames;
    for (const ClassDef &c : m.classes)
      classNames.push_back(c.name);
    h.tables[TAB_CLASS_NAMES] = name_table(classNames);
    globals(h);
    h.tables[TAB_INTERVALS] = intervals();
    h.tables[TAB_VPROG] = code(m.vprogs, h.tables[TAB_VPROG_HANDLES]);
    h.tables[TAB_FSH] = code(m.fshs, h.tables[TAB_FSH_HANDLES]);
    std::vector<Ref> programs;
    // An empty program still takes a slot, as {0, 0}, so later programs keep their indices.
    for (const std::vector<uint32_t> &p : m.programs)
      programs.push_back(img.table(p));
    h.tables[TAB_STCODE] = img.table(programs);
    h.tables[TAB_REGISTERS] = {0, m.registers};
    // shader_class stores its own tables as it runs, so the records are gathered here and written
    // afterwards as one unbroken array.
    std::vector<Class> classes;
    for (size_t i = 0; i < m.classes.size(); i++)
      classes.push_back(shader_class(m.classes[i], int16_t(i)));
    h.tables[TAB_CLASSES] = img.table(classes);
    // The first 16 bytes don't count as payload: an image of 128 bytes gives 112.
    h.payloadSize = uint32_t(img.bytes.size() - 16);
    memcpy(img.bytes.data(), &h, sizeof(h));
    return img.bytes;
  }

private:
  const DumpModel &m;
  std::vector<std::string> names;
  Image img;

  uint16_t name_id(const std::string &name) const
  {
    // The name must be in the set; a missing one would give the number of names, an index past the
    // table.
    return uint16_t(std::distance(m.names.begin(), m.names.find(name)));
  }

  Ref name_table(const std::vector<std::string> &list)
  {
    std::vector<uint32_t> offsets;
    for (const std::string &s : list)
      offsets.push_back(img.string(s));
    return img.table(offsets);
  }

  void globals(Header &h)
  {
    std::vector<GlobalVar> table;
    std::vector<GlobalMapEntry> map;
    for (size_t i = 0; i < m.globals.size(); i++)
    {
      const GlobalDef &g = m.globals[i];
      table.push_back({img.put(g.value.data(), g.value.size()), name_id(g.name), uint8_t(g.type), 0});
      map.push_back({name_id(g.name), uint16_t(i)});
    }
    // Ordered by name id while each entry keeps the global's position: globals "b", "a" with name
    // ids 1, 0 give the entries (0, 1), (1, 0).
    std::sort(map.begin(), map.end(), [](const GlobalMapEntry &a, const GlobalMapEntry &b) { return a.nameId < b.nameId; });
    h.tables[TAB_GLOBALS] = img.table(table);
    h.tables[TAB_GLOBAL_MAP] = img.table(map);
  }

  Ref intervals()
  {
    std::vector<Interval> table;
    for (const IntervalDef &d : m.intervals)
    {
      const uint32_t bounds = d.bounds.empty() ? ABSENT : img.put(d.bounds.data(), d.bounds.size() * 4);
      // For kind 0 the 16-bit field holds the condition id, otherwise the name id of the variable.
      table.push_back({bounds, uint16_t(d.kind ? name_id(d.var) : d.conditionId), uint8_t(d.kind), uint8_t(d.bounds.size())});
    }
    return img.table(table);
  }

  Ref code(const std::vector<std::vector<uint32_t>> &shaders, Ref &handles)
  {
    std::vector<Ref> table;
    // The count is in bytes here, not in elements as table() gives it: 5 words make 20.
    for (const std::vector<uint32_t> &words : shaders)
      table.push_back({img.put(words.data(), words.size() * 4), int32_t(words.size() * 4)});
    handles = img.table(std::vector<int32_t>(shaders.size(), -1));
    return img.table(table);
  }

  uint32_t pass(const PassDef &p)
  {
    if (p.draw < 0)
      return ABSENT;
    // An index of -1 turns into 0xFFFF in its 16-bit field, which is why no real shader may have
    // that index.
    const PassCode code = {uint16_t(p.vs), uint16_t(p.ps), uint16_t(p.draw), uint16_t(p.block)};
    return img.put(&code, sizeof(code));
  }

  Class shader_class(const ClassDef &c, int16_t index)
  {
    Class out = {};
    out.staticMap = img.table(c.staticMap);
    out.staticSelect = img.table(c.staticSelect);
    out.staticMapMode = c.staticMapMode;
    std::vector<StaticVarDesc> vars;
    for (const StaticVarDef &v : c.vars)
      vars.push_back({img.put(v.defaultValue.data(), v.defaultValue.size()), name_id(v.name), uint8_t(v.type), uint8_t(v.flag)});
    out.staticVars = img.table(vars);
    std::vector<DynVariant> dyns;
    for (const DynDef &d : c.dyns)
      dyns.push_back({{pass(d.pass[0]), pass(d.pass[1])}, img.table(d.capture), img.table(d.bindings)});
    out.dynVariants = img.table(dyns);
    std::vector<VariantCode> variants;
    for (const VariantDef &v : c.variants)
    {
      VariantCode vc = {};
      vc.dynMap = img.table(v.dynMap);
      vc.dynSelect = img.table(v.dynSelect);
      vc.dynMapMode = v.dynMapMode;
      // Variants don't store dynamic variants of their own but point into the class's table, so
      // that table has to be written first. With firstDyn 2 the offset is two records past its
      // start.
      vc.dynVariants = v.dynCount ? Ref{out.dynVariants.ofs + uint32_t(v.firstDyn * sizeof(DynVariant)), v.dynCount} : Ref{0, 0};
      vc.varBindings = img.table(v.bindings);
      vc.channels = img.table(v.channels);
      // Counts single values, two to a pair: 3 pairs give 6.
      vc.initCode = v.init.empty() ? Ref{0, 0} : Ref{img.put(v.init.data(), v.init.size() * sizeof(InitPair)), int32_t(2 * v.init.size())};
      vc.varBlockSize = v.blockSize, vc.lightmapOfs = v.lightmapOfs, vc.flags = v.flags, vc.vertexSize = v.vertexSize;
      variants.push_back(vc);
    }
    out.variants = img.table(variants);
    out.namePtr = 0;
    out.nameIndex = index;
    out.classValue = c.classValue;
    return out;
  }
};
} // namespace

std::vector<uint8_t> write_dump_image(const DumpModel &m)
{
  std::vector<uint8_t> bytes = Writer(m).run();
  // Indices are narrowed without a check during the layout; throwing here keeps an image with
  // wrapped ones from reaching the caller.
  if (m.names.size() > 0xFFFF || m.programs.size() > 0xFFFF || m.vprogs.size() >= 0xFFFF || m.fshs.size() >= 0xFFFF)
    throw std::runtime_error("too many names, programs or shaders for 16-bit indices");
  return bytes;
}
