// Loading compiled sources into the process-wide dump for tests.
#pragma once
#include <ioSys/mvu_memIo.h>
#include <shaderDump.h>
#include <shaders/mvu_shaders.h>
#include <shaders/mvu_shStcode.h>

#include <gtest/gtest.h>

#include <cstring>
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
