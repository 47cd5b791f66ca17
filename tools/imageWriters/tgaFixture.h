// Writer of TGA files in any type, depth and row order, with optional identification and colour-map
// fields and run-length packets; the engine's own writer makes only uncompressed 32-bit files.
#pragma once
#include <byteWriter.h>
#include <stdint.h>
#include <vector>

struct TgaFields
{
  uint8_t idLength = 0, colorMapType = 0, imageType = 2;
  uint16_t colorMapFirst = 0, colorMapLength = 0;
  uint8_t colorMapEntryBits = 0;
  uint16_t x = 0, y = 0, width = 0, height = 0;
  uint8_t bitsPerPixel = 32, descriptor = 0x20;
};

// The 18-byte header, idLength + colour-map bytes of filler, then data as given.
std::vector<uint8_t> tga_file(const TgaFields &fields, const std::vector<uint8_t> &data);
// Stored pixels (bpp bytes each, rows in stored order) as run-length packets: runs of equal pixels
// become run packets, the rest raw packets; no packet crosses a row; at most 128 pixels a packet.
std::vector<uint8_t> tga_rle_rows(const std::vector<uint8_t> &stored, int width, int height, int bpp);
