// Shader materials: the parameter block from a description, the static variant choice, the static
// variables and the element cache.
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shMaterial.h>

#include <cfgReader/mvu_cfgReader.h>
#include <debug/mvu_fatal.h>
#include <memory/mvu_mem.h>

#include <string.h>
#include <strings.h>
#include <string>

using namespace shdump;

// Turns a material description into a shader material and manages the elements built from it. The
// script's text and the class defaults fill one 16-byte value per static variable; these values
// and the flags then select a static variant. makeElem builds an element for that variant on first
// use and keeps it, so later changes to a variable are written both to the stored values and to
// the elements that exist. Changing a variable or flag may also make the next makeElem return a
// different element.
MaterialData::MaterialData()
{
  for (TextureId &t : textures)
    t = BAD_TEXTUREID;
}

// The strings are owned copies, made and freed with the same allocator.
MaterialData::~MaterialData() noexcept(false)
{
  string_allocator->free(unusedName);
  string_allocator->free(className);
  string_allocator->free(script);
}

// The old name is freed before the copy is made, so the argument must not be this object's own
// className.
void MaterialData::setClassName(const char *name)
{
  string_allocator->free(className);
  className = clone_string(name, string_allocator);
}

void MaterialData::setScript(const char *text)
{
  string_allocator->free(script);
  script = clone_string(text, string_allocator);
}

ShaderMaterialParams::ShaderMaterialParams()
{
  for (TextureId &t : textures)
    t = BAD_TEXTUREID;
}

// Everything is reset first, so nothing of an earlier class remains. A script value takes
// precedence over the class default, which takes precedence over zero.
void ShaderMaterialParams::initFromData(const ShaderClass &c, const MaterialData &data)
{
  *this = ShaderMaterialParams();
  cls = &c;
  memcpy(textures, data.textures, sizeof(textures));
  memcpy(extra, data.extra, sizeof(extra));
  colors = {data.diffuse, data.ambient, data.specular, data.emissive, data.power};

  // The header line puts the script into a section that the reader can select. A null script
  // leaves that section empty, and each lookup then returns its default.
  const std::string text = std::string("[q]\r\n") + (data.script ? data.script : "");
  CfgReader reader;
  reader.parseAndSelect(text.c_str(), "q");
  const char *mode = reader.getStr("lighting", "");
  lighting = strcasecmp(mode, "lightmap") == 0 ? 1 : strcasecmp(mode, "vltmap") == 0 ? 2 : 0;

  values.assign(size_t(c.staticVarCount), ShaderStaticValue{});
  for (int i = 0; i < c.staticVarCount; i++)
  {
    const ShaderStaticVarDesc &d = c.staticVars[i];
    // Flagged variables keep their zero value and take nothing from the script; the elements do
    // not copy them into their block either.
    if (d.flag)
      continue;
    uint8_t *v = values[size_t(i)].bytes;
    // The buffer is zeroed at full size, so a variable without a default reads as zero whatever
    // its type.
    uint8_t def[16] = {};
    if (d.defaultValue)
      memcpy(def, d.defaultValue, size_t(stored_default_size(d.type)));
    const char *name = shader_dump.varNames.data[d.nameId];
    switch (d.type)
    {
      case VT_INT:
      {
        int32_t x;
        memcpy(&x, def, 4);
        x = reader.getInt(name, x);
        memcpy(v, &x, 4);
        break;
      }
      case VT_REAL:
      {
        float x;
        memcpy(&x, def, 4);
        x = reader.getReal(name, x);
        memcpy(v, &x, 4);
        break;
      }
      case VT_COLOR4:
      {
        Point4 x;
        memcpy(&x, def, 16);
        x = reader.getPoint4(name, x);
        memcpy(v, &x, 16);
        break;
      }
      default: memcpy(v, def, 4); break; // textures keep their default
    }
  }
  flags = int16_t(lighting | ((data.flags & 0x20) ? MATF_FLAG4 : 0) | (reader.getBool("real_two_sided", false) ? MATF_TWO_SIDED : 0));
}

ShaderMaterial *new_shader_material(const MaterialData &data)
{
  if (!data.className || !*data.className)
    return nullptr;
  const ShaderClass *cls = find_shader_class(data.className);
  if (!cls)
    return nullptr;
  // The name was matched in classNames but the class comes from a parallel array; this catches the
  // two being out of step.
  if (strcasecmp(cls->name, data.className) != 0)
    MVU_FATAL("Shader '%s' not found.", data.className);
  ShaderMaterialParams params;
  params.initFromData(*cls, data);
  return new ShaderMaterial(params);
}

ShaderMaterial::ShaderMaterial(const ShaderMaterialParams &params) : p(params)
{
  // One slot per static variant, null until makeElem fills it.
  elements.assign(size_t(p.cls ? p.cls->variantCount : 0), nullptr);
  const int var = staticVar(num_material_passes_vid, -1);
  if (num_material_passes_vid >= 0 && var >= 0)
  {
    int32_t n;
    memcpy(&n, p.values[size_t(var)].bytes, 4);
    passes = int16_t(n);
  }
}

ShaderMaterial::~ShaderMaterial() noexcept(false)
{
  for (ShaderElement *&e : elements)
    if (e)
    {
      ShaderElement *dead = e;
      // The slot is emptied before the reference is dropped, so the list never points to an
      // element that may be gone.
      e = nullptr;
      dead->delRef();
    }
}

// The parameters are copied, but no elements: the clone builds its own when asked. The vector
// array is shared by pointer.
ShaderMaterial *ShaderMaterial::clone()
{
  ShaderMaterial *m = new ShaderMaterial(p);
  m->passes = passes;
  m->vpr = vpr;
  return m;
}

int ShaderMaterial::getFlags() { return p.flags; }
void ShaderMaterial::setFlags(int value, int mask)
{
  // The lighting bits are taken out of the mask, so they keep the value initFromData gave them
  // from the script.
  const int m = mask & ~MATF_LIGHTING_MASK;
  p.flags = int16_t((p.flags & ~m) | (value & m));
}
// Stored in 8 signed bits, so the index must lie between -128 and 127.
void ShaderMaterial::setLightmapIndex(int index) { p.lightmapIndex = int8_t(index); }
int ShaderMaterial::getLightmapIndex() { return p.lightmapIndex; }
void ShaderMaterial::setLightmapChannel(int usage, int index)
{
  p.lightmapUsage = uint8_t(usage);
  p.lightmapUsageIndex = uint8_t(index);
}

// A negative type accepts a variable of any type. The result indexes both staticVars and p.values.
int ShaderMaterial::staticVar(int nameId, int type) const
{
  if (nameId < 0 || !p.cls)
    return -1;
  const int i = p.cls->findStaticVar(nameId);
  return i >= 0 && (type < 0 || p.cls->staticVars[i].type == type) ? i : -1;
}

template <class T>
bool ShaderMaterial::setVariable(int nameId, int type, const T &value)
{
  const int i = staticVar(nameId, type);
  if (i < 0)
    return false;
  // The value is stored before the elements are told, because updateStaticVar reads it back from
  // the parameters.
  memcpy(p.values[size_t(i)].bytes, &value, sizeof(T));
  for (ShaderElement *e : elements)
    if (e)
      e->updateStaticVar(*this, i);
  return true;
}

// The type is not compared: the stored bytes are copied as they are, so reading an int as a real
// gives its bit pattern and not its number. When the variable is missing, out stays unchanged.
template <class T>
bool ShaderMaterial::getVariable(int nameId, T &out) const
{
  const int i = staticVar(nameId, -1);
  if (i >= 0)
    memcpy(&out, p.values[size_t(i)].bytes, sizeof(T));
  return i >= 0;
}

bool ShaderMaterial::setIntVariable(int nameId, int value)
{
  if (!setVariable(nameId, VT_INT, int32_t(value)))
    return false;
  // The pass count is also kept in a member, which has to follow the variable.
  if (nameId == num_material_passes_vid)
    passes = int16_t(value);
  return true;
}
bool ShaderMaterial::setRealVariable(int nameId, float value) { return setVariable(nameId, VT_REAL, value); }
bool ShaderMaterial::setColor4Variable(int nameId, const Color4 &value) { return setVariable(nameId, VT_COLOR4, value); }
bool ShaderMaterial::setTextureVariable(int nameId, TextureId value) { return setVariable(nameId, VT_TEXTURE, value); }
bool ShaderMaterial::hasVariable(int nameId) { return staticVar(nameId, -1) >= 0; }
bool ShaderMaterial::getColor4Variable(int nameId, Color4 &out) { return getVariable(nameId, out); }
bool ShaderMaterial::getRealVariable(int nameId, float &out) { return getVariable(nameId, out); }
bool ShaderMaterial::getIntVariable(int nameId, int &out) { return getVariable(nameId, out); }
bool ShaderMaterial::getTextureVariable(int nameId, int &out) { return getVariable(nameId, out); }

namespace
{
// The interval number of a material variable's value: the bounds not greater than it.
int static_interval(const ShaderVarInterval &iv, float x)
{
  int n = 0;
  // With bounds {1, 4}, 0.5 gives 0, 1 gives 1 and 9 gives 2. A NaN passes every bound and gives
  // boundCount.
  while (n < iv.boundCount && !(iv.bounds[n] > x))
    n++;
  return n;
}
} // namespace

// Each selector adds its interval number times its multiplier: numbers 2 and 1 with multipliers 1
// and 3 make code 5. The class's static map turns that code into a variant index.
const ShaderVariantCode *ShaderMaterial::findStaticVariant()
{
  const ShaderClass *c = p.cls;
  if (!c || !c->variantCount)
    return nullptr;
  int code = 0;
  for (int k = 0; k < c->staticSelectCount; k++)
  {
    const ShaderSelectEntry &sel = c->staticSelect[k];
    const ShaderVarInterval &iv = shader_dump.intervals.data[sel.interval];
    int number = 0;
    if (iv.kind == 0)
      number = iv.id == 0 ? (p.flags & MATF_FLAG4 ? 1 : 0) : iv.id == 1 ? (p.flags & MATF_TWO_SIDED ? 1 : 0) : iv.id == 2 ? p.lighting : 0;
    else if (iv.kind == 1)
    {
      const int i = c->findStaticVar(iv.id);
      // Skipping a missing or colour variable has the same effect on the code as interval 0.
      if (i < 0 || c->staticVars[i].type == VT_COLOR4)
        continue;
      int32_t n;
      float x;
      memcpy(&n, p.values[size_t(i)].bytes, 4);
      memcpy(&x, p.values[size_t(i)].bytes, 4);
      const int type = c->staticVars[i].type;
      // The same 4 bytes were read as int and as float, and the type decides which counts. A
      // texture gives 1 when an id is set and 0 otherwise.
      number = static_interval(iv, type == VT_INT ? float(n) : type == VT_REAL ? x : n != BAD_TEXTUREID ? 1.f : 0.f);
    }
    else
      continue;
    code += number * sel.multiplier;
  }
  const int index = variant_map_find(c->staticMapMode, c->staticMap, c->staticMapCount, code);
  if (index < 0 || index >= c->variantCount)
    MVU_FATAL("static variant %s:%d not found (ret=%p)", c->name, code, (void *)(uintptr_t)index);
  return &c->variants[index];
}

ShaderElement *ShaderMaterial::makeElem(const char *, LoadStallCallback *stall)
{
  const ShaderVariantCode *v = findStaticVariant();
  if (!v)
    return nullptr;
  // v points into the class's variant array, so the difference is the variant's index and picks
  // its slot.
  ShaderElement *&slot = elements[size_t(v - p.cls->variants)];
  if (!slot)
  {
    ShaderElement *e = new ShaderElement(*v, *this, stall);
    // The material holds one reference, and the slot is filled only once the element is complete,
    // so a constructor that throws leaves it null. The returned pointer carries no reference of
    // its own.
    e->addRef();
    slot = e;
  }
  return slot;
}

bool ShaderMaterial::enumChannels(IShaderChannelsCB &cb, int &variantFlags)
{
  const ShaderVariantCode *v = findStaticVariant();
  if (!v)
    return false;
  variantFlags = v->flags;
  for (int i = 0; i < v->channelCount; i++)
  {
    const ShaderChannelDesc &c = v->channels[i];
    // Channels with u equal to 4 are reported with the usage and index set by setLightmapChannel,
    // so that has to be called first.
    if (c.u == 4)
      cb.enumChannel(p.lightmapUsage, p.lightmapUsageIndex, c.t, c.vbu, c.vbui, c.mod);
    else
      cb.enumChannel(c.u, c.ui, c.t, c.vbu, c.vbui, c.mod);
  }
  return true;
}

// The lists must agree in length and order; only type, usage and usage index are compared.
bool ShaderMaterial::checkChannels(const ShaderChannel *channels, int count)
{
  const ShaderVariantCode *v = findStaticVariant();
  if (!v || v->channelCount != count)
    return false;
  for (int i = 0; i < count; i++)
    if (v->channels[i].t != channels[i].type || v->channels[i].vbu != channels[i].usage ||
        v->channels[i].vbui != channels[i].usageIndex)
      return false;
  return true;
}

TextureId ShaderMaterial::getTexture(int slot) { return slot >= 0 && slot < 8 ? p.textures[slot] : BAD_TEXTUREID; }
void ShaderMaterial::setTexture(int slot, TextureId id)
{
  // Existing elements are not told: the slots are read when an element runs its init code, so the
  // change reaches only elements built later.
  if (slot >= 0 && slot < 8)
    p.textures[slot] = id;
}

// Besides the elements, the static values and texture slots are rewritten, so that elements built
// later also use the new id. The material itself takes no texture references here.
bool ShaderMaterial::replaceTexture(TextureId oldId, TextureId newId)
{
  bool any = false;
  for (ShaderElement *e : elements)
    if (e && e->replaceTexture(oldId, newId))
      any = true;
  for (int i = 0; p.cls && i < p.cls->staticVarCount; i++)
    if (p.cls->staticVars[i].type == VT_TEXTURE)
    {
      TextureId id;
      memcpy(&id, p.values[size_t(i)].bytes, 4);
      if (id == oldId)
        memcpy(p.values[size_t(i)].bytes, &newId, 4);
    }
  for (TextureId &t : p.textures)
    if (t == oldId)
    {
      t = newId;
      any = true;
    }
  return any;
}

void ShaderMaterial::save(IGenSave &stream, ITextureIdSaveMapper &mapper) { p.save(stream, mapper); }

bool ShaderMaterial::setVprArray(const VprArray *array)
{
  // Only the pointer is kept, so the array must live as long as the material or its elements use
  // it.
  vpr = array;
  for (ShaderElement *e : elements)
    if (e)
      e->setVprArray(array);
  return true;
}
int ShaderMaterial::getVprArrayCount() { return vpr ? vpr->count : 0; }
int ShaderMaterial::getClassValue() { return p.cls ? p.cls->classValue : -1; }
const char *ShaderMaterial::getShaderClassName() { return p.cls ? p.cls->name : "<sclass==null>"; }
