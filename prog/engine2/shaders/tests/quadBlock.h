// The materials block the morph and skinned mesh tests build on: two "flat" materials in white
// over one quad of positions.
#pragma once
#include <materialsBlockWriter.h>
#include <vertexDataWriter.h>

inline MaterialsBlockRecord quad_block()
{
  MaterialsBlockRecord b;
  MaterialRecord m;
  m.className = "flat";
  m.values = {{1, 1, 1, 1}};
  b.materials = {m, m};
  VertexDataRecord vd;
  vd.channels = {{CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0}};
  vd.vertexCount = 4;
  vd.faceCount = 2;
  vd.stride = 12;
  vd.indices16 = {0, 1, 2, 2, 1, 3};
  for (int k = 0; k < 4; k++)
    append_channel_value(vd.vertexBytes, CHANNEL_FLOAT3, float(k & 1), float(k >> 1), 0.5f);
  b.vertexData = {vd};
  return b;
}
