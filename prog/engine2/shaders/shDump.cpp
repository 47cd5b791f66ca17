// Reading the shader dump: the header test, the checks of every stored offset, count and index
// against the file, and the native records built beside the image (mvu_shaders.h).
#include "shDump_local.h"

#include <ioSys/mvu_genIo.h>
#include <shaders/mvu_shStcodeOps.h>

#include <algorithm>
#include <stdlib.h>
#include <string.h>

using namespace shdump;

// Loads a shader dump into one aligned memory block and builds native records beside it that point
// into the block wherever the stored bytes can be used as they are. ShaderDump::load() reads the
// file and tests the header, then Builder converts the tables, the classes and their variants,
// with ImageReader turning stored offsets into pointers. A failed check clears the shared ok flag,
// later steps stop on it, and load() then drops everything. The steps depend on their order,
// because later records are checked against the sizes and types of earlier ones. The views in
// ShaderDump are filled by publish() once the checks have passed.
ShaderDump shader_dump;

namespace
{
// Checked views of the file image; every failed check makes the whole load fail.
class ImageReader
{
public:
  // Keeps the pointer without copying, so the block has to outlive the reader and the pointers it
  // gives out.
  ImageReader(const uint8_t *image, int size) : image(image), size(uint32_t(size)) {}

  // Goes from true to false and not back, so a caller may run several checks in a row and test it
  // once afterwards.
  bool ok = true;

  // A counted offset: null for count 0, else count elements of elemSize bytes inside the file.
  template <class T = uint8_t>
  T *counted(const Ref &ref, int elemSize, int align)
  {
    // The offset is not looked at when the count is 0. A negative count is not caught here but in
    // span().
    if (ref.count == 0)
      return nullptr;
    return static_cast<T *>(span(ref.ofs, ref.count, elemSize, align));
  }
  // A single offset: null when absent, else bytes inside the file.
  template <class T = uint8_t>
  T *single(uint32_t ofs, int bytes, int align)
  {
    // Absence is not a failure and leaves ok as it was; a caller that needs the data has to test
    // for null, as name() and intervals() do.
    if (ofs == ABSENT)
      return nullptr;
    return static_cast<T *>(span(ofs, 1, bytes, align));
  }
  const char *name(uint32_t ofs)
  {
    const char *s = single<const char>(ofs, 1, 1);
    // Here an absent offset is a failure. The terminator must lie between ofs and the end of the
    // file, so that string functions stop inside the image; size - ofs cannot wrap because
    // single() has already placed ofs inside.
    if (!s || !memchr(s, 0, size - ofs))
      return fail<const char>();
    return s;
  }
  template <class T>
  T *fail()
  {
    ok = false;
    return nullptr;
  }
  bool check(bool condition)
  {
    // The result tells about this condition alone, while ok also remembers earlier failures.
    // Callers use the result to guard an index they are about to use.
    ok = ok && condition;
    return condition;
  }
  uint32_t offsetOf(const void *p) const { return uint32_t(static_cast<const uint8_t *>(p) - image); }

private:
  const uint8_t *image;
  uint32_t size;

  void *span(uint32_t ofs, int64_t count, int elemSize, int align)
  {
    // ofs > size is tested before size - ofs is formed, so the unsigned subtraction cannot wrap,
    // and the product is taken in 64 bits. In a 100-byte file, offset 96 has room for one 4-byte
    // element but not for two. Aligning the offset aligns the address too, because load() puts the
    // image on a 16-byte boundary.
    if (count < 0 || ofs % uint32_t(align) != 0 || ofs > size || uint64_t(count) * uint32_t(elemSize) > size - ofs)
      return fail<void>();
    return const_cast<uint8_t *>(image + ofs);
  }
};

// Element i of a stored array, at any alignment.
constexpr int MAX_REGISTERS = 0x10000 + 16, MAX_VAR_BLOCK = 0x10000 + 16;

// Copies the element with memcpy, since tables checked with alignment 1 may start at an address
// where reading through a T pointer is undefined. The caller must have checked the table and kept
// i below its count.
template <class T>
T record(const uint8_t *p, int i)
{
  T v;
  memcpy(&v, p + size_t(i) * sizeof(T), sizeof(T));
  return v;
}

bool read_header(const Header &h, int fileSize)
{
  // The payload size excludes 16 bytes, so a 1000-byte file must state 984. The sum is made in 64
  // bits so that a huge stored size cannot overflow.
  return h.magic1 == MAGIC1 && h.magic2 == MAGIC2 && h.version == VERSION && int64_t(h.payloadSize) + 16 == fileSize;
}

// Carries one load from image to native records. tables() has to run before classes(), which
// indexes the names, intervals, programs and globals it made; unbound_programs() needs the
// globals' types, and publish() comes last.
struct Builder
{
  ShaderDump &d;
  ShaderDumpSide &side;
  ImageReader rd;
  const Header &h;

  void tables()
  {
    const uint8_t *stcode = rd.counted(h.tables[TAB_STCODE], sizeof(Ref), 4);
    const uint8_t *vprog = rd.counted(h.tables[TAB_VPROG], sizeof(Ref), 4);
    const uint8_t *fsh = rd.counted(h.tables[TAB_FSH], sizeof(Ref), 4);
    // The handle tables only have to lie in the file: the handles themselves are made at run time.
    rd.counted(h.tables[TAB_VPROG_HANDLES], 4, 4);
    rd.counted(h.tables[TAB_FSH_HANDLES], 4, 4);
    // The run-time handle arrays are sized from the program counts below, so the stored handle
    // tables must agree with them.
    rd.check(h.tables[TAB_VPROG_HANDLES].count == h.tables[TAB_VPROG].count &&
             h.tables[TAB_FSH_HANDLES].count == h.tables[TAB_FSH].count);
    d.unused = {nullptr, h.tables[TAB_UNUSED].count}; // never read
    // Used in place rather than copied; alignment 2 is asked for because global_map() reads the
    // entries as 16-bit words.
    d.globalMap = {rd.counted<const GlobalMapEntry>(h.tables[TAB_GLOBAL_MAP], sizeof(GlobalMapEntry), 2),
      h.tables[TAB_GLOBAL_MAP].count};
    // No instruction names a slot past a 16-bit register number and its 16-slot block.
    d.registerCount = h.tables[TAB_REGISTERS].count;
    rd.check(d.registerCount >= 0 && d.registerCount <= MAX_REGISTERS);
    if (!rd.ok)
      return;

    // From here on the counts are known to be non-negative and to fit in the file, so the casts to
    // size_t cannot produce huge sizes. -1 marks a handle not yet created.
    side.vprogHandles.assign(size_t(h.tables[TAB_VPROG].count), -1);
    side.fshHandles.assign(size_t(h.tables[TAB_FSH].count), -1);
    state_code(stcode, h.tables[TAB_STCODE].count);
    code_table(vprog, h.tables[TAB_VPROG].count, side.vprog);
    code_table(fsh, h.tables[TAB_FSH].count, side.fsh);
    intervals();
    // Variable names come before globals() and global_map(), which check name ids against their
    // number.
    names(h.tables[TAB_VAR_NAMES], side.varNames);
    globals();
    names(h.tables[TAB_CLASS_NAMES], side.classNames);
    global_map();
  }

  // Programs are copied out of the image: VPR_ARRAY completes its count in place, and tables of the
  // file may overlap, so no write may land in what another record was checked to hold.
  void state_code(const uint8_t *table, int count)
  {
    // The first pass checks the programs and adds up their words, so that stcodeWords gets its
    // final size before pointers into it are taken; growing it later would leave them dangling.
    // Counts 3, 0 and 5 give 8 words, with the programs at 0, null and 3.
    size_t words = 0;
    for (int i = 0; i < count && rd.ok; i++)
      if (rd.counted(record<Ref>(table, i), 4, 4))
        words += size_t(record<Ref>(table, i).count);
    if (!rd.ok)
      return;
    side.stcodeWords.resize(words);
    side.stcode.resize(size_t(count));
    words = 0;
    for (int i = 0; i < count; i++)
    {
      const Ref r = record<Ref>(table, i);
      // An empty program gets null, because words may already equal the size of the array and
      // indexing there would be out of range.
      uint32_t *to = r.count ? &side.stcodeWords[words] : nullptr;
      if (to)
        memcpy(to, rd.counted(r, 4, 4), size_t(r.count) * 4);
      side.stcode[size_t(i)] = {to, r.count};
      words += size_t(r.count);
    }
  }

  // Byte code: a length in bytes, whole words ending with the end token.
  void code_table(const uint8_t *table, int count, std::vector<ShaderBytecode> &out)
  {
    out.resize(size_t(count));
    for (int i = 0; i < count && rd.ok; i++)
    {
      const Ref r = record<Ref>(table, i);
      if (!rd.check(r.count > 0 && r.count % 4 == 0))
        return;
      const uint32_t *words = rd.single<const uint32_t>(r.ofs, r.count, 4);
      // The count is in bytes and was found to be a positive multiple of 4, so the last word
      // exists: for 12 bytes it is words[2].
      if (words && !rd.check(words[r.count / 4 - 1] == 0x0000FFFF))
        return;
      out[size_t(i)] = {words, r.count};
    }
  }

  void intervals()
  {
    const uint8_t *t = rd.counted(h.tables[TAB_INTERVALS], sizeof(Interval), 1);
    if (!rd.ok)
      return;
    side.intervals.resize(size_t(h.tables[TAB_INTERVALS].count));
    for (size_t i = 0; i < side.intervals.size() && rd.ok; i++)
    {
      const Interval v = record<Interval>(t, int(i));
      const float *bounds = rd.single<const float>(v.boundsOfs, 4 * v.boundCount, 4);
      // Missing bounds are accepted only for an interval with no bounds; otherwise the count would
      // go with a null pointer.
      rd.check(bounds || !v.boundCount);
      side.intervals[i] = {bounds, v.id, v.kind, v.boundCount};
    }
  }

  void names(const Ref &table, std::vector<const char *> &out)
  {
    const uint8_t *t = rd.counted(table, 4, 1);
    if (!rd.ok)
      return;
    // The entries point into the image, so the names live exactly as long as it does.
    out.resize(size_t(table.count));
    for (size_t i = 0; i < out.size() && rd.ok; i++)
      out[i] = rd.name(record<uint32_t>(t, int(i)));
  }

  void globals()
  {
    const uint8_t *t = rd.counted(h.tables[TAB_GLOBALS], sizeof(GlobalVar), 1);
    const int count = h.tables[TAB_GLOBALS].count;
    if (!rd.ok)
      return;
    // These arrays get their full size up front because side.globals keeps pointers into
    // globalValues.
    side.globals.resize(size_t(count));
    side.globalValues.assign(size_t(count), {});
    side.globalTypes.assign(size_t(count), 0);
    for (int i = 0; i < count && rd.ok; i++)
    {
      const GlobalVar g = record<GlobalVar>(t, i);
      // Has to precede the size lookup and the stored name id, since both rely on a known type and
      // an existing name.
      if (!rd.check(g.type <= VT_TEXTURE && g.nameId < side.varNames.size()))
        return;
      ShaderGlobalSlot &slot = side.globalValues[size_t(i)];
      if (g.type == VT_TEXTURE)
        *reinterpret_cast<ShaderTexVar *>(slot.bytes) = {BAD_TEXTUREID, nullptr}; // ids are not kept across runs
      else if (const uint8_t *value = rd.single<const uint8_t>(g.valueOfs, stored_value_size(g.type), 1))
        memcpy(slot.bytes, value, size_t(stored_value_size(g.type)));
      side.globals[size_t(i)] = {slot.bytes, g.nameId, g.type, g.reserved};
      // Types are also kept as a plain array because the operand checks take them through
      // StcodeLimits, indexed by global.
      side.globalTypes[size_t(i)] = g.type;
    }
  }

  void global_map()
  {
    for (int i = 0; i < d.globalMap.count && rd.ok; i++)
      rd.check(d.globalMap.data[i].slot < side.globals.size() && d.globalMap.data[i].nameId < side.varNames.size());
    if (!rd.ok)
      return;
    // Gives a direct lookup from name id to global slot, with -1 for names that are not in the
    // map.
    side.globalSlots.assign(side.varNames.size(), -1);
    // Map keys have 16 bits, so ids above 0xFFFF keep -1; without the limit, id 65536 would wrap
    // to 0 and find another name's slot.
    for (size_t n = 0; n < side.globalSlots.size() && n <= 0xFFFF; n++)
    {
      // The step of 2 words makes the search compare the first word of each entry, which relies on
      // the map being sorted by it.
      const int i = find_sorted_u16(reinterpret_cast<const uint16_t *>(d.globalMap.data), d.globalMap.count, 2, uint16_t(n));
      side.globalSlots[n] = i < 0 ? -1 : d.globalMap.data[i].slot;
    }
  }

  void classes()
  {
    const uint8_t *t = rd.counted(h.tables[TAB_CLASSES], sizeof(Class), 1);
    const int count = h.tables[TAB_CLASSES].count;
    if (!rd.ok || !rd.check(count == int(side.classNames.size())))
      return;
    // The first pass totals the records of the classes so that the shared arrays are sized once.
    // The second hands each class its slice: with 3 and 2 variants, the first class starts at
    // index 0 and the second at 3.
    size_t variants = 0, dyn = 0, vars = 0;
    for (int i = 0; i < count; i++)
    {
      const Class c = record<Class>(t, i);
      // The spans first, so that the native arrays are never larger than the file can describe.
      rd.counted(c.variants, sizeof(VariantCode), 1);
      rd.counted(c.dynVariants, sizeof(DynVariant), 1);
      rd.counted(c.staticVars, sizeof(StaticVarDesc), 1);
      if (!rd.ok)
        return;
      variants += size_t(c.variants.count), dyn += size_t(c.dynVariants.count), vars += size_t(c.staticVars.count);
    }
    side.classes.resize(size_t(count));
    side.variants.resize(variants);
    side.dynVariants.resize(dyn);
    side.staticVars.resize(vars);
    variants = dyn = vars = 0;
    for (int i = 0; i < count && rd.ok; i++)
    {
      const Class c = record<Class>(t, i);
      ShaderClass &out = side.classes[size_t(i)];
      out = {};
      // An empty slice stays null, since its start may lie one past the end of the shared array.
      out.variants = c.variants.count ? &side.variants[variants] : nullptr;
      out.dynVariants = c.dynVariants.count ? &side.dynVariants[dyn] : nullptr;
      out.staticVars = c.staticVars.count ? &side.staticVars[vars] : nullptr;
      variants += size_t(c.variants.count), dyn += size_t(c.dynVariants.count), vars += size_t(c.staticVars.count);
      one_class(c, out);
    }
  }

  void selection(const Ref &ref, const ShaderSelectEntry *&list, int &count)
  {
    // The stored entries are read in place through the native type, so SelectEntry and
    // ShaderSelectEntry must have the same layout.
    list = rd.counted<const ShaderSelectEntry>(ref, sizeof(SelectEntry), 1);
    count = ref.count;
    for (int i = 0; i < count && rd.ok; i++)
      rd.check(list[i].interval < side.intervals.size());
  }

  // Fills static variables and dynamic variants before the variants, because variant() reads the
  // variables' types and points into the dynamic variants. The array pointers in out were set by
  // classes().
  void one_class(const Class &c, ShaderClass &out)
  {
    out.variantCount = c.variants.count;
    out.staticMap = rd.counted<const uint16_t>(c.staticMap, 2, 2);
    out.staticMapCount = c.staticMap.count;
    selection(c.staticSelect, out.staticSelect, out.staticSelectCount);
    out.staticMapMode = c.staticMapMode;
    out.staticVarCount = c.staticVars.count;
    const uint8_t *vars = rd.counted(c.staticVars, sizeof(StaticVarDesc), 1);
    for (int i = 0; i < out.staticVarCount && rd.ok; i++)
    {
      const StaticVarDesc v = record<StaticVarDesc>(vars, i);
      rd.check(v.type <= VT_TEXTURE && v.nameId < side.varNames.size());
      // The default stays in the image; a variable without one gets a null pointer.
      out.staticVars[i] = {rd.single<const void>(v.defaultOfs, stored_default_size(v.type), 1), v.nameId, v.type, v.flag};
    }
    if (!rd.check(c.nameIndex >= 0 && size_t(c.nameIndex) < side.classNames.size()))
      return;
    out.name = side.classNames[size_t(c.nameIndex)];
    out.nameIndex = c.nameIndex;
    out.classValue = c.classValue;
    out.dynVariantCount = c.dynVariants.count;
    const uint8_t *dyn = rd.counted(c.dynVariants, sizeof(DynVariant), 1);
    for (int i = 0; i < out.dynVariantCount && rd.ok; i++)
      dyn_variant(record<DynVariant>(dyn, i), out.dynVariants[i]);
    const uint8_t *variants = rd.counted(c.variants, sizeof(VariantCode), 1);
    for (int i = 0; i < out.variantCount && rd.ok; i++)
      variant(c, out, record<VariantCode>(variants, i), out.variants[i]);
  }

  void dyn_variant(const DynVariant &v, ShaderDynVariant &out)
  {
    for (int p = 0; p < 2; p++)
    {
      out.pass[p] = rd.single<const PassCode>(v.pass[p], sizeof(PassCode), 1);
      // Index 0xFFFF passes without a matching shader record, but the two program indices have no
      // such exception. program_fits() and capture_fits() later index side.stcode with them
      // unchecked.
      if (const PassCode *pass = out.pass[p])
        rd.check((pass->vprog == 0xFFFF || pass->vprog < side.vprog.size()) &&
                 (pass->fsh == 0xFFFF || pass->fsh < side.fsh.size()) && pass->drawStcode < side.stcode.size() &&
                 pass->blockStcode < side.stcode.size());
    }
    out.code = rd.counted<const uint32_t>(v.code, 4, 4);
    out.codeCount = v.code.count;
    out.bindings = rd.counted<const GlobalVarBinding>(v.bindings, sizeof(GlobalVarBinding), 1);
    out.bindingCount = v.bindings.count; // global ids are only compared, offsets are the snapshot's
  }

  void variant(const Class &c, const ShaderClass &cls, const VariantCode &v, ShaderVariantCode &out)
  {
    out.dynMap = rd.counted<const uint16_t>(v.dynMap, 2, 2);
    out.dynMapCount = v.dynMap.count;
    selection(v.dynSelect, out.dynSelect, out.dynSelectCount);
    out.dynMapMode = v.dynMapMode;
    out.varBlockSize = v.varBlockSize;
    out.lightmapOfs = v.lightmapOfs;
    out.flags = v.flags;
    out.vertexSize = v.vertexSize;
    // Variables sit at 16-bit offsets: a larger block holds nothing more.
    rd.check(v.varBlockSize >= 0 && v.varBlockSize <= MAX_VAR_BLOCK &&
             (v.lightmapOfs == -1 || (v.lightmapOfs >= 0 && v.lightmapOfs <= v.varBlockSize - 2)));
    // The run of dynamic variants lies inside the class's table, on record boundaries.
    const uint8_t *run = rd.counted(v.dynVariants, sizeof(DynVariant), 1);
    out.dynVariantCount = v.dynVariants.count;
    if (run)
    {
      // Signed 64-bit arithmetic makes a run that starts before the class's table negative instead
      // of wrapping. A run of 3 starting two records in gives index 2 and needs a table of at
      // least 5.
      const int64_t first = int64_t(v.dynVariants.ofs) - int64_t(c.dynVariants.ofs);
      if (!rd.check(c.dynVariants.count && first >= 0 && first % int(sizeof(DynVariant)) == 0 &&
                    first / int(sizeof(DynVariant)) + v.dynVariants.count <= c.dynVariants.count))
        return;
      // The variant shares the class's converted records, so runs of different variants may
      // overlap without extra copies.
      out.dynVariants = cls.dynVariants + first / int(sizeof(DynVariant));
    }
    out.varBindings = rd.counted<const ShaderStaticVarBinding>(v.varBindings, sizeof(StaticVarBinding), 1);
    out.varBindingCount = v.varBindings.count;
    for (int i = 0; i < out.varBindingCount && rd.ok; i++)
    {
      const StaticVarBinding &b = out.varBindings[i];
      // The second check indexes staticVars with b.var, so it may run only after the first has
      // passed. A VT_COLOR4 variable at offset 8 needs a block of at least 24 bytes.
      if (rd.check(b.var < cls.staticVarCount))
        rd.check(b.ofs + block_size_of(cls.staticVars[b.var].type) <= v.varBlockSize);
    }
    out.channels = rd.counted<const ShaderChannelDesc>(v.channels, sizeof(Channel), 1);
    out.channelCount = v.channels.count;
    out.initCode = rd.counted<const ShaderInitPair>(v.initCode, 4, 1);
    out.initWordCount = v.initCode.count;
    // The count is in 4-byte words and a pair takes two, so an odd count would leave half a pair.
    rd.check(v.initCode.count % 2 == 0);
    // Texture variables: bound texture statics and what the init code makes textures.
    std::vector<int> textures;
    // The lightmap offset is left out of the list because program_fits() passes it separately in
    // the limits.
    for (int i = 0; i < out.varBindingCount && rd.ok; i++)
      if (cls.staticVars[out.varBindings[i].var].type == VT_TEXTURE && out.varBindings[i].ofs != v.lightmapOfs)
        textures.push_back(out.varBindings[i].ofs);
    for (int i = 0; i < out.initWordCount / 2 && rd.ok; i++)
      if (stcode_op(out.initCode[i].code) == SHCOD_TEXTURE && out.initCode[i].ofs != v.lightmapOfs)
        textures.push_back(int(out.initCode[i].ofs)); // a copy: the record is packed
    // Runs once textures is complete. Programs are tested against this variant's block, so one
    // reached from several variants is tested again for each, as block sizes and texture offsets
    // may differ.
    for (int i = 0; i < out.dynVariantCount && rd.ok; i++)
    {
      for (const ShaderPassCode *pass : out.dynVariants[i].pass)
        if (pass)
        {
          program_fits(pass->drawStcode, out, textures);
          program_fits(pass->blockStcode, out, textures);
        }
      capture_fits(out.dynVariants[i], out);
    }
    init_fits(out);
  }

  // Init pairs write textures and colours into the variable block.
  void init_fits(const ShaderVariantCode &v)
  {
    for (int i = 0; i < v.initWordCount / 2 && rd.ok; i++)
    {
      const ShaderInitPair pair = v.initCode[i];
      const int op = stcode_op(pair.code);
      // Codes from SHCOD_DIFFUSE to SHCOD_AMBIENT count as 16-byte colours, which relies on their
      // enum values being contiguous. Other codes give 0 and skip the check. A colour at offset 16
      // needs a block of at least 32 bytes.
      const int size = op == SHCOD_TEXTURE ? STCODE_TEXVAR_SIZE : op >= SHCOD_DIFFUSE && op <= SHCOD_AMBIENT ? 16 : 0;
      if (size)
        rd.check(pair.ofs >= 0 && int64_t(pair.ofs) + size <= v.varBlockSize);
    }
  }

  // The capture code reads inside the block and the globals; every snapshot binding names a value the
  // capture stores, texture globals as their pointer; draw programs read texture globals and the
  // vertex-constant array only through bindings that hold them (snapshot reads of other values stay
  // inside the 16 zero bytes the snapshot buffers keep behind what was captured).
  void capture_fits(const ShaderDynVariant &dv, const ShaderVariantCode &v)
  {
    // One value the capture stores: the global it comes from, or -1 for the array, its byte offset
    // in the snapshot, and the operation that stored it.
    struct Captured
    {
      int global, ofs, op;
    };
    std::vector<Captured> captured;
    int ofs = 0;
    for (int i = 0; i < dv.codeCount && rd.ok; i++)
    {
      const int op = stcode_op(dv.code[i]), src = stcode_a(dv.code[i]);
      const StcodeRole role = op == SHCOD_VPR_ARRAY ? STR_VALUE : stcode_op_info(op).role[1];
      // Must equal the bytes the capture writes for the operation, or the offsets after it would
      // not match the bindings. With 8-byte pointers, a global vector, a global real and a global
      // texture land at 0, 16 and 20, and the next value at 28.
      int size = op == SHCOD_GET_GVEC || op == SHCOD_GET_VEC || op == SHCOD_GET_LVEC ? 16 : op == SHCOD_GET_GTEX ? int(sizeof(void *)) : 4;
      if (op == SHCOD_VPR_ARRAY)
      {
        captured.push_back({-1, ofs, op});
        break; // the array comes last
      }
      const bool known = op == SHCOD_GET_GVEC || op == SHCOD_GET_GREAL || op == SHCOD_GET_VEC || op == SHCOD_GET_REAL ||
                         op == SHCOD_GET_LVEC || op == SHCOD_GET_GTEX || op == SHCOD_GET_TEX || op == SHCOD_GET_INT_REAL ||
                         op == SHCOD_GET_INT || op == SHCOD_GET_GINT || op == SHCOD_GET_GINT_REAL || op == SHCOD_GET_LREAL;
      if (!known)
        break; // refused when it runs
      if (role == STR_GLOBAL || role == STR_GLOBALTEX)
      {
        // Returns at once on failure because globalTypes is indexed with src just below.
        if (!rd.check(src < int(side.globals.size())))
          return;
        if (op == SHCOD_GET_GTEX)
          rd.check(side.globalTypes[size_t(src)] == VT_TEXTURE);
        // Only globals and the array are listed. Values read from the variable block move the
        // offset on but cannot be the target of a binding.
        captured.push_back({src, ofs, op});
      }
      else
        rd.check(src + (op == SHCOD_GET_VEC || op == SHCOD_GET_LVEC ? 16 : 4) <= v.varBlockSize);
      ofs += size;
    }
    std::vector<int> texGlobals;
    for (int b = 0; b < dv.bindingCount && rd.ok; b++)
    {
      // A binding matches when both global and offset agree with a stored value; the match also
      // proves that a non-negative global id is in range for the type lookup below.
      const GlobalVarBinding binding = dv.bindings[b];
      const Captured *match = nullptr;
      for (const Captured &c : captured)
        if (c.global == binding.global && c.ofs == binding.ofs)
          match = &c;
      if (!rd.check(match != nullptr))
        return;
      bool first = true;
      // Looks for an earlier binding of the same global, so that a texture global is judged and
      // listed by its first binding alone.
      for (int k = 0; k < b; k++)
        first = first && dv.bindings[k].global != binding.global;
      if (binding.global >= 0 && side.globalTypes[size_t(binding.global)] == VT_TEXTURE && first)
      {
        rd.check(match->op == SHCOD_GET_GTEX);
        texGlobals.push_back(binding.global);
      }
    }
    for (const ShaderPassCode *pass : dv.pass)
    {
      if (!pass || !rd.ok)
        continue;
      const ShaderStcode &p = side.stcode[pass->drawStcode];
      // Steps by whole instructions, whose lengths vary, so that operand words are not taken for
      // operation codes.
      for (int i = 0; i < p.count && rd.ok; i += stcode_instruction_words(p.words, i))
      {
        const int op = stcode_op(p.words[i]);
        // An empty snapshot reads as zeros: no texture, no array.
        if (!dv.codeCount && !dv.bindingCount)
          break;
        if (op == SHCOD_GET_GTEX)
          rd.check(std::find(texGlobals.begin(), texGlobals.end(), stcode_b(p.words[i])) != texGlobals.end());
        else if (op == SHCOD_VPR_ARRAY)
          rd.check(dv.bindingCount > 0 && dv.bindings[dv.bindingCount - 1].global == -1);
      }
    }
  }

  // Bytes a static variable takes in the variable block, as opposed to the size of its value or
  // default in the file.
  static int block_size_of(int type) { return type == VT_TEXTURE ? STCODE_TEXVAR_SIZE : type == VT_COLOR4 ? 16 : 4; }

  void program_fits(int id, const ShaderVariantCode &v, const std::vector<int> &textures)
  {
    const ShaderStcode &p = side.stcode[size_t(id)];
    const StcodeLimits limits = {d.registerCount, int(side.globals.size()), side.globalTypes.data(), v.varBlockSize,
      v.lightmapOfs, textures.data(), int(textures.size())};
    // A negative result means that no bad operand was found. The limits borrow the textures and
    // types for the duration of the call.
    rd.check(stcode_find_bad_operand(p.words, p.count, limits) < 0);
  }

  // Programs no pass of a variant names are checked without a variable block.
  void unbound_programs()
  {
    const StcodeLimits limits = {d.registerCount, int(side.globals.size()), side.globalTypes.data(), -1, -1, nullptr, 0};
    // Goes over the whole program table, including programs that program_fits() has already tested
    // with a variable block.
    for (size_t i = 0; i < side.stcode.size() && rd.ok; i++)
      rd.check(stcode_find_bad_operand(side.stcode[i].words, side.stcode[i].count, limits) < 0);
  }

  // Points the views of the dump at the side vectors, so none of these may be resized afterwards.
  // The global map, the register count and the unused table were set directly in tables().
  void publish()
  {
    d.stcode = {side.stcode.data(), int(side.stcode.size())};
    d.vprogHandles = {side.vprogHandles.data(), int(side.vprogHandles.size())};
    d.fshHandles = {side.fshHandles.data(), int(side.fshHandles.size())};
    d.vprog = {side.vprog.data(), int(side.vprog.size())};
    d.fsh = {side.fsh.data(), int(side.fsh.size())};
    d.intervals = {side.intervals.data(), int(side.intervals.size())};
    d.varNames = {side.varNames.data(), int(side.varNames.size())};
    d.globals = {side.globals.data(), int(side.globals.size())};
    d.classNames = {side.classNames.data(), int(side.classNames.size())};
    d.classes = {side.classes.data(), int(side.classes.size())};
  }
};
} // namespace

bool ShaderDump::load(IGenLoad &stream, int fileSize)
{
  // The previous dump goes first, so a failed load leaves an empty dump rather than the old one.
  clear();
  if (fileSize < HEADER_SIZE)
    return false;
  // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 100 bytes
  // become 112.
  uint8_t *block = static_cast<uint8_t *>(aligned_alloc(16, (size_t(fileSize) + 15) & ~size_t(15)));
  // The header is looked at only after a complete read. The block does not belong to the dump yet,
  // so this path frees it itself; once image is set, clear() does so.
  if (stream.readUpTo(block, fileSize) != fileSize || !read_header(*reinterpret_cast<const Header *>(block), fileSize))
  {
    free(block);
    return false;
  }
  image = block;
  imageSize = fileSize;
  notOwned = 0;
  side = new ShaderDumpSide;
  Builder b{*this, *side, ImageReader(block, fileSize), *reinterpret_cast<const Header *>(block)};
  b.tables();
  b.classes();
  b.unbound_programs();
  // One test covers the three steps above, as they stop by themselves once a check has failed.
  if (!b.rd.ok)
  {
    clear();
    return false;
  }
  b.publish();
  return true;
}

void ShaderDump::clear()
{
  // An image marked notOwned is left to its owner; one from load() came from aligned_alloc, which
  // free() matches.
  if (image && !notOwned)
    free(image);
  // Deleting null does nothing, so clear() may run on an empty dump. The reset that follows
  // empties the views, which would otherwise point into freed memory.
  delete side;
  *this = ShaderDump{};
}
