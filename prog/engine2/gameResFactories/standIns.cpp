/*
 * Reads image-space lights from a stream and copies them, with points and indices held as raw
 * bytes.
 */
#include <gameRes/mvu_standInResources.h>
#include <memory/mvu_mem.h>

#include <string.h>

static void copy_bytes(Tab<uint8_t> &to, const Tab<uint8_t> &from)
{
  if (from.size())
    to.insert(to.size(), from.begin(), from.size());
}

IslLight::IslLight(const IslLight &other) : intensity(other.intensity), texture(other.texture)
{
  copy_bytes(points, other.points);
  copy_bytes(indices, other.indices);
}

IslLight::~IslLight() = default;

static bool read_elements(IGenLoad &stream, Tab<uint8_t> &to, int elementSize)
{
  int n = stream.readInt();
  // Bounds the count before it is multiplied: 2^20 elements of 12 bytes still fit an int. Zero is
  // valid and adds nothing.
  if (n < 0 || n > (1 << 20))
    return false;
  for (int i = 0; i < n * elementSize; i++)
    to.append(stream.readUInt8());
  return true;
}

bool IslLight::load(IslLight *light, IGenLoad &stream)
{
  if (stream.readInt() != 0x324C5349) // "ISL2"
    return false;
  light->intensity = stream.readReal();
  // Points precede indices in the stream. On failure the light keeps whatever was read so far.
  return read_elements(stream, light->points, 12) && read_elements(stream, light->indices, 2);
}
