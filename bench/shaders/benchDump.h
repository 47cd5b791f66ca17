// The start of every shader benchmark: the headless driver opened and a compiled source loaded as
// the process-wide dump.
#pragma once
#include <ioSys/mvu_memIo.h>
#include <shaderDump.h>
#include <shaders/mvu_shaders.h>
#include <testing/mvu_headlessDriver.h>

#include <string>
#include <vector>

inline bool open_bench_dump(const std::string &source)
{
  if (!open_headless_driver("bench"))
    return false;
  const std::vector<uint8_t> bytes = compile_shader_dump(source);
  MemoryLoadStream stream(bytes.data(), int(bytes.size()));
  return shader_dump.load(stream, int(bytes.size()));
}
