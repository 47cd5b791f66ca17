// The TGA file header as the reader and the writer see it (18 bytes, little-endian).
#pragma once
#include <stdint.h>

enum
{
  TGA_HEADER_SIZE = 18,
  TGA_TRUE_COLOR = 2,
  TGA_GREY = 3,
  TGA_RLE_TRUE_COLOR = 10,
  TGA_RLE_GREY = 11,
  TGA_TOP_ROW_FIRST = 0x20,
  TGA_RIGHT_TO_LEFT = 0x10,
};

struct TgaHeader
{
  uint8_t idLength, colorMapType, imageType;
  uint16_t colorMapFirst, colorMapLength;
  uint8_t colorMapEntryBits;
  uint16_t x, y, width, height;
  uint8_t bitsPerPixel, descriptor;
};

// Field by field from the 18 stored bytes.
TgaHeader parse_tga_header(const uint8_t bytes[TGA_HEADER_SIZE]);
// Bytes of identification and colour map that follow the header.
int tga_skipped_bytes(const TgaHeader &header);
// Types 2 and 10 with 16, 24 or 32 bits, 3 and 11 with 8 bits.
bool tga_header_supported(const TgaHeader &header);
