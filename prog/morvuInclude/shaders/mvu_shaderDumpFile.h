// The precompiled shader dump file "<base>.<level>.shdump.bin" as stored: little-endian records of
// fixed-width fields with 32-bit byte offsets from the start of the file. The loader (mvu_shaders.h)
// reads these records and tools/shaderDump writes them; nothing else sees the stored layout.
#pragma once
#include <stdint.h>

namespace shdump
{
inline constexpr uint32_t MAGIC1 = 0x53505356; // "VSPS"
inline constexpr uint32_t MAGIC2 = 0x706D7564; // "dump"
inline constexpr uint32_t VERSION = 0x32000000;
inline constexpr int HEADER_SIZE = 128;
inline constexpr int TABLE_COUNT = 13;
inline constexpr uint32_t ABSENT = 0xFFFFFFFFu; // a single offset that points nowhere

// Table order of the directory.
enum Table
{
  TAB_STCODE,
  TAB_VPROG,
  TAB_FSH,
  TAB_VPROG_HANDLES,
  TAB_FSH_HANDLES,
  TAB_INTERVALS,
  TAB_VAR_NAMES,
  TAB_GLOBALS,
  TAB_UNUSED,
  TAB_GLOBAL_MAP,
  TAB_REGISTERS,
  TAB_CLASS_NAMES,
  TAB_CLASSES,
};

// Variable types of globals and static variables.
enum VarType
{
  VT_INT,
  VT_REAL,
  VT_COLOR4,
  VT_TEXTURE,
};

#pragma pack(push, 1)
struct Ref // offset and count, or offset and length
{
  uint32_t ofs;
  int32_t count;
};
struct Header
{
  uint32_t magic1, magic2, version, payloadSize;
  Ref tables[TABLE_COUNT];
  uint32_t ignored[2];
};
struct Interval
{
  uint32_t boundsOfs; // single offset; float32 bounds
  uint16_t id;
  uint8_t kind, boundCount;
};
struct GlobalVar
{
  uint32_t valueOfs; // single offset
  uint16_t nameId;
  uint8_t type, reserved;
};
struct GlobalMapEntry
{
  uint16_t nameId, slot;
};
struct SelectEntry
{
  uint16_t interval, multiplier;
};
struct StaticVarDesc
{
  uint32_t defaultOfs; // single offset; 4 or 16 bytes by type
  uint16_t nameId;
  uint8_t type, flag;
};
struct StaticVarBinding
{
  uint16_t var, ofs;
};
struct Channel
{
  int32_t u, ui, t, vbu, vbui, mod;
};
struct InitPair
{
  int32_t ofs;
  uint32_t code;
};
struct GlobalVarBinding
{
  int32_t global, ofs;
};
struct PassCode
{
  uint16_t vprog, fsh, drawStcode, blockStcode;
};
struct DynVariant
{
  uint32_t pass[2]; // single offsets of PassCode
  Ref code;         // uint32 capture words
  Ref bindings;     // GlobalVarBinding
};
struct VariantCode
{
  Ref dynMap;        // uint16
  Ref dynSelect;     // SelectEntry
  int32_t dynMapMode, unused;
  Ref dynVariants;   // a run inside the class's DynVariant table
  Ref varBindings;   // StaticVarBinding
  Ref channels;      // Channel
  Ref initCode;      // int32 words, two per InitPair
  int32_t varBlockSize, lightmapOfs, flags, vertexSize;
};
struct Class
{
  Ref variants;      // VariantCode
  Ref staticMap;     // uint16
  Ref staticSelect;  // SelectEntry
  int32_t staticMapMode, unused;
  Ref staticVars;    // StaticVarDesc
  Ref unusedTable;
  uint32_t namePtr;  // ignored
  int16_t nameIndex, classValue;
  Ref dynVariants;   // DynVariant
};
#pragma pack(pop)

static_assert(sizeof(Ref) == 8 && sizeof(Header) == HEADER_SIZE);
static_assert(sizeof(Interval) == 8 && sizeof(GlobalVar) == 8 && sizeof(GlobalMapEntry) == 4);
static_assert(sizeof(SelectEntry) == 4 && sizeof(StaticVarDesc) == 8 && sizeof(StaticVarBinding) == 4);
static_assert(sizeof(Channel) == 24 && sizeof(InitPair) == 8 && sizeof(GlobalVarBinding) == 8);
static_assert(sizeof(PassCode) == 8 && sizeof(DynVariant) == 24 && sizeof(VariantCode) == 72 && sizeof(Class) == 64);

// Stored size of a global's value (texture: its id and a pointer word) and of a static variable's default.
constexpr int stored_value_size(int type) { return type == VT_COLOR4 ? 16 : type == VT_TEXTURE ? 8 : 4; }
constexpr int stored_default_size(int type) { return type == VT_COLOR4 ? 16 : 4; }
} // namespace shdump
