// DXT1 block encoding of three synthetic 256 x 256 images by ours (each end-point selection), stb_dxt
// (high quality) and squish (cluster fit and range fit): time per image, and the colour RMSE as a counter.
#include <dxtCompress/mvu_dxtCompress.h>
#include <dxtQuality.h>

#include <benchmark/benchmark.h>
#include <squish.h>
#include <stb/stb_dxt.h>

#include <functional>

namespace
{
// DXT1 works on 4 x 4 blocks: a side of 256 gives 64 x 64 = 4096 of them.
const int BLOCKS = (dxtq::SIDE / 4) * (dxtq::SIDE / 4);

// Both arrays hold the same pixels in the same block order: block i begins at bgra[i * 16] and at
// rgba[i * 64].
struct Blocks
{
  std::vector<uint32_t> bgra; // 16 per block, as ours takes them
  std::vector<uint8_t> rgba; // the same in R, G, B, A byte order, as the peers take them
};

Blocks blocks_of(dxtq::Image image)
{
  std::vector<uint32_t> px = dxtq::make_image(image);
  Blocks b;
  b.bgra.resize(size_t(BLOCKS) * 16);
  // Blocks are stored row by row: with 64 blocks in a row, bx = 3 and by = 2 make block 131, whose
  // pixels begin at index 2096.
  for (int by = 0; by < dxtq::SIDE / 4; by++)
    for (int bx = 0; bx < dxtq::SIDE / 4; bx++)
      dxtq::block_of(px, bx, by, &b.bgra[size_t(by * (dxtq::SIDE / 4) + bx) * 16]);
  // Splits each value from its high bits, alpha last: 0xFF102030 becomes the bytes 10 20 30 FF.
  for (uint32_t p : b.bgra)
    b.rgba.insert(b.rgba.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
  return b;
}

using Encoder = std::function<void(const Blocks &, int block, uint8_t *out)>;

// Only the encoding is timed. The blocks are prepared before the loop, and the error is measured
// after it on the output of the last iteration.
void encode_image(benchmark::State &state, dxtq::Image image, const Encoder &encode)
{
  const Blocks blocks = blocks_of(image);
  std::vector<uint8_t> out(size_t(BLOCKS) * 8);
  for (auto _ : state)
  {
    for (int i = 0; i < BLOCKS; i++)
      encode(blocks, i, &out[size_t(i) * 8]);
    benchmark::DoNotOptimize(out.data());
  }
  double sum = 0;
  // Every encoder is measured against the bgra pixels, also those that read rgba, so the errors
  // compare directly.
  for (int i = 0; i < BLOCKS; i++)
    sum += dxtq::block_squared_error(&out[size_t(i) * 8], &blocks.bgra[size_t(i) * 16]);
  state.counters["rmse"] = dxtq::rmse(sum, BLOCKS * 16);
}

Encoder ours(int selection)
{
  return [selection](const Blocks &b, int i, uint8_t *out) {
    dxt_encode_block(DXT_MODE_DXT1, &b.bgra[size_t(i) * 16], out, selection);
  };
}

void stb_high_quality(const Blocks &b, int i, uint8_t *out)
{
  // The 0 turns alpha off, which makes stb write an 8-byte DXT1 block, the stride encode_image
  // uses.
  stb_compress_dxt_block(out, &b.rgba[size_t(i) * 64], 0, STB_DXT_HIGHQUAL);
}

Encoder squish_with(int fit)
{
  return [fit](const Blocks &b, int i, uint8_t *out) {
    squish::Compress(&b.rgba[size_t(i) * 64], out, squish::kDxt1 | fit);
  };
}

// Registers every image with every encoder, 3 x 6 = 18 benchmarks, under names such as
// "photo/stb_highqual".
void register_all()
{
  const struct
  {
    const char *name;
    dxtq::Image image;
  } images[] = {{"gradient", dxtq::GRADIENT}, {"noise", dxtq::NOISE}, {"photo", dxtq::PHOTO}};
  const struct
  {
    const char *name;
    Encoder encode;
  } encoders[] = {{"ours_farthest", ours(DXT_ENDPOINTS_FARTHEST)}, {"ours_extremes", ours(DXT_ENDPOINTS_EXTREMES)},
    {"ours_average", ours(DXT_ENDPOINTS_AVERAGE)}, {"stb_highqual", stb_high_quality},
    {"squish_cluster", squish_with(squish::kColourClusterFit)}, {"squish_range", squish_with(squish::kColourRangeFit)}};
  for (const auto &img : images)
    for (const auto &enc : encoders)
    {
      // Copies for the lambda to capture by value: the tables are locals, gone by the time the
      // benchmarks run.
      dxtq::Image image = img.image;
      Encoder encode = enc.encode;
      benchmark::RegisterBenchmark((std::string(img.name) + "/" + enc.name).c_str(),
        [image, encode](benchmark::State &s) { encode_image(s, image, encode); })
        ->Unit(benchmark::kMicrosecond);
    }
}

// The initializer is there for its side effect: it registers the benchmarks during static
// initialization, and the comma yields the 0.
const int REGISTERED = (register_all(), 0);
} // namespace
