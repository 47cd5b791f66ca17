// The pixel work of a texture upload that needs no device: rescaling an odd-sized image to its
// power-of-two size, converting a level, building a mip chain and decoding DXT1, each against a
// plain copy of the same bytes. Bytes processed are the source's, so the rates compare directly.
#include <image/mvu_imageRescale.h>
#include <image/mvu_pixelConvert.h>
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace
{
std::vector<uint8_t> pattern(size_t bytes)
{
  std::vector<uint8_t> v(bytes);
  for (size_t i = 0; i < bytes; i++)
    v[i] = uint8_t(i * 31 + (i >> 10));
  return v;
}

void plain_copy(benchmark::State &state)
{
  const size_t bytes = size_t(state.range(0));
  std::vector<uint8_t> src = pattern(bytes), dst(bytes);
  for (auto _ : state)
  {
    memcpy(dst.data(), src.data(), bytes);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(plain_copy)->Arg(300 * 200 * 4)->Arg(1024 * 1024 * 4)->Arg(1024 * 1024 / 2);

void rescale_300x200_to_256x256(benchmark::State &state)
{
  std::vector<uint8_t> src = pattern(300 * 200 * 4), dst(256 * 256 * 4);
  for (auto _ : state)
  {
    rescale_image(src.data(), 300, 200, dst.data(), 256, 256);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
BENCHMARK(rescale_300x200_to_256x256);

void convert_1024_to_r5g6b5(benchmark::State &state)
{
  std::vector<uint8_t> src = pattern(1024 * 1024 * 4), dst(1024 * 1024 * 2);
  for (auto _ : state)
  {
    convert_pixels(PixelSource::TEX32, 23 /* R5G6B5 */, src.data(), 4096, dst.data(), 2048, 1024, 1024);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
BENCHMARK(convert_1024_to_r5g6b5);

// The upload's mip path: the first halving into a buffer, then every further level in place.
void mip_chain_1024(benchmark::State &state)
{
  std::vector<uint8_t> src = pattern(1024 * 1024 * 4), buffer(512 * 512 * 4);
  for (auto _ : state)
  {
    halve_image32(src.data(), 4096, buffer.data(), 1024, 1024);
    for (int w = 512; w > 1; w /= 2)
      halve_image32(buffer.data(), w * 4, buffer.data(), w, w);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
BENCHMARK(mip_chain_1024);

void decode_dxt1_1024(benchmark::State &state)
{
  std::vector<uint8_t> blocks = pattern(1024 * 1024 / 2), dst(1024 * 1024 * 4);
  for (auto _ : state)
  {
    decode_dxt_level(0x31545844 /* DXT1 */, blocks.data(), 1024, 1024, dst.data(), 4096);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(blocks.size()));
}
BENCHMARK(decode_dxt1_1024);
} // namespace
