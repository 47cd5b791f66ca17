// The PaintableTexture resource form without a device: mask runs of every mode, the stored form read
// back field by field, malformed data refused, and the paint colour bytes.
#include <dynPaint/mvu_dynPaint.h>
#include <image/mvu_image.h>
#include <ioSys/mvu_memIo.h>
#include <paintTexWriter.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace
{
std::vector<uint8_t> decode(const std::vector<uint8_t> &bytes, int limit = 1000)
{
  // The limit ends the loop when a stream keeps giving weights; a result shorter than the limit
  // means the stream stopped by itself.
  PaintMaskStream s(bytes.data(), int(bytes.size()));
  std::vector<uint8_t> out;
  uint8_t w;
  while (int(out.size()) < limit && s.next(w))
    out.push_back(w);
  return out;
}

// A valid record with four distinct texels and neither mask nor bits; each test adds or spoils
// what it needs.
PaintableTextureRecord two_by_two()
{
  PaintableTextureRecord r;
  TextureFileInfo info;
  info.addrU = 3;
  info.addrV = 2;
  info.toBytes(r.description);
  r.width = r.height = 2;
  r.texels = {0xFF102030, 0xFF405060, 0x80708090, 0x00A0B0C0};
  return r;
}

std::unique_ptr<PaintableTexture, void (*)(PaintableTexture *)> load(const std::vector<uint8_t> &bytes)
{
  MemoryLoadStream stream(bytes.data(), int(bytes.size()));
  // The stream is gone once this returns, and so are the bytes when the caller passed a temporary,
  // so later checks read only what the texture itself holds. A refused load gives an empty
  // pointer, for which the deleter is not called.
  return {load_paintable_texture(stream), [](PaintableTexture *t) { delete t; }};
}
} // namespace

TEST(PaintMask, EveryModeAndLengthZero)
{
  // Each run is a mode, a length and its literal weights. Mode 0 repeats 0, mode 1 repeats 255,
  // mode 2 takes its weights from the literals and mode 3 takes exactly one: {3, 5, {42}} followed
  // by {0, 1, {}} gives 42, 0.
  const struct
  {
    const char *name;
    std::vector<PaintMaskRun> runs;
    std::vector<uint8_t> weights;
  } cases[] = {
    {"zeros", {{0, 3, {}}}, {0, 0, 0}},
    {"full", {{1, 2, {}}}, {255, 255}},
    {"literals", {{2, 3, {7, 20, 21}}}, {7, 20, 21}},
    {"one literal, then a new control word", {{3, 0, {99}}, {1, 1, {}}}, {99, 255}},
    {"mode 3 ignores its length", {{3, 5, {42}}, {0, 1, {}}}, {42, 0}},
    {"length 0 is one weight", {{0, 0, {}}, {1, 0, {}}, {2, 0, {5}}}, {0, 255, 5}},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(paint_mask_bytes(c.runs)), c.weights);
  }
  // A run cut short by the end of the bytes gives what it has.
  std::vector<uint8_t> cut = paint_mask_bytes({{2, 3, {1, 2, 3}}});
  cut.pop_back();
  EXPECT_EQ(decode(cut), (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(decode({0x04}), std::vector<uint8_t>{}); // half a control word
}

TEST(PaintMask, EncodedWeightsDecodeToThemselves)
{
  // The fixed seed makes the same weights on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::vector<uint8_t> weights;
  for (int run = 0; run < 200; run++)
  {
    // Kind 2 draws from 1 to 254, never the 0 or 255 that the fill modes stand for. Neighbouring
    // runs may be of the same kind and so form a longer one.
    const int kind = int(rng() % 3), n = 1 + int(rng() % 40);
    for (int i = 0; i < n; i++)
      weights.push_back(kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(1 + rng() % 254));
  }
  weights.insert(weights.end(), 20000, 255); // longer than one run holds
  // The limit lies ten past the expected length, so surplus weights show up as a mismatch and are
  // not cut off.
  EXPECT_EQ(decode(encode_paint_mask(weights), int(weights.size()) + 10), weights);
}

TEST(PaintableTextureForm, StoredFieldsReadBack)
{
  PaintableTextureRecord r = two_by_two();
  // One weight for each of the four texels, mixing both fill values with literals.
  r.mask = encode_paint_mask({0, 255, 20, 21});
  r.bits = {9, 8, 7};
  auto t = load(paintable_texture_bytes(r));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->description.addrU, 3);
  EXPECT_EQ(t->description.addrV, 2);
  ASSERT_TRUE(t->image);
  EXPECT_EQ(t->image->width, 2);
  EXPECT_EQ(t->image->height, 2);
  uint32_t texels[4];
  memcpy(texels, t->image->pixels(), 16);
  EXPECT_EQ(std::vector<uint32_t>(texels, texels + 4), r.texels);
  EXPECT_EQ(t->maskSize, int(r.mask.size()));
  // The record leaves its mask size unset here, and the image's own 2 by 2 is expected back.
  EXPECT_EQ(t->maskWidth, 2);
  EXPECT_EQ(t->maskHeight, 2);
  EXPECT_EQ(std::vector<uint8_t>(t->mask, t->mask + t->maskSize), r.mask);
  EXPECT_EQ(std::vector<uint8_t>(t->bits, t->bits + t->bitBytes), r.bits);

  PaintableTextureRecord plain = two_by_two();
  auto noMask = load(paintable_texture_bytes(plain));
  ASSERT_TRUE(noMask);
  EXPECT_EQ(noMask->mask, nullptr);
  EXPECT_EQ(noMask->maskSize, 0);
}

TEST(PaintableTextureForm, MalformedDataIsRefused)
{
  // spoil changes the record before it is written. A tail overwrites the written bytes instead,
  // for negative counts that a vector's size cannot express. The 32767 by 32767 case needs
  // 4294705156 bytes at four per texel, more than a signed 32-bit size holds.
  const struct
  {
    const char *name;
    void (*spoil)(PaintableTextureRecord &);
    std::vector<uint8_t> tail; // replaces what follows the texels when not empty
  } cases[] = {
    {"negative width", [](PaintableTextureRecord &r) { r.width = -2; r.texels.clear(); }, {}},
    {"more texel bytes than a size holds", [](PaintableTextureRecord &r) { r.width = r.height = 32767; r.texels.clear(); }, {}},
    {"mask of another width", [](PaintableTextureRecord &r) { r.maskWidth = 3; }, {}},
    {"mask of another height", [](PaintableTextureRecord &r) { r.maskHeight = 1; }, {}},
    {"mask too short for the texels", [](PaintableTextureRecord &r) { r.mask = encode_paint_mask({0, 0, 0}); }, {}},
    {"negative mask size", [](PaintableTextureRecord &) {}, {0xFF, 0xFF, 0xFF, 0xFF}},
    {"negative bit count", [](PaintableTextureRecord &) {}, {0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    PaintableTextureRecord r = two_by_two();
    // A valid mask of four weights comes first, so that the change made by the case is the reason
    // for the refusal.
    r.mask = encode_paint_mask({1, 2, 3, 4});
    c.spoil(r);
    std::vector<uint8_t> bytes = paintable_texture_bytes(r);
    if (!c.tail.empty())
    {
      // Cuts right after the four texels of 4 bytes each. The second tail then reads as a mask
      // size of 0 and a bit count of -2, little-endian.
      bytes.resize(32 + 4 + 16);
      bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
    }
    EXPECT_FALSE(load(bytes));
  }
}

TEST(PaintColor, ComponentBytes)
{
  // Values outside 0 to 1 clamp, so -1 gives 0 and 7 gives 255. Cutting off the fraction of v *
  // 255 would turn 0.5 into 127 and 0.25 into 63, not the 128 and 64 expected.
  const struct
  {
    float v;
    uint8_t byte;
  } cases[] = {{-1, 0}, {0, 0}, {0.001f, 0}, {0.5f, 128}, {0.25f, 64}, {0.999f, 255}, {1, 255}, {7, 255}};
  for (const auto &c : cases)
    EXPECT_EQ(paint_color_byte(c.v), c.byte) << c.v;
}
