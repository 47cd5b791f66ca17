// Loading and unloading a writer-made level and one 50 times larger (textures made by the headless
// driver, client sections read whole, scene sections skipped), and the demo level and one of 50
// copies of it (render scenes made with the demo's shader classes), against a plain read of the same
// file. Bytes processed are the file's size, so the rates compare directly.
#include <scene/mvu_binDump.h>
#include <shaders/mvu_renderScene.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaders.h>
#include <shaders/mvu_shStcode.h>
#include <ioSys/mvu_memIo.h>

#include <3d/mvu_drv3d.h>
#include <ioSys/mvu_fileIo.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_files.h>
#include <osApiWrappers/mvu_strCase.h>
#include <benchmark/benchmark.h>
#include "levelText.h"
#include "levelWriter.h"
#include "shaderDump.h"

#include <stdlib.h>
#include <string>
#include <vector>
#include <testing/mvu_headlessDriver.h>

namespace
{
// Takes in a client section by copying all of it into one buffer and parsing nothing, so a load
// pays for the bytes alone. The buffer is kept between loads: once it has held the largest
// section, later ones need no new memory.
class SectionReader final : public IBinDumpSectionHandler
{
public:
  bool loadSection(int, uint32_t, IGenLoad &stream, Tab<TextureId> &) override
  {
    // What is left of the block here is the section's payload, so the read stops at the section's
    // end and can't run into the next one.
    buf.resize(size_t(stream.blockRemaining()));
    stream.read(buf.data(), int(buf.size()));
    return true;
  }
  void unloadDump(int) override {}
  void unloadAll() override {}
  std::vector<uint8_t> buf;
};

class Client final : public BinDumpLoadClientBase
{
public:
  void addEnviScene(int, RenderScene *) override {}
  void addScene(int, RenderScene *) override {}
};

struct Setup
{
  Setup()
  {
    init_case_tables();
    add_base_path("");
    if (!open_headless_driver("bench"))
      abort();
    // These scales have to cover the Arg values at the end of the file, because the benchmarks
    // find their files by scale through name() and demoName().
    for (int scale : {1, 50})
    {
      save_bytes(name(scale).c_str(), sample_level(scale, sample_dds()));
      if (!write_text_level(MVU_DEMO_LEVEL_SOURCE, demoName(scale).c_str(), scale))
        abort();
    }
    client.handlers.add(level_tag('\0', 'F', 'R', 'T'), &reader);
    const std::vector<uint8_t> dump = compile_shader_dump(read_shader_source_folder(MVU_DEMO_SHADER_SOURCE));
    MemoryLoadStream in(dump.data(), int(dump.size()));
    if (!shader_dump.load(in, int(dump.size())))
      abort();
    // The count comes from the dump, so this has to follow the load.
    stcode_reserve_registers(shader_dump.registerCount);
  }
  static std::string name(int scale) { return "bench_level_x" + std::to_string(scale) + ".bin"; }
  static std::string demoName(int copies) { return "bench_demo_level_x" + std::to_string(copies) + ".bin"; }
  // Declared before the client, whose handler list points at it: members are destroyed in reverse
  // order, so the reader outlives that list.
  SectionReader reader;
  Client client;
};

// The static is built on the first call, so the driver, the files and the shader dump are made
// once, by whichever benchmark runs first and before its timed loop.
Setup &setup()
{
  static Setup s;
  return s;
}

int64_t file_size(const std::string &name)
{
  FILE *f = file_open(name.c_str(), FILE_OPEN_READ);
  const int64_t n = file_length(f);
  file_close(f);
  return n;
}

void BM_LoadLevel(benchmark::State &state)
{
  Setup &s = setup();
  const std::string name = Setup::name(int(state.range(0)));
  for (auto _ : state)
  {
    BinaryDump *dump = load_binary_dump(name.c_str(), s.client, -1, nullptr);
    if (!dump)
      state.SkipWithError("load failed");
    unload_binary_dump(dump, false);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * file_size(name));
}

class SceneClient final : public BinDumpLoadClientBase
{
public:
  void addEnviScene(int, RenderScene *) override {}
  void addScene(int, RenderScene *) override {}
};

// The demo level with its render scenes; the collision section is read whole.
void BM_LoadDemoLevel(benchmark::State &state)
{
  Setup &s = setup();
  const std::string name = Setup::demoName(int(state.range(0)));
  SceneClient client;
  client.handlers.add(level_tag('\0', 'F', 'R', 'T'), &s.reader);
  // Switched on for this loop only and off again after it, so that BM_LoadLevel goes on skipping
  // the scene sections whichever of the two runs next.
  install_render_scene_dump_reader(true);
  for (auto _ : state)
  {
    BinaryDump *dump = load_binary_dump(name.c_str(), client, -1, nullptr);
    if (!dump)
      state.SkipWithError("load failed");
    unload_binary_dump(dump, true);
  }
  install_render_scene_dump_reader(false);
  state.SetBytesProcessed(int64_t(state.iterations()) * file_size(name));
}

void BM_PlainRead(benchmark::State &state)
{
  // Called for the files it writes: run alone, this benchmark would otherwise depend on ones left
  // by an earlier run.
  setup();
  const std::string name = state.range(1) ? Setup::demoName(int(state.range(0))) : Setup::name(int(state.range(0)));
  const int64_t size = file_size(name);
  std::vector<uint8_t> buf(static_cast<size_t>(size));
  for (auto _ : state)
  {
    // Opening and closing are timed too, since the loads also start from a file name; the buffer
    // is allocated beforehand, outside the timing.
    NamedFileLoadStream file(name.c_str());
    file.read(buf.data(), int(size));
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * size);
}
} // namespace

BENCHMARK(BM_LoadLevel)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadDemoLevel)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);
// Second argument 1: the demo level's file.
BENCHMARK(BM_PlainRead)->Args({1, 0})->Args({50, 0})->Args({1, 1})->Args({50, 1})->Unit(benchmark::kMicrosecond);
