// Writer of the editable mesh's stream form (versions 1 and 2), the form Mesh::load reads and the level
// dump's PORT section carries: positions and faces as given, every further channel written empty or as
// counted filler, for tests, fuzz corpora and the demo data.
#pragma once
#include <cstdint>
#include <vector>

struct MeshStreamFace
{
  uint32_t v[3];
  uint16_t mat;
};

struct MeshStreamSource
{
  std::vector<float> positions; // x, y, z per vertex
  std::vector<MeshStreamFace> faces;
  int version = 2;
  // Texture channels with this many zero texture vertices each and no index faces (more than ten are read and dropped).
  int textureChannels = 0;
  int textureVertices = 0;
};

std::vector<uint8_t> mesh_stream_bytes(const MeshStreamSource &mesh);

// Two unit cubes side by side along x with different materials, the shared side open on both: two
// sectors joined by one portal.
MeshStreamSource two_open_cubes(int version);

// The fuzz corpus of the portal mesh reader; the number of files written.
int write_portal_mesh_corpus(const char *folder);
