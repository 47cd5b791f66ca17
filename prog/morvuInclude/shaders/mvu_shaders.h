// The shader system's foundation: the precompiled shader dump loaded once at start-up by the
// "shaders" start-up module, its lookups by name, the global shader variables stored with it, the
// shader time, the current lightmap source and the other process-wide switches of the module.
//
// Memory form of the dump. The file keeps 32-bit offsets (mvu_shaderDumpFile.h); the loader checks
// every offset and count against the file, then builds native records beside the file image: each
// record below holds real pointers, into the image (names, byte code, maps, pass records, bounds) or
// into the native arrays (classes, variants, dynamic variants, descriptors, intervals, globals).
// A counted offset with count 0 becomes null, an absent single offset (0xFFFFFFFF) too. The image
// is never written: whatever changes at run time (the state code that VPR_ARRAY completes, the
// shader handles, the global values) lives in native copies, so tables that overlap in a file
// cannot change what the checks saw. Global values live in a native side area, one
// 16-byte-aligned 16-byte slot each (texture: id and a native pointer), with the file's values as
// defaults; a texture variable of an element's variable block takes the stored 8 bytes
// (StcodeTexVar: its id and the number of the element's record with the native pointer).
#pragma once
#include <3d/mvu_texMgr.h>
#include <math/mvu_math3d.h>
#include <shaders/mvu_shaderDumpFile.h>
#include <stdint.h>

class IGenLoad;
class DataBlock;
class BaseTexture;

// A texture value: the managed id and the texture acquired for it.
struct ShaderTexVar
{
  TextureId id;
  BaseTexture *tex;
};

struct ShaderVarInterval
{
  const float *bounds;
  uint16_t id;
  uint8_t kind, boundCount;
};

struct ShaderGlobalVar
{
  void *value; // 16 bytes of native storage
  uint16_t nameId;
  uint8_t type, reserved;
};

struct ShaderStaticVarDesc
{
  const void *defaultValue; // null when absent
  uint16_t nameId;
  uint8_t type, flag;
};

typedef shdump::SelectEntry ShaderSelectEntry;
typedef shdump::StaticVarBinding ShaderStaticVarBinding;
typedef shdump::Channel ShaderChannelDesc;
typedef shdump::InitPair ShaderInitPair;
typedef shdump::GlobalVarBinding GlobalVarBinding;
typedef shdump::PassCode ShaderPassCode;

struct ShaderDynVariant
{
  const ShaderPassCode *pass[2];
  const uint32_t *code;
  int codeCount;
  const GlobalVarBinding *bindings;
  int bindingCount;
};

struct ShaderVariantCode
{
  const uint16_t *dynMap;
  int dynMapCount;
  const ShaderSelectEntry *dynSelect;
  int dynSelectCount;
  int dynMapMode;
  ShaderDynVariant *dynVariants;
  int dynVariantCount;
  const ShaderStaticVarBinding *varBindings;
  int varBindingCount;
  const ShaderChannelDesc *channels;
  int channelCount;
  const ShaderInitPair *initCode;
  int initWordCount;
  int varBlockSize, lightmapOfs, flags, vertexSize;
};

struct ShaderClass
{
  ShaderVariantCode *variants;
  int variantCount;
  const uint16_t *staticMap;
  int staticMapCount;
  const ShaderSelectEntry *staticSelect;
  int staticSelectCount;
  int staticMapMode;
  ShaderStaticVarDesc *staticVars;
  int staticVarCount;
  const char *name;
  int16_t nameIndex, classValue;
  ShaderDynVariant *dynVariants;
  int dynVariantCount;

  // Index of the static-variable descriptor with that name id, -1 when none.
  int findStaticVar(int nameId) const;
};

struct ShaderBytecode
{
  const uint32_t *words;
  int length;
};

struct ShaderStcode
{
  uint32_t *words; // a native copy: VPR_ARRAY completes its count in place
  int count;
};

template <class T>
struct ShaderTable
{
  T *data;
  int count;
};

struct ShaderDumpSide;

// The loaded dump: the 13 tables as (pointer, count) in table order, the image and its ownership.
struct ShaderDump
{
  ShaderTable<ShaderStcode> stcode;
  ShaderTable<ShaderBytecode> vprog;
  ShaderTable<ShaderBytecode> fsh;
  ShaderTable<int32_t> vprogHandles;
  ShaderTable<int32_t> fshHandles;
  ShaderTable<ShaderVarInterval> intervals;
  ShaderTable<const char *> varNames;
  ShaderTable<ShaderGlobalVar> globals;
  ShaderTable<const void> unused;
  ShaderTable<const shdump::GlobalMapEntry> globalMap;
  int registerCount;
  ShaderTable<const char *> classNames;
  ShaderTable<ShaderClass> classes;
  uint8_t *image;
  uint8_t notOwned; // 0: the record owns the image
  ShaderDumpSide *side;
  int imageSize;

  // Replaces the content with the file read from the stream; false (and the dump left clear) for a
  // short file, a wrong header, and offsets, counts, indices or state-code operands outside what
  // the file and its register count hold.
  bool load(IGenLoad &stream, int fileSize);
  void clear();
};

extern ShaderDump shader_dump;

// Loads "<base>.<ps level suffix>.shdump.bin"; every failure is fatal.
bool load_shader_dump(const char *baseName, int level);
// "ps11", "ps13", "ps14", "ps20" for levels 0..4, null otherwise.
const char *shader_level_suffix(int level);
// The level the driver's pixel-shader version mask gives.
int shader_level_from_ps_mask(uint32_t psVersionMask);

const ShaderClass *find_shader_class(const char *name);
// Binary searches of the dump: names compared as unsigned bytes; -1 when absent.
int find_sorted_name(const char *const *names, int count, const char *name);
int find_sorted_u16(const uint16_t *keys, int count, int stride, uint16_t key);

inline constexpr int VARIANT_NOT_FOUND = 0xFFFF, VARIANT_NONE = 0xFFFE;
int variant_map_find_exact(const uint16_t *map, int entries, int code);
int variant_map_find_interval(const uint16_t *map, int entries, int code);
// The variant index of a code by the map mode.
int variant_map_find(int mode, const uint16_t *map, int entries, int code);

// The start-up module "shaders" (priority 100, flags 0x21); the game passes "compiledShaders/game", 255.
void init_shaders(const char *baseName, int psLevel);
// The level chosen by the last module init (255 until one ran).
int get_shaders_ps_level();
// Ids looked up after each load; -1 when absent.
extern int num_material_passes_vid, material_pass_no_vid, instancing_const_begin_vid, instancing_const_end_vid;

void set_shaders_use_state_blocks(bool on);
bool get_shaders_use_state_blocks();

void set_shader_time(int64_t usec);
void advance_shader_time(int usec);
int64_t get_shader_time();
float get_shader_time_phase(int period, int offset);

class ILightmapSource
{
public:
  virtual BaseTexture *getLightmapTex(int index) = 0;
  // False when the source has no directional lightmap variables for index.
  virtual bool setLightmapVars(int index) = 0;

protected:
  ~ILightmapSource() = default;
};
void set_current_lightmap_source(ILightmapSource *source);
ILightmapSource *get_current_lightmap_source();
BaseTexture *get_current_lightmap(int index);

// Global shader variables, by variable name id. Setters answer false for an absent or non-global
// id and for a value of another type than the global's (with a debug message).
int get_shader_variable_id(const char *name);
int get_shader_global_slot(int nameId);
bool set_shader_global_int(int nameId, int value);
bool set_shader_global_real(int nameId, float value);
bool set_shader_global_color4(int nameId, const Color4 &value);
bool set_shader_global_texture(int nameId, TextureId id);
bool get_shader_global_int(int nameId, int &value);
bool get_shader_global_real(int nameId, float &value);
bool get_shader_global_color4(int nameId, Color4 &value);
bool get_shader_global_texture(int nameId, TextureId &id);
void set_shader_global_by_slot(int slot, uint32_t value);
float get_shader_global_real_by_slot(int slot);
void apply_shader_globals_from_blk(const DataBlock *blk);
// Releases every texture a global holds (termination).
void release_shader_global_textures();

// Raised by every change of a non-texture global and by the dump load; the element state
// preparation clears it.
extern bool shader_globals_changed;
