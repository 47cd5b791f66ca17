/*
 * Writes vertex data records as byte streams, encodes single channel values, and produces sample
 * streams. The sample builder fills vertex bytes through the channel encoder and takes the stride
 * from the result, then the stream writer stores the counts and fields as they stand, without
 * checking them against each other.
 */
#include "vertexDataWriter.h"

#include <byteWriter.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

std::vector<uint8_t> vertex_data_bytes(const VertexDataRecord &r)
{
  std::vector<uint8_t> out;
  put_i32(out, int32_t(r.vertexBytes.size()));
  out.insert(out.end(), r.vertexBytes.begin(), r.vertexBytes.end());
  put_i32(out, int32_t(r.indices16.size()));
  for (uint16_t i : r.indices16)
    put_u16(out, i);
  put_i32(out, r.vertexCount);
  put_i32(out, r.faceCount);
  put_i32(out, r.stride);
  put_i32(out, r.elementCount);
  put_i32(out, int32_t(r.channels.size()));
  for (const ShaderChannel &c : r.channels)
  {
    put_i32(out, c.type);
    put_i32(out, c.usage);
    put_i32(out, c.usageIndex);
  }
  // The condition alone decides whether the section exists, so its count is written even when the
  // list is empty. At 65536 vertices there is no section, at 65537 there is. Indices that would
  // have no place in the stream raise an exception instead of being dropped silently.
  if (r.hasIndex32Section())
  {
    put_i32(out, int32_t(r.indices32.size()));
    for (uint32_t i : r.indices32)
      put_i32(out, int32_t(i));
  }
  else if (!r.indices32.empty())
    throw std::invalid_argument("vertex data: 32-bit indices are stored only above 65536 vertices without 16-bit ones");
  return out;
}

void append_channel_value(std::vector<uint8_t> &bytes, int type, float x, float y, float z, float w)
{
  const float v[4] = {x, y, z, w};
  switch (type)
  {
    case CHANNEL_FLOAT1:
    case CHANNEL_FLOAT2:
    case CHANNEL_FLOAT3:
    case CHANNEL_FLOAT4:
      // The upper half of the type holds the number of floats less one: CHANNEL_FLOAT3 gives 2, so
      // the loop writes three.
      for (int i = 0; i <= type >> 16; i++)
        put_f32(bytes, v[i]);
      break;
    case CHANNEL_D3DCOLOR:
      for (int i : {2, 1, 0, 3})
        bytes.push_back(uint8_t(v[i]));
      break;
    case CHANNEL_UBYTE4:
      for (float f : v)
        bytes.push_back(uint8_t(f));
      break;
    case CHANNEL_SHORT2:
    case CHANNEL_SHORT4:
      // The cast goes through int16_t because converting a negative float straight to an unsigned
      // type is undefined; -1 is stored as FFFF.
      for (int i = 0; i < (type == CHANNEL_SHORT2 ? 2 : 4); i++)
        put_u16(bytes, uint16_t(int16_t(v[i])));
      break;
    default: throw std::invalid_argument("vertex data: unknown channel type");
  }
}

namespace
{
// A square of two triangles with the channels given, the values counting up.
VertexDataRecord sample_quad(const std::vector<ShaderChannel> &channels)
{
  VertexDataRecord r;
  r.channels = channels;
  r.vertexCount = 4;
  r.faceCount = 2;
  r.elementCount = 1;
  r.indices16 = {0, 1, 2, 2, 1, 3};
  // Vertices are the outer loop, so the channels of one vertex lie side by side, as a single
  // stride requires.
  for (int v = 0; v < 4; v++)
    for (const ShaderChannel &c : channels)
      append_channel_value(r.vertexBytes, c.type, float(v), float(v + 1), float(v + 2), 255);
  // Derived from the bytes really written: one FLOAT3 channel gives 48 bytes over 4 vertices, a
  // stride of 12.
  r.stride = int(r.vertexBytes.size()) / r.vertexCount;
  return r;
}
} // namespace

int write_vertex_data_corpus(const char *folder)
{
  mkdir(folder, 0777);
  std::vector<VertexDataRecord> samples = {
    VertexDataRecord{},
    sample_quad({{CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0}}),
    sample_quad({{CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0}, {CHANNEL_FLOAT3, CHANNEL_USAGE_NORMAL, 0},
      {CHANNEL_D3DCOLOR, CHANNEL_USAGE_VCOLOR, 0}, {CHANNEL_FLOAT2, CHANNEL_USAGE_TEXCOORD, 0},
      {CHANNEL_SHORT2, CHANNEL_USAGE_TEXCOORD, 1}}),
    sample_quad({{CHANNEL_FLOAT4, CHANNEL_USAGE_POSITION, 1}, {CHANNEL_UBYTE4, CHANNEL_USAGE_NORMAL, 1},
      {CHANNEL_SHORT4, CHANNEL_USAGE_TEXCOORD, 7}, {CHANNEL_FLOAT1, CHANNEL_USAGE_VCOLOR, 1}}),
  };
  // Above 65536 vertices without 16-bit indices the 32-bit section follows; vertices of no bytes
  // keep the sample small.
  VertexDataRecord large;
  // The smallest count that brings in the 32-bit section. The last index below, 65536, is also the
  // first that 16 bits cannot hold.
  large.vertexCount = 65537;
  large.faceCount = 1;
  large.indices32 = {0, 65535, 65536};
  samples.push_back(large);

  int n = 0;
  for (size_t i = 0; i < samples.size(); i++)
  {
    const std::vector<uint8_t> bytes = vertex_data_bytes(samples[i]);
    const std::string path = std::string(folder) + "/vdata" + std::to_string(i);
    n += write_bytes_file(path.c_str(), bytes) ? 1 : 0;
  }
  return n;
}
