// Global shader variables: lookups by name and id, typed setters and getters, and setting groups of
// globals from a configuration block.
#include "shDump_local.h"

#include <console/mvu_console.h>
#include <dataBlock/mvu_dataBlock.h>
#include <shaders/mvu_shaders.h>

#include <stdio.h>
#include <string.h>

using namespace shdump;

// Reads and writes the global variables of the loaded dump. Access by name id goes through
// typed_global, which finds the slot in a table and refuses a global of another type, while access
// by slot skips the name and treats the value as raw bytes. Setting an int, real or colour raises
// shader_globals_changed. A texture global holds an id and a native pointer under one reference,
// so it has its own setter and release. A configuration block is applied by looking up each
// parameter's name and calling the typed setters.
bool shader_globals_changed = true;

namespace
{
// Indexed by a global's type, so the order must follow the VT_ values.
const char *const TYPE_NAMES[] = {"int", "real", "color4", "texture"};

// The global of a name id when it has the type; a global of another type is reported and refused.
ShaderGlobalVar *typed_global(int nameId, int type)
{
  const int slot = get_shader_global_slot(nameId);
  if (slot < 0)
    return nullptr;
  ShaderGlobalVar &g = shader_dump.globals.data[slot];
  if (g.type != type)
  {
    console::print("shader global '%s' is %s, not %s", shader_dump.varNames.data[g.nameId], TYPE_NAMES[g.type],
      TYPE_NAMES[type]);
    return nullptr;
  }
  return &g;
}

// T must have the size of the stored type, as its bytes are copied unconverted. A refused set
// changes neither the value nor the flag.
template <class T>
bool set_typed(int nameId, int type, const T &value)
{
  ShaderGlobalVar *g = typed_global(nameId, type);
  if (!g)
    return false;
  memcpy(g->value, &value, sizeof(T));
  shader_globals_changed = true;
  return true;
}

// On failure value is left untouched, so a default the caller put there survives.
template <class T>
bool get_typed(int nameId, int type, T &value)
{
  const ShaderGlobalVar *g = typed_global(nameId, type);
  if (g)
    memcpy(&value, g->value, sizeof(T));
  return g != nullptr;
}

void apply_color(const DataBlock &blk, int param, int id)
{
  const E3DCOLOR c = blk.getColor(param);
  char mulName[300];
  snprintf(mulName, sizeof(mulName), "__mul_%s", param_name_text(blk, param));
  // A real named after the colour scales it: for "sun", "__mul_sun" = 2 turns a red of 255 into
  // 2.0. Alpha is not scaled, and a missing multiplier counts as 1.
  const float m = blk.getReal(mulName, 1.f);
  set_shader_global_color4(id, Color4{c.r() / 255.f * m, c.g() / 255.f * m, c.b() / 255.f * m, c.a() / 255.f});
}

// Names that are no shader variable are passed over silently. The parameter's type picks the
// setter and nothing is converted between int and real, so an int parameter for a real global is
// reported and refused.
void apply_param(const DataBlock &blk, int param)
{
  const int id = get_shader_variable_id(blk.getParamName(param));
  if (id < 0)
    return;
  switch (blk.getParamType(param))
  {
    case DataBlock::TYPE_INT: set_shader_global_int(id, blk.getInt(param)); break;
    case DataBlock::TYPE_REAL: set_shader_global_real(id, blk.getReal(param)); break;
    case DataBlock::TYPE_POINT3:
    {
      const Point3 p = blk.getPoint3(param);
      set_shader_global_color4(id, Color4{p.x, p.y, p.z, 1.f});
      break;
    }
    case DataBlock::TYPE_POINT4:
    {
      const Point4 p = blk.getPoint4(param);
      set_shader_global_color4(id, Color4{p.x, p.y, p.z, p.w});
      break;
    }
    case DataBlock::TYPE_BOOL: set_shader_global_int(id, blk.getBool(param) ? 1 : 0); break;
    case DataBlock::TYPE_E3DCOLOR: apply_color(blk, param, id); break;
    default: break;
  }
}
} // namespace

int get_shader_variable_id(const char *name)
{
  return name ? find_sorted_name(shader_dump.varNames.data, shader_dump.varNames.count, name) : -1;
}

// Without a loaded dump there is no side record, and the answer is -1, the same as for a name that
// has no global.
int get_shader_global_slot(int nameId)
{
  const ShaderDumpSide *side = shader_dump.side;
  if (!side || nameId < 0 || size_t(nameId) >= side->globalSlots.size())
    return -1;
  return side->globalSlots[size_t(nameId)];
}

bool set_shader_global_int(int nameId, int value) { return set_typed(nameId, VT_INT, value); }
bool set_shader_global_real(int nameId, float value) { return set_typed(nameId, VT_REAL, value); }
bool set_shader_global_color4(int nameId, const Color4 &value) { return set_typed(nameId, VT_COLOR4, value); }
bool get_shader_global_int(int nameId, int &value) { return get_typed(nameId, VT_INT, value); }
bool get_shader_global_real(int nameId, float &value) { return get_typed(nameId, VT_REAL, value); }
bool get_shader_global_color4(int nameId, Color4 &value) { return get_typed(nameId, VT_COLOR4, value); }

bool get_shader_global_texture(int nameId, TextureId &id)
{
  const ShaderGlobalVar *g = typed_global(nameId, VT_TEXTURE);
  if (g)
    id = static_cast<const ShaderTexVar *>(g->value)->id;
  return g != nullptr;
}

bool set_shader_global_texture(int nameId, TextureId id)
{
  ShaderGlobalVar *g = typed_global(nameId, VT_TEXTURE);
  if (!g)
    return false;
  ShaderTexVar &t = *static_cast<ShaderTexVar *>(g->value);
  texmgr_release(t.id);
  // The id and the native pointer are replaced together, with the old reference given back and a
  // new one taken.
  t.id = id;
  t.tex = texmgr_acquire(id);
  return true;
}

// Value is a bit pattern: a real of 1.0 is passed as 0x3F800000. For a colour only the first
// component changes. A texture is refused, since raw bytes would part its id from its pointer and
// reference.
void set_shader_global_by_slot(int slot, uint32_t value)
{
  if (slot < 0 || slot >= shader_dump.globals.count)
    return;
  ShaderGlobalVar &g = shader_dump.globals.data[slot];
  if (g.type == VT_TEXTURE)
  {
    console::print("shader global '%s' is a texture: not set by slot", shader_dump.varNames.data[g.nameId]);
    return;
  }
  memcpy(g.value, &value, 4);
  shader_globals_changed = true;
}

// The type is not checked: the first 4 bytes are read as a float, so a colour gives its first
// component.
float get_shader_global_real_by_slot(int slot)
{
  if (slot < 0 || slot >= shader_dump.globals.count)
    return 0.f;
  float v;
  memcpy(&v, shader_dump.globals.data[slot].value, 4);
  return v;
}

// A false "__enable_group" also shuts off the blocks nested inside. Nested blocks come after the
// block's own parameters, so they win when both set the same global.
void apply_shader_globals_from_blk(const DataBlock *blk)
{
  if (!blk || !blk->getBool("__enable_group", true))
    return;
  for (int i = 0; i < blk->paramCount(); i++)
    apply_param(*blk, i);
  for (int i = 0; i < blk->blockCount(); i++)
    apply_shader_globals_from_blk(blk->getBlock(i));
}

void release_shader_global_textures()
{
  for (int i = 0; i < shader_dump.globals.count; i++)
    if (shader_dump.globals.data[i].type == VT_TEXTURE)
    {
      ShaderTexVar &t = *static_cast<ShaderTexVar *>(shader_dump.globals.data[i].value);
      if (t.id != BAD_TEXTUREID)
        texmgr_release(t.id);
      // Clearing the entry makes a second call release nothing.
      t = {BAD_TEXTUREID, nullptr};
    }
}
