// The native records of a loaded dump, owned by the dump record and freed by ShaderDump::clear.
#pragma once
#include <shaders/mvu_shaders.h>

#include <vector>

struct alignas(16) ShaderGlobalSlot
{
  uint8_t bytes[16];
};
static_assert(sizeof(ShaderTexVar) <= sizeof(ShaderGlobalSlot));

struct ShaderDumpSide
{
  std::vector<ShaderStcode> stcode;
  std::vector<uint32_t> stcodeWords; // every program's copy
  std::vector<int32_t> vprogHandles, fshHandles;
  std::vector<ShaderBytecode> vprog, fsh;
  std::vector<ShaderVarInterval> intervals;
  std::vector<const char *> varNames, classNames;
  std::vector<ShaderGlobalVar> globals;
  std::vector<ShaderGlobalSlot> globalValues;
  std::vector<uint8_t> globalTypes;
  std::vector<int> globalSlots; // per variable name id: its global's slot or -1, found by a set without a search
  std::vector<ShaderClass> classes;
  std::vector<ShaderVariantCode> variants;
  std::vector<ShaderDynVariant> dynVariants;
  std::vector<ShaderStaticVarDesc> staticVars;
};
