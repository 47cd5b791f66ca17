// Shader materials: one use of a shader class with its own colours, textures, static variables,
// lighting and flags, made from a MaterialData description or read from the stored material form,
// shared by reference count, and pooled per level tag. A material picks its class's static variant
// from its settings and makes one ShaderElement (mvu_shElement.h) per variant; it draws nothing itself.
#pragma once
#include <generic/mvu_DObject.h>
#include <shaders/mvu_shaders.h>
#include <shaders/mvu_vertexChannels.h>

#include <stddef.h>
#include <stdint.h>
#include <vector>

class IGenLoad;
class IGenSave;
class LoadStallCallback;
class DynString;
class ShaderElement;
struct VprArray;

// The description a caller fills before asking for a material; its strings are owned copies.
class MaterialData : public DObject
{
public:
  MaterialData();
  ~MaterialData() noexcept(false) override;
  const char *getClassName() override { return "MaterialData"; }

  void setClassName(const char *name);
  void setScript(const char *text);

  char *unusedName = nullptr;
  char *className = nullptr;
  char *script = nullptr; // "key=value" lines, or null
  int flags = 0;          // 0x20: the material's flag 4
  TextureId textures[8];
  int32_t extra[8] = {};
  Color4 diffuse, ambient, specular, emissive;
  float power = 0;
};

// Colours in the layout of D3DMATERIAL9.
struct MaterialColors
{
  Color4 diffuse, ambient, specular, emissive;
  float power;
};
static_assert(sizeof(MaterialColors) == 68);

// Turns stored texture numbers into ids (loading) and ids into stored numbers (saving).
class ITextureIdMapper
{
public:
  virtual TextureId map(int stored) = 0;

protected:
  ~ITextureIdMapper() = default;
};
class ITextureIdSaveMapper
{
public:
  virtual int toStored(TextureId id) = 0;

protected:
  ~ITextureIdSaveMapper() = default;
};

class IShaderChannelsCB
{
public:
  virtual void enumChannel(int u, int ui, int t, int vbu, int vbui, int mod) = 0;

protected:
  ~IShaderChannelsCB() = default;
};

// One 16-byte static value: an int, a TextureId or a float in the first 4 bytes, or a Color4.
struct alignas(4) ShaderStaticValue
{
  uint8_t bytes[16];
};

enum : int16_t
{
  MATF_LIGHTING_MASK = 3,
  MATF_FLAG4 = 4,
  MATF_TWO_SIDED = 8,
};

// The parameter block: what makes two materials equal.
struct ShaderMaterialParams
{
  MaterialColors colors = {};
  const ShaderClass *cls = nullptr;
  TextureId textures[8];
  int32_t extra[8] = {};
  int8_t lightmapIndex = -1;
  uint8_t lightmapUsage = 3, lightmapUsageIndex = 0, lighting = 0;
  int16_t flags = 0;
  std::vector<ShaderStaticValue> values; // one per static-variable descriptor of the class

  ShaderMaterialParams();
  void initFromData(const ShaderClass &cls, const MaterialData &data);
  // Reads the stream form; an unknown class or a static value count of another class is fatal.
  bool load(IGenLoad &stream, ITextureIdMapper &mapper);
  void save(IGenSave &stream, ITextureIdSaveMapper &mapper) const;
  bool equals(const ShaderMaterialParams &other) const;
};

class ShaderMaterial : public DObject
{
public:
  static const unsigned classId = 0x4D415445; // 'MATE'

  explicit ShaderMaterial(const ShaderMaterialParams &params);
  ~ShaderMaterial() noexcept(false) override;
  bool isSubOf(unsigned id) override { return id == classId || DObject::isSubOf(id); }
  const char *getClassName() override { return "ShaderMaterial"; }

  virtual ShaderMaterial *clone();
  virtual int getFlags();
  virtual void setFlags(int value, int mask);
  virtual void setLightmapIndex(int index);
  virtual int getLightmapIndex();
  virtual void setLightmapChannel(int usage, int index);
  virtual bool setIntVariable(int nameId, int value);
  virtual bool setRealVariable(int nameId, float value);
  virtual bool setColor4Variable(int nameId, const Color4 &value);
  virtual bool setTextureVariable(int nameId, TextureId value);
  virtual bool hasVariable(int nameId);
  virtual bool getColor4Variable(int nameId, Color4 &out);
  virtual bool getRealVariable(int nameId, float &out);
  virtual bool getIntVariable(int nameId, int &out);
  virtual bool getTextureVariable(int nameId, int &out);
  virtual bool enumChannels(IShaderChannelsCB &cb, int &variantFlags);
  virtual ShaderElement *makeElem(const char *name = nullptr, LoadStallCallback *stall = nullptr);
  virtual bool checkChannels(const ShaderChannel *channels, int count);
  virtual int getTextureSlotCount() { return 8; }
  virtual TextureId getTexture(int slot);
  virtual void setTexture(int slot, TextureId id);
  virtual bool replaceTexture(TextureId oldId, TextureId newId);
  // Writes the stream form; the material keeps drawing as before.
  virtual void save(IGenSave &stream, ITextureIdSaveMapper &mapper);
  virtual bool setVprArray(const VprArray *array);
  virtual int getVprArrayCount();
  virtual int getClassValue();
  virtual const char *getShaderClassName();
  virtual int reservedQuery() { return 0; }
  virtual void describe(DynString &out);

  // The static variant the settings choose (null for a class without variants); fatal when the map
  // gives none.
  const ShaderVariantCode *findStaticVariant();
  const ShaderMaterialParams &params() const { return p; }
  int passCount() const { return passes; }
  const VprArray *vprArray() const { return vpr; }

private:
  ShaderMaterialParams p;
  int16_t passes = 1;
  std::vector<ShaderElement *> elements; // one per static variant, each holding a reference
  const VprArray *vpr = nullptr;

  // The static variable of the name id when it has the type (any type for -1); -1 otherwise.
  int staticVar(int nameId, int type) const;
  template <class T>
  bool setVariable(int nameId, int type, const T &value);
  template <class T>
  bool getVariable(int nameId, T &out) const;
};

// Null for a null description, an empty class name or a class the dump does not have; a class found
// under a name that its record does not carry is fatal ("Shader '%s' not found.").
ShaderMaterial *new_shader_material(const MaterialData &data);
ShaderMaterial *load_shader_material(IGenLoad &stream, ITextureIdMapper &mapper);

// Material pools by 32-bit tag (the render scene's is 'RSCN'); each pooled material is held once by
// its pool, and callers get no reference of their own.
inline constexpr int32_t SHADER_POOL_RSCN = 0x4E435352;
struct ShaderMaterialPool
{
  std::vector<ShaderMaterial *> materials;
  int32_t tag;
};
ShaderMaterial *new_pooled_shader_material(IGenLoad &stream, ITextureIdMapper &mapper, int32_t tag);
void release_shader_material_pool(int32_t tag, bool removeEmptyPool);
void shutdown_shader_material_pools();
int find_shader_material_pool(int32_t tag, bool create);
ShaderMaterialPool &get_shader_material_pool(int32_t tag);
int shader_material_pool_count();
