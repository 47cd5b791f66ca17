// Dynamic variants: the selection variables resolved once, the choice per draw, and the capture
// code that copies what a variant's state code reads into a snapshot.
#include <shaders/mvu_shDriver.h>
#include <shaders/mvu_shElement.h>

#include <debug/mvu_fatal.h>

#include <string.h>

using namespace shdump;

// Chooses the dynamic variant an element draws with and captures the variables its state code will
// read. The selectors are looked up by name id once, into selVars, as a type and a place: an
// offset in the element's block or a slot in the global table. Each choice then reads the current
// values there, sums the weighted interval numbers into one index and maps it to a variant, which
// makeCurrent installs. The capture code appends values in instruction order, so a reader of the
// snapshot has to take them in that order.
void ShaderElement::resolveSelection()
{
  const ShaderVariantCode &v = *stc.variant;
  selVars.assign(size_t(v.dynSelectCount), ShaderSelVar{});
  for (int c = 0; c < v.dynSelectCount; c++)
  {
    const ShaderVarInterval &d = shader_dump.intervals.data[v.dynSelect[c].interval];
    const char *name = d.id < shader_dump.varNames.count ? shader_dump.varNames.data[d.id] : "?";
    if (d.kind == 1)
    {
      const int var = stc.cls->findStaticVar(d.id);
      if (var < 0)
        MVU_FATAL("[ERROR] variable '%s' not found in shader element", name);
      int ofs = -1;
      // The class gives the variable's type, but only this variant's bindings give its offset in
      // the block. Offset 0 is valid, so -1 marks one not found.
      for (int i = 0; i < v.varBindingCount; i++)
        if (v.varBindings[i].var == var)
          ofs = v.varBindings[i].ofs;
      if (ofs < 0)
        MVU_FATAL("[ERROR] value of variable '%s' not found in shader element", name);
      selVars[size_t(c)] = {stc.cls->staticVars[var].type, uint16_t(ofs)};
    }
    else if (d.kind == 2)
    {
      int slot = -1;
      for (int g = 0; g < shader_dump.globals.count && slot < 0; g++)
        if (shader_dump.globals.data[g].nameId == d.id)
          slot = g;
      if (slot < 0)
        MVU_FATAL("[ERROR] global variable '%s' not found in shader element", name);
      selVars[size_t(c)] = {shader_dump.globals.data[slot].type, uint16_t(slot)};
    }
    else
      MVU_FATAL("invalid dynamic type=%d nameId/extType=%d", d.kind, d.id);
  }
}

namespace
{
// A selection value: ints as floats, reals, textures (value: their id) 1 when the id is set and held.
bool selection_value(int type, const uint8_t *value, bool textureHeld, float &x)
{
  int32_t n;
  switch (type)
  {
    case VT_INT: memcpy(&n, value, 4), x = float(n); return true;
    case VT_REAL: memcpy(&x, value, 4); return true;
    case VT_TEXTURE: memcpy(&n, value, 4), x = n != BAD_TEXTUREID && textureHeld ? 1.f : 0.f; return true;
    default: return false;
  }
}
} // namespace

// Returns the variant number, or -1 with no current variant when the map answers VARIANT_NONE; the
// drawing methods then do nothing.
int ShaderElement::chooseDynVariant()
{
  const ShaderVariantCode &v = *stc.variant;
  // Nothing to select: makeCurrent is not called, so the variant set by the constructor stays
  // current.
  if (!v.dynSelectCount)
    return 0;
  int index = 0;
  for (int c = 0; c < v.dynSelectCount; c++)
  {
    const ShaderVarInterval &d = shader_dump.intervals.data[v.dynSelect[c].interval];
    const ShaderSelVar &e = selVars[size_t(c)];
    float x = 0;
    if (d.kind == 1 &&
        !selection_value(e.type, stc.vars + e.where, e.type == VT_TEXTURE && stcode_block_texture(stc, e.where), x))
      MVU_FATAL("[ERROR] illegal variable type! (type=%d name=?]", e.type);
    if (d.kind == 2)
    {
      const ShaderGlobalVar &g = shader_dump.globals.data[e.where];
      const bool held = g.type == VT_TEXTURE && static_cast<const ShaderTexVar *>(g.value)->tex;
      if (!selection_value(g.type, static_cast<const uint8_t *>(g.value), held, x))
        MVU_FATAL("[ERROR] illegal variable type! (type=%d name=%s)", g.type, shader_dump.varNames.data[g.nameId]);
    }
    // The bounds ascend, and a counts those not above x. With bounds {1, 4}, x = 4 gives a = 2,
    // and a multiplier of 3 adds 6 to the index. A NaN fails the first comparison and gives 0.
    int a = 0;
    while (a < d.boundCount && x >= d.bounds[a])
      a++;
    index += a * v.dynSelect[c].multiplier;
  }
  const int r = variant_map_find(v.dynMapMode, v.dynMap, v.dynMapCount, index);
  if (r == VARIANT_NONE)
  {
    makeCurrent(-1);
    return -1;
  }
  // VARIANT_NONE was a legal answer above; any other number outside the table is fatal, because
  // makeCurrent indexes passBlocks without a check.
  if (r < 0 || r >= dynVariantCount)
    MVU_FATAL("%p.dynamic variant %d not found (shader %s/%d)", (void *)this, index, stc.cls->name,
      int(stc.variant - stc.cls->variants));
  makeCurrent(r);
  return r;
}

void ShaderCaptureBuffer::append(const void *data, int n)
{
  // Capacity keeps 16 bytes beyond the data and grows in steps of 64: size 60 plus 4 needs 80 and
  // becomes 128. Growth may move the storage, so pointers into bytes do not outlive an append.
  const size_t need = size_t(size + n + 16);
  if (bytes.size() < need)
    bytes.resize((need + 63) & ~size_t(63));
  memcpy(bytes.data() + size, data, size_t(n));
  size += n;
}

namespace
{
void capture(ShaderElement &elem, const uint32_t *code, int count, ShaderCaptureBuffer &snapshot, ShaderCaptureBuffer *shared,
  int first, int end)
{
  const uint8_t *block = elem.stc.vars;
  for (int i = 0; i < count; i++)
  {
    const uint32_t w = code[i];
    const int op = stcode_op(w), s = stcode_a(w), target = stcode_b(w);
    const int start = snapshot.size;
    auto global = [&](int g) { return static_cast<const uint8_t *>(shader_dump.globals.data[g].value); };
    switch (op)
    {
      case SHCOD_GET_GVEC: snapshot.append(global(s), 16); break;
      case SHCOD_GET_GREAL:
      case SHCOD_GET_GINT: snapshot.append(global(s), 4); break;
      case SHCOD_GET_VEC:
      case SHCOD_GET_LVEC: snapshot.append(block + s, 16); break;
      case SHCOD_GET_REAL:
      case SHCOD_GET_TEX:
      case SHCOD_GET_INT:
      case SHCOD_GET_LREAL: snapshot.append(block + s, 4); break;
      case SHCOD_GET_GTEX:
      {
        // Only the native pointer is captured for a global texture, whereas SHCOD_GET_TEX above
        // copies the 4-byte id from the block.
        BaseTexture *t;
        memcpy(&t, global(s) + offsetof(ShaderTexVar, tex), sizeof(t));
        snapshot.append(&t, sizeof(t));
        break;
      }
      case SHCOD_GET_INT_REAL:
      case SHCOD_GET_GINT_REAL:
      {
        int32_t n;
        memcpy(&n, op == SHCOD_GET_INT_REAL ? block + s : global(s), 4);
        const float x = float(n);
        snapshot.append(&x, 4);
        break;
      }
      case SHCOD_VPR_ARRAY:
      {
        const int limit = shader_driver().desc().maxVsConsts - s;
        if (limit < 0)
          MVU_FATAL("shader '%s' arrayStartIndex is %d, but hardware support only %d VPR constants", elem.stc.cls->name, s,
            shader_driver().desc().maxVsConsts);
        const VprArray *a = elem.stc.vprArray;
        // The count is cut to the constants left from s on: with 256 constants, s = 250 and 10
        // vectors, 6 are captured. Without an array a count of 0 is still written, so the reader
        // finds a count in either case.
        const int32_t n = a ? (a->count < limit ? a->count : limit) : 0;
        snapshot.append(&n, 4);
        if (n > 0)
          snapshot.append(a->data, n * int(sizeof(Point4)));
        break;
      }
      default: MVU_FATAL("exec_dynvarcode: illegal instruction %d %s (index=%d)", op, stcode_opcode_name(op), i);
    }
    // The range is half-open: with first 2 and end 4, values for targets 2 and 3 stay in the
    // snapshot alone and the others are also copied to shared. The two must be different buffers,
    // since the source pointer lies in the snapshot's storage.
    if (shared && !(first <= target && target < end))
      shared->append(snapshot.bytes.data() + start, snapshot.size - start);
  }
}
} // namespace

void exec_dynvarcode(ShaderElement &elem, const uint32_t *code, int count, ShaderCaptureBuffer &snapshot)
{
  capture(elem, code, count, snapshot, nullptr, 0, 0);
}

void exec_dynvarcode(ShaderElement &elem, const uint32_t *code, int count, ShaderCaptureBuffer &snapshot,
  ShaderCaptureBuffer &shared, int instFirst, int instEnd)
{
  capture(elem, code, count, snapshot, &shared, instFirst, instEnd);
}
