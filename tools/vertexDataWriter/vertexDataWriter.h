// Writer of the stream form of shared vertex data (the form GlobalVertexDataSrc::load reads): the
// fields in stored order, the 32-bit index section only where the reader expects it. Tests build
// their fixtures with it; the program writes the fuzz_globalVertexData starting corpus.
#pragma once
#include <shaders/mvu_vertexChannels.h>

#include <cstdint>
#include <vector>

struct VertexDataRecord
{
  std::vector<uint8_t> vertexBytes;
  std::vector<uint16_t> indices16;
  int vertexCount = 0;
  int faceCount = 0;
  int stride = 0;
  int elementCount = 0;
  std::vector<ShaderChannel> channels;
  std::vector<uint32_t> indices32; // stored only with no 16-bit indices above 65536 vertices

  // True when the reader expects the 32-bit section.
  bool hasIndex32Section() const { return indices16.empty() && vertexCount > 65536; }
};

std::vector<uint8_t> vertex_data_bytes(const VertexDataRecord &record);

// Appends one value of a channel type: floats as they are; D3DCOLOR from (r, g, b, a) as the bytes
// B, G, R, A; UBYTE4 as the bytes x, y, z, w; SHORT2 and SHORT4 as int16s. Whole numbers are expected
// for the integer types.
void append_channel_value(std::vector<uint8_t> &bytes, int type, float x, float y = 0, float z = 0, float w = 0);

// Writes sample streams into folder; the number of files written.
int write_vertex_data_corpus(const char *folder);
