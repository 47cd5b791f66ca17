// Making a 2048 x 2048 DXT1 texture with all 12 levels from DDS data in memory, against a plain copy
// of the same bytes; both report bytes per second of the file.
#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>

#include <benchmark/benchmark.h>
#include <ddsFixture.h>

#include <string.h>
#include <testing/mvu_headlessDriver.h>

namespace
{
// Built on the first call and kept until the program ends, so both benchmarks work on the same
// bytes and neither times the building.
const std::vector<uint8_t> &dxt1_2048()
{
  static const std::vector<uint8_t> file = [] {
    DdsFields f;
    f.width = f.height = 2048;
    // 2048 is 2 to the 11th, so halving down to 1 x 1 gives 12 levels.
    f.mips = 12;
    f.fourCC = dds_fourcc('D', 'X', 'T', '1');
    std::vector<uint8_t> data(size_t(dxt1_chain_bytes(2048, 2048, 12)));
    // Takes bits 24 to 31 of the product as a repeatable, uneven pattern: byte 0 is 0, byte 1 is
    // 158.
    for (size_t i = 0; i < data.size(); i++)
      data[i] = uint8_t(i * 2654435761u >> 24);
    return dds_file(f, data);
  }();
  return file;
}

bool start_driver()
{
  // The outcome of the one attempt is kept, so a failed open is not tried again.
  static const bool started = open_headless_driver("bench");
  return started;
}

void BM_CreateDxt1DdsTexture2048(benchmark::State &state)
{
  if (!start_driver())
    return state.SkipWithError(Driver3d::get_last_error());
  const std::vector<uint8_t> &file = dxt1_2048();
  for (auto _ : state)
  {
    BaseTexture *t = Driver3d::create_dds_tex(file.data(), int(file.size()), 0, 0, 0, "bench");
    if (!t)
      return state.SkipWithError(Driver3d::get_last_error());
    // Destroyed within the loop, so textures do not pile up; the time covers creation and release.
    t->destroy();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_CreateDxt1DdsTexture2048)->Unit(benchmark::kMillisecond);

void BM_PlainCopyOfTheSameBytes(benchmark::State &state)
{
  const std::vector<uint8_t> &file = dxt1_2048();
  // The vector is zero-filled here, so its memory has been written before the first timed copy.
  std::vector<uint8_t> dst(file.size());
  for (auto _ : state)
  {
    memcpy(dst.data(), file.data(), file.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_PlainCopyOfTheSameBytes)->Unit(benchmark::kMillisecond);
} // namespace
