// Upload and read-back conversions. Grey sources are widened to B = G = R = grey with alpha 255 (or
// the stored alpha), which gives exactly their colour-format results; only the bump formats differ.
#include <d3d9types.h>
#include <image/mvu_pixelConvert.h>
#include <stddef.h>
#include <string.h>

namespace
{
using PixelStore = void (*)(const uint8_t *bgra, uint8_t *out);
using RowConverter = void (*)(const uint8_t *src, uint8_t *dst, int count);

// Low byte first, the order the 16-bit formats have in memory.
void put16(uint8_t *out, unsigned v)
{
  out[0] = uint8_t(v);
  out[1] = uint8_t(v >> 8);
}
// An unweighted mean, so a widened grey comes back exactly: (100 + 100 + 100) / 3 = 100.
unsigned lum(const uint8_t *p) { return (p[0] + p[1] + p[2]) / 3u; }
// Three bits of red, three of green and two of blue, from the top: white gives 0xFF.
unsigned rgb332(const uint8_t *p) { return (p[2] >> 5) << 5 | (p[1] >> 5) << 2 | p[0] >> 6; }

void store_r8g8b8(const uint8_t *p, uint8_t *o) { memcpy(o, p, 3); }
void store_a8r8g8b8(const uint8_t *p, uint8_t *o) { memcpy(o, p, 4); }
// Low bits are dropped without rounding: blue 255, green 128 and red 0 give 32 << 5 | 31 = 0x041F.
void store_r5g6b5(const uint8_t *p, uint8_t *o) { put16(o, (p[2] >> 3) << 11 | (p[1] >> 2) << 5 | p[0] >> 3); }
void store_a1r5g5b5(const uint8_t *p, uint8_t *o)
{
  // Alpha becomes one bit, set from 128 upwards.
  put16(o, (p[3] >> 7) << 15 | (p[2] >> 3) << 10 | (p[1] >> 3) << 5 | p[0] >> 3);
}
void store_a4r4g4b4(const uint8_t *p, uint8_t *o)
{
  put16(o, (p[3] >> 4) << 12 | (p[2] >> 4) << 8 | (p[1] >> 4) << 4 | p[0] >> 4);
}
void store_r3g3b2(const uint8_t *p, uint8_t *o) { o[0] = uint8_t(rgb332(p)); }
void store_a8r3g3b2(const uint8_t *p, uint8_t *o) { put16(o, p[3] << 8 | rgb332(p)); }
void store_l8(const uint8_t *p, uint8_t *o) { o[0] = uint8_t(lum(p)); }
void store_a8l8(const uint8_t *p, uint8_t *o)
{
  o[0] = uint8_t(lum(p));
  o[1] = p[3];
}
// Dividing the sum by 48 is the mean divided by 16, so white gives 765 / 48 = 15 and stays within
// the low four bits.
void store_a4l4(const uint8_t *p, uint8_t *o) { o[0] = uint8_t((p[3] & 0xF0) | (p[0] + p[1] + p[2]) / 48u); }
// Bump formats from a grey source (p[0] is the grey value).
void store_grey2(const uint8_t *p, uint8_t *o) { o[0] = o[1] = p[0]; }
void store_grey4(const uint8_t *p, uint8_t *o) { memset(o, p[0], 4); }
// Grey and alpha fill the first two bytes; the other two are fixed at 255.
void store_grey_alpha_ff(const uint8_t *p, uint8_t *o)
{
  o[0] = p[0];
  o[1] = p[3];
  o[2] = o[3] = 255;
}

// Brings a source pixel to B, G, R, A bytes so that one set of store functions serves all three
// source kinds. SrcBytes is 4 for colour, 2 for grey with alpha and 1 for grey.
template <int SrcBytes>
void widen(const uint8_t *src, uint8_t *bgra)
{
  if constexpr (SrcBytes == 4)
    memcpy(bgra, src, 4);
  else
  {
    bgra[0] = bgra[1] = bgra[2] = src[0];
    bgra[3] = SrcBytes == 2 ? src[1] : 255;
  }
}

// The store function is a template argument, so the compiler can inline it and only the row is
// called through a pointer.
template <int SrcBytes, int DstBytes, PixelStore Store>
void convert_row(const uint8_t *src, uint8_t *dst, int count)
{
  for (int i = 0; i < count; i++, src += SrcBytes, dst += DstBytes)
  {
    uint8_t bgra[4];
    widen<SrcBytes>(src, bgra);
    Store(bgra, dst);
  }
}

struct Target
{
  uint32_t format;
  RowConverter row;
};

// One table per source pixel size S. The X formats share the stores of their A counterparts, so
// their unused bits receive the alpha too.
template <int S>
constexpr Target colour_targets[] = {
  {D3DFMT_R8G8B8, convert_row<S, 3, store_r8g8b8>},
  {D3DFMT_A8R8G8B8, convert_row<S, 4, store_a8r8g8b8>},
  {D3DFMT_X8R8G8B8, convert_row<S, 4, store_a8r8g8b8>},
  {D3DFMT_R5G6B5, convert_row<S, 2, store_r5g6b5>},
  {D3DFMT_X1R5G5B5, convert_row<S, 2, store_a1r5g5b5>},
  {D3DFMT_A1R5G5B5, convert_row<S, 2, store_a1r5g5b5>},
  {D3DFMT_A4R4G4B4, convert_row<S, 2, store_a4r4g4b4>},
  {D3DFMT_X4R4G4B4, convert_row<S, 2, store_a4r4g4b4>},
  {D3DFMT_R3G3B2, convert_row<S, 1, store_r3g3b2>},
  {D3DFMT_A8R3G3B2, convert_row<S, 2, store_a8r3g3b2>},
  {D3DFMT_L8, convert_row<S, 1, store_l8>},
  {D3DFMT_A8L8, convert_row<S, 2, store_a8l8>},
  {D3DFMT_A4L4, convert_row<S, 1, store_a4l4>},
};

// Used for one-byte sources: every output byte repeats the grey value.
constexpr Target grey_bump_targets[] = {
  {D3DFMT_V8U8, convert_row<1, 2, store_grey2>},
  {D3DFMT_X8L8V8U8, convert_row<1, 4, store_grey4>},
  {D3DFMT_Q8W8V8U8, convert_row<1, 4, store_grey4>},
};

// store_a8l8 serves V8U8 here because the mean of a widened grey is the grey itself, so the two
// source bytes pass through unchanged. Q8W8V8U8 has no entry, so a TEX8A conversion to it fails.
constexpr Target grey_alpha_bump_targets[] = {
  {D3DFMT_V8U8, convert_row<2, 2, store_a8l8>},
  {D3DFMT_X8L8V8U8, convert_row<2, 4, store_grey_alpha_ff>},
};

template <size_t N>
RowConverter find_in(const Target (&list)[N], uint32_t format)
{
  for (const Target &t : list)
    if (t.format == format)
      return t.row;
  return nullptr;
}

// Colour targets are searched before bump targets; no format is in both, so the order does not
// affect the result. TEX32 has no bump targets. Null means that the pair is unsupported.
RowConverter find_converter(PixelSource kind, uint32_t format)
{
  switch (kind)
  {
    case PixelSource::TEX32: return find_in(colour_targets<4>, format);
    case PixelSource::TEX8:
      if (RowConverter row = find_in(colour_targets<1>, format))
        return row;
      return find_in(grey_bump_targets, format);
    case PixelSource::TEX8A:
      if (RowConverter row = find_in(colour_targets<2>, format))
        return row;
      return find_in(grey_alpha_bump_targets, format);
  }
  return nullptr;
}

// The reverse of store_r5g6b5 without filling the low bits: a stored 31 reads back as 248.
void readback_r5g6b5(const uint8_t *p, uint8_t *o)
{
  unsigned v = p[0] | p[1] << 8;
  o[0] = uint8_t((v & 31) << 3);
  o[1] = uint8_t(((v >> 5) & 63) << 2);
  o[2] = uint8_t((v >> 11) << 3);
  o[3] = 255;
}
void readback_a1r5g5b5(const uint8_t *p, uint8_t *o)
{
  unsigned v = p[0] | p[1] << 8;
  o[0] = uint8_t((v & 31) << 3);
  o[1] = uint8_t(((v >> 5) & 31) << 3);
  o[2] = uint8_t(((v >> 10) & 31) << 3);
  // The set bit reads back as 0x80, not 255. Storing it again gives 0x80 >> 7 = 1, so the bit
  // survives a round trip.
  o[3] = v & 0x8000 ? 0x80 : 0;
}

// Read has the signature of a PixelStore but works the other way, from a stored pixel to B, G, R,
// A.
template <int SrcBytes, PixelStore Read>
void readback_row(const uint8_t *src, uint8_t *dst, int count)
{
  for (int i = 0; i < count; i++, src += SrcBytes, dst += 4)
    Read(src, dst);
}

constexpr Target readback_sources[] = {
  {D3DFMT_A8R8G8B8, readback_row<4, store_a8r8g8b8>},
  {D3DFMT_X8R8G8B8, readback_row<4, store_a8r8g8b8>},
  {D3DFMT_R5G6B5, readback_row<2, readback_r5g6b5>},
  {D3DFMT_X1R5G5B5, readback_row<2, readback_a1r5g5b5>},
  {D3DFMT_A1R5G5B5, readback_row<2, readback_a1r5g5b5>},
};

bool convert_rows(RowConverter row, const uint8_t *src, int srcPitch, uint8_t *dst, int dstPitch, int width, int height)
{
  // Checked before the first row, so an unsupported format leaves dst untouched.
  if (!row)
    return false;
  // Pitches are in bytes and separate for each side, so padding at the end of a row is neither
  // read nor written.
  for (int y = 0; y < height; y++)
    row(src + ptrdiff_t(y) * srcPitch, dst + ptrdiff_t(y) * dstPitch, width);
  return true;
}
} // namespace

bool convert_pixels(PixelSource kind, uint32_t format, const uint8_t *src, int srcPitch, uint8_t *dst, int dstPitch,
  int width, int height)
{
  return convert_rows(find_converter(kind, format), src, srcPitch, dst, dstPitch, width, height);
}

// The texts are printf formats that take the format number as their argument.
const char *unsupported_format_text(PixelSource kind)
{
  switch (kind)
  {
    case PixelSource::TEX32: return "Unsupported tex32 format 0x%X";
    case PixelSource::TEX8: return "Unsupported tex8 format 0x%X";
    case PixelSource::TEX8A: return "Unsupported tex8a format 0x%X";
  }
  return "";
}

bool convert_to_tex32(uint32_t format, const uint8_t *src, int srcPitch, uint8_t *dst, int dstPitch, int width,
  int height)
{
  return convert_rows(find_in(readback_sources, format), src, srcPitch, dst, dstPitch, width, height);
}

// halve_for_upload() uses this to choose signed averaging for two-byte sources: bytes 0xFE and
// 0x02 average to 0 as signed values, but to 128 as unsigned ones.
bool is_signed_format(uint32_t format)
{
  switch (format)
  {
    case D3DFMT_V8U8:
    case D3DFMT_L6V5U5:
    case D3DFMT_X8L8V8U8:
    case D3DFMT_Q8W8V8U8:
    case D3DFMT_V16U16: return true;
    default: return false;
  }
}
