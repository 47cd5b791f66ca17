// Writer of the PaintableTexture resource data (the form PaintableTexture::load reads) and the
// run-length coder of its paint mask. Tests build their fixtures with it; the program writes the
// fuzz_paintableTexture starting corpus.
#pragma once
#include <cstdint>
#include <vector>

struct PaintableTextureRecord
{
  uint8_t description[32] = {}; // a TextureFileInfo in its stored form
  int width = 0, height = 0;
  std::vector<uint32_t> texels; // 0xAARRGGBB, stored as the bytes B, G, R, A
  std::vector<uint8_t> mask;    // coded; empty: no mask
  int maskWidth = -1, maskHeight = -1; // -1: the image's
  std::vector<uint8_t> bits;
};

std::vector<uint8_t> paintable_texture_bytes(const PaintableTextureRecord &record);

// One run of the mask coding: mode 0 zeros, 1 values of 255, 2 literal bytes, 3 one literal byte.
struct PaintMaskRun
{
  int mode;
  int length;                  // 0 is stored as is (and read as 1); mode 3 stores it too
  std::vector<uint8_t> values; // the literal bytes of modes 2 and 3
};
std::vector<uint8_t> paint_mask_bytes(const std::vector<PaintMaskRun> &runs);
// The shortest plain coding of the weights: zero and 255 runs, literal runs, single literals.
std::vector<uint8_t> encode_paint_mask(const std::vector<uint8_t> &weights);
