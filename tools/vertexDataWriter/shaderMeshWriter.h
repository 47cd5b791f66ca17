// Writer of the stream form of shader meshes (the form ShaderMeshData::load reads): two lists of
// element records naming materials and vertex data by index. Tests build fixtures with it; the
// program writes the fuzz_shaderMeshData starting corpus (a vertex-data stream, then a mesh stream).
#pragma once
#include <cstdint>
#include <vector>

struct ShaderMeshRecord
{
  struct Elem
  {
    int32_t material = 0, vertexData = 0, ordinal = 0;
    int32_t startVertex = 0, numVertex = 0, startIndex = 0, numFace = 0;
  };
  std::vector<Elem> elems, transElems;
};

std::vector<uint8_t> shader_mesh_data_bytes(const ShaderMeshRecord &record);

// Writes sample inputs of the fuzz target into folder; the number of files written.
int write_shader_mesh_corpus(const char *folder);
