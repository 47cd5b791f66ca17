/*
 * Splits numbers into bytes with shifts, so the stored order is low byte first whatever the host's
 * order; 1.0f becomes 00 00 80 3F.
 */
#include "byteWriter.h"

#include <cstdio>
#include <cstring>

void put_u16(std::vector<uint8_t> &out, uint16_t v)
{
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void put_i32(std::vector<uint8_t> &out, int32_t v)
{
  for (int i = 0; i < 4; i++)
    out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

void put_f32(std::vector<uint8_t> &out, float f)
{
  uint32_t bits;
  memcpy(&bits, &f, 4);
  put_i32(out, int32_t(bits));
}

void put_point3(std::vector<uint8_t> &out, const Point3 &p)
{
  put_f32(out, p.x);
  put_f32(out, p.y);
  put_f32(out, p.z);
}

void set_i32(std::vector<uint8_t> &out, size_t at, int32_t v)
{
  // The buffer must already hold at + 4 bytes, as nothing here grows it.
  for (int i = 0; i < 4; i++)
    out[at + i] = uint8_t(uint32_t(v) >> (8 * i));
}

bool write_bytes_file(const char *path, const std::vector<uint8_t> &bytes)
{
  FILE *f = fopen(path, "wb");
  if (!f)
    return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose is called first so that the file is closed after a short write too; its final flush can
  // also fail.
  return fclose(f) == 0 && ok;
}
