// The compiled content of a dump and its layout into the stored tables.
#pragma once
#include <shaders/mvu_shaderDumpFile.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// Holds the compiled content of a dump in plain containers, which write_dump_image reads and lays
// out. Records refer to each other by index: a PassDef to shaders and programs of the DumpModel, a
// VariantDef to a run of its class's dyns. Variables are referred to by name and must be in
// DumpModel::names, whose sorted order gives the stored name ids.
struct GlobalDef
{
  std::string name;
  int type;
  std::vector<uint8_t> value;
};
struct IntervalDef
{
  // A kind of 0 uses conditionId; other kinds use var.
  int kind, conditionId;
  std::string var;
  std::vector<float> bounds;
  bool operator==(const IntervalDef &) const = default;
};
struct StaticVarDef
{
  std::string name;
  int type, flag;
  std::vector<uint8_t> defaultValue;
};
struct PassDef
{
  // A negative draw drops the whole pass, whatever the other three hold.
  int vs, ps, draw, block;
};
struct DynDef
{
  PassDef pass[2] = {{-1, -1, -1, -1}, {-1, -1, -1, -1}}; // draw -1: no pass
  std::vector<uint32_t> capture;
  std::vector<shdump::GlobalVarBinding> bindings;
};
struct VariantDef
{
  std::vector<uint16_t> dynMap;
  std::vector<shdump::SelectEntry> dynSelect;
  int dynMapMode = 0;
  // The variant owns dyns[firstDyn] up to, but not including, dyns[firstDyn + dynCount] of its
  // class.
  int firstDyn = 0, dynCount = 0;
  std::vector<shdump::StaticVarBinding> bindings;
  std::vector<shdump::Channel> channels;
  std::vector<shdump::InitPair> init;
  int blockSize = 0, lightmapOfs = -1, flags = 0, vertexSize = 0;
};
struct ClassDef
{
  std::string name;
  int16_t classValue = 0;
  int staticMapMode = 0;
  std::vector<uint16_t> staticMap;
  std::vector<shdump::SelectEntry> staticSelect;
  std::vector<StaticVarDef> vars;
  std::vector<VariantDef> variants;
  std::vector<DynDef> dyns;
};
struct DumpModel
{
  int registers = 0;
  std::set<std::string> names; // every variable name; std::string orders bytes as unsigned
  std::vector<GlobalDef> globals;
  std::vector<IntervalDef> intervals;
  std::vector<std::vector<uint32_t>> vprogs, fshs, programs;
  std::vector<ClassDef> classes; // sorted by name
};

std::vector<uint8_t> write_dump_image(const DumpModel &model);
