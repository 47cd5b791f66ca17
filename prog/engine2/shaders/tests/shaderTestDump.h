// Loading compiled sources into the process-wide dump for tests.
#pragma once
#include <ioSys/mvu_memIo.h>
#include <shaderDump.h>
#include <shaders/mvu_shaders.h>
#include <shaders/mvu_shStcode.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

inline bool load_dump_bytes(const std::vector<uint8_t> &bytes)
{
  MemoryLoadStream stream(bytes.data(), int(bytes.size()));
  return shader_dump.load(stream, int(bytes.size()));
}

// Compiles and loads the source and sizes the register file for it.
inline void load_dump_source(const std::string &source)
{
  ASSERT_TRUE(load_dump_bytes(compile_shader_dump(source)));
  stcode_reserve_registers(shader_dump.registerCount);
}

// Stores the compiled source where init_shaders("compiledShaders/game", ...) finds its 2.0 dump.
inline void write_shader_dump(const std::string &source)
{
  std::filesystem::create_directories("compiledShaders");
  const std::vector<uint8_t> bytes = compile_shader_dump(source);
  std::ofstream("compiledShaders/game.ps20.shdump.bin", std::ios::binary)
    .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

template <class T>
void poke(std::vector<uint8_t> &bytes, size_t ofs, T value)
{
  memcpy(&bytes[ofs], &value, sizeof(T));
}
template <class T>
T peek(const std::vector<uint8_t> &bytes, size_t ofs)
{
  T v;
  memcpy(&v, &bytes[ofs], sizeof(T));
  return v;
}
