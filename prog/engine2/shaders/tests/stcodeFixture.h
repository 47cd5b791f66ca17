// State code run for a test element against the recording driver; programs written as statements.
#pragma once
#include "shaderTestDump.h"

#include <shaders/mvu_shDriver.h>

#include <gmock/gmock.h>

#include <map>
#include <string>

// Runs state code for one hand-built element and records what reaches the driver. SetUp loads a
// small dump of globals, installs the recording driver and ties the element to a block of
// variables; code() assembles statements into words, and run() executes them and returns the
// driver calls. Registers, the matrix cache flags and the installed driver are shared state
// outside the fixture. The cache flags are therefore cleared for each test, while register values
// carry over from one run to the next.
class StcodeTest : public ::testing::Test
{
protected:
  static constexpr const char *SOURCE = R"(
global{ name:t="fog"; type:t="color4"; value:p4=1, 2, 3, 4; }
global{ name:t="level"; type:t="int"; value:i=3; }
global{ name:t="env"; type:t="texture"; }
global{ name:t="fade"; type:t="real"; value:r=0.5; }
)";

  void SetUp() override
  {
    load_dump_source(SOURCE);
    stcode_reserve_registers(256);
    set_shader_driver(&drv);
    variant.varBlockSize = sizeof(block);
    // No block offset counts as the lightmap's until a test sets one.
    variant.lightmapOfs = -1;
    cls.name = "test_class";
    elem = {block, &variant, &cls, nullptr, nullptr, 0, nullptr, 0};
    shader_lview_cache_valid = shader_wtm_cache_valid = false;
  }
  void TearDown() override
  {
    // The driver is a member of the fixture, so the global pointer to it must go first.
    set_shader_driver(nullptr);
    shader_dump.clear();
  }

  // Globals by name, block variables by the names in blockNames.
  std::vector<uint32_t> code(const std::vector<std::string> &statements)
  {
    StcodeSymbols sym = {[](void *, const std::string &name) { return get_shader_global_slot(get_shader_variable_id(name.c_str())); },
      [](void *ctx, const std::string &name) {
        auto &names = *static_cast<std::map<std::string, int> *>(ctx);
        // An unknown block name gives -1 without adding it to the map.
        return names.count(name) ? names[name] : -1;
      },
      &blockNames};
    std::vector<uint32_t> words;
    for (const std::string &s : statements)
    {
      std::string error;
      EXPECT_TRUE(assemble_stcode_statement(s, sym, words, error)) << error;
    }
    return words;
  }

  // The words are not const because the interpreter may rewrite them, as it does for a vertex
  // array with count 0.
  void run(std::vector<uint32_t> &words, const uint8_t *snapshot = nullptr, InstanceConstBlock *inst = nullptr)
  {
    exec_stcode(elem, words.data(), int(words.size()), snapshot, inst);
  }
  std::vector<std::string> run(const std::vector<std::string> &statements)
  {
    std::vector<uint32_t> words = code(statements);
    // Cleared here so that the returned list holds this run's calls only.
    drv.calls.clear();
    run(words);
    return drv.calls;
  }

  // Reads four registers in a row as a vector, so a vector at r also covers r + 1 to r + 3.
  static Point4 reg_vec(int r)
  {
    return Point4(stcode_register_real(r), stcode_register_real(r + 1), stcode_register_real(r + 2), stcode_register_real(r + 3));
  }

  RecordingShaderDriver drv;
  alignas(16) uint8_t block[64] = {};
  ShaderVariantCode variant = {};
  ShaderClass cls = {};
  StcodeElement elem = {};
  std::map<std::string, int> blockNames;
};
