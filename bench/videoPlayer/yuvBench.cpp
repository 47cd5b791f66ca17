// The picture conversion of every shown video frame (4:2:0 planes to B, G, R, 0) against a plain copy
// of the converted picture's bytes. Bytes processed are the output's, so the rates compare directly.
#include <videoPlayer/mvu_yuv420.h>
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace
{
struct Frame
{
  int w, h;
  std::vector<uint8_t> y, u, v, out;
  explicit Frame(int width, int height) : w(width), h(height), out(size_t(width) * height * 4)
  {
    y.resize(size_t(w) * h), u.resize(size_t(w / 2) * (h / 2)), v.resize(u.size());
    for (size_t i = 0; i < y.size(); i++)
      y[i] = uint8_t(i * 7 + (i >> 9));
    for (size_t i = 0; i < u.size(); i++)
      u[i] = uint8_t(i * 3), v[i] = uint8_t(i * 5 + 40);
  }
};

void convert(benchmark::State &state)
{
  Frame f(int(state.range(0)), int(state.range(1)));
  for (auto _ : state)
  {
    yuv420_to_bgrx(f.out.data(), f.w * 4, f.y.data(), f.u.data(), f.v.data(), f.w, f.w / 2, f.w, f.h, false);
    benchmark::DoNotOptimize(f.out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.out.size()));
}

void plain_copy(benchmark::State &state)
{
  Frame f(int(state.range(0)), int(state.range(1)));
  std::vector<uint8_t> src(f.out.size(), 0x5A);
  for (auto _ : state)
  {
    memcpy(f.out.data(), src.data(), src.size());
    benchmark::DoNotOptimize(f.out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.out.size()));
}
} // namespace

BENCHMARK(convert)->Args({320, 240})->Args({640, 480});
BENCHMARK(plain_copy)->Args({320, 240})->Args({640, 480});
