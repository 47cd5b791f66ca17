// Start-up indexing of 200 ".grp" packs (10 folders of 20 under "res/"), and DXT1/DXT5 compression
// of a 1024 x 1024 image with its mip chain (bytes processed: the input pixels).
#include "gameResSystem_local.h"
#include <benchmark/benchmark.h>
#include <dxtCompress/mvu_dxtCompress.h>
#include <filesystem>
#include <grpWriter.h>
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <string>
#include <vector>

namespace
{
const int PACKS = 200, PACKS_PER_FOLDER = 20, DATA_PER_PACK = 10, RES_PER_PACK = 15;

// Each pack: its own data and resources, references into itself and into a shared texture set.
void write_packs()
{
  // The library may call the benchmark several times; the packs are written only on the first.
  static bool written = false;
  if (written)
    return;
  written = true;
  std::vector<uint8_t> data(64, 7);
  for (int p = 0; p < PACKS; p++)
  {
    // Pack 47 goes into level2, as 47 / 20 = 2.
    std::string folder = "bench_res/res/level" + std::to_string(p / PACKS_PER_FOLDER) + "/";
    std::filesystem::create_directories(folder);
    std::string tag = "p" + std::to_string(p) + "_";
    GrpWriter w;
    for (int d = 0; d < DATA_PER_PACK; d++)
      w.addData(0x10 + d % 3, tag + "data" + std::to_string(d), data);
    // With 15 resources on 10 data entries, the last five reuse the first five entries. The type
    // follows the entry: resource 12 uses data2 and gets 0x10 + 2, the type data2 was added with.
    // Each resource refers to the next one, the last to the first, and to a shared_tex name that
    // recurs in every pack.
    for (int r = 0; r < RES_PER_PACK; r++)
      w.addResource(tag + "res" + std::to_string(r), 0x10 + r % DATA_PER_PACK % 3, tag + "data" + std::to_string(r % DATA_PER_PACK),
        {tag + "res" + std::to_string((r + 1) % RES_PER_PACK), "shared_tex" + std::to_string(r % 40)});
    w.save((folder + "pack" + std::to_string(p) + ".grp").c_str());
  }
}

void BM_ScanPackIndexes(benchmark::State &state)
{
  init_case_tables();
  write_packs();
  add_base_path("bench_res/");
  for (auto _ : state)
  {
    // Clearing first makes each scan start with empty tables; its cost is part of the time.
    clear_game_resource_system();
    scan_game_resource_packs("res/", true);
    benchmark::DoNotOptimize(gameres_tables().resDescs.size());
  }
  // Read before the final clear, while the last scan's tables are still filled.
  state.counters["packs"] = double(gameres_tables().packs.size());
  state.counters["resources"] = double(gameres_tables().resDescs.size());
  clear_game_resource_system();
}
BENCHMARK(BM_ScanPackIndexes)->Unit(benchmark::kMillisecond);

void BM_DxtCompress(benchmark::State &state)
{
  const int N = 1024;
  std::vector<uint32_t> px(N * N);
  uint32_t v = 12345;
  for (int y = 0; y < N; y++)
    for (int x = 0; x < N; x++)
    {
      // A generator with a fixed seed, wrapping at 32 bits, so the image is the same in every run.
      v = v * 1664525u + 1013904223u;
      // The lowest two bytes are ramps in x and y from 0 to 255, the third is noise from 0 to 15,
      // and the top one is a diagonal ramp that ends at 2046 / 8 = 255.
      px[y * N + x] = uint32_t(x / 4) | uint32_t(y / 4) << 8 | (v >> 28) << 16 | uint32_t((x + y) / 8) << 24;
    }
  for (auto _ : state)
  {
    int size = 0;
    uint8_t *out = dxt_compress_image(int(state.range(0)), px.data(), N, N, 0, &size, DXT_ENDPOINTS_FARTHEST);
    benchmark::DoNotOptimize(out);
    // The caller owns the compressed image and gives it back to main_allocator, here in every
    // iteration.
    main_allocator->free(out);
  }
  // Four bytes per input pixel, 4 MiB per iteration; the smaller mip levels are not counted.
  state.SetBytesProcessed(int64_t(state.iterations()) * N * N * 4);
  state.SetLabel(state.range(0) == DXT_MODE_DXT1 ? "DXT1" : "DXT5");
}
BENCHMARK(BM_DxtCompress)->Arg(DXT_MODE_DXT1)->Arg(DXT_MODE_DXT5)->Unit(benchmark::kMillisecond);
} // namespace
