/*
 * Builds small editable-mesh streams in memory and saves them as fuzz input. The source structure
 * carries plain positions and faces, mesh_stream_bytes turns it into little-endian bytes, and the
 * corpus function puts one extra word ahead of each stream before saving it. The version number is
 * only written into the header; the layout that follows is the same for both versions.
 */
#include "meshWriter.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
void put_u32(std::vector<uint8_t> &out, uint32_t v)
{
  for (int k = 0; k < 4; k++)
    out.push_back(uint8_t(v >> (8 * k)));
}
void put_f32(std::vector<uint8_t> &out, float f)
{
  uint32_t v;
  memcpy(&v, &f, 4);
  put_u32(out, v);
}
void put_zeros(std::vector<uint8_t> &out, size_t n) { out.resize(out.size() + n, 0); }
} // namespace

std::vector<uint8_t> mesh_stream_bytes(const MeshStreamSource &mesh)
{
  std::vector<uint8_t> out;
  put_u32(out, uint32_t(mesh.version));
  put_u32(out, uint32_t(mesh.positions.size() / 3));
  // The bound drops a trailing incomplete vertex, which matches the rounded-down count written
  // just before.
  for (size_t k = 0; k + 2 < mesh.positions.size(); k += 3)
    for (int c = 0; c < 3; c++)
      put_f32(out, mesh.positions[k + c]);
  put_u32(out, uint32_t(mesh.faces.size()));
  for (const MeshStreamFace &f : mesh.faces)
  {
    for (uint32_t v : f.v)
      put_u32(out, v);
    // Each face takes 20 bytes: three indices, this zero word, then the material as two bytes, low
    // first, and two zero bytes.
    put_u32(out, 0);
    out.push_back(uint8_t(f.mat));
    out.push_back(uint8_t(f.mat >> 8));
    out.push_back(0);
    out.push_back(0);
  }
  put_u32(out, uint32_t(mesh.textureChannels));
  for (int ch = 0; ch < mesh.textureChannels; ch++)
  {
    put_u32(out, uint32_t(mesh.textureVertices));
    put_zeros(out, size_t(mesh.textureVertices) * 8);
    put_u32(out, 0);
  }
  // Colours (16 or 12 bytes each), colour faces, normal lists, starts, normal faces, face normals, vertex
  // normals, face flags, extra channels: all empty.
  for (int k = 0; k < 9; k++)
    put_u32(out, 0);
  return out;
}

MeshStreamSource two_open_cubes(int version)
{
  MeshStreamSource m;
  m.version = version;
  // The cubes share a grid of 3 x 2 x 2 points with x fastest, so v(2, 1, 1) = 2 + 3 + 6 = 11 is
  // the last one.
  for (int k = 0; k < 12; k++)
  {
    m.positions.push_back(float(k % 3));
    m.positions.push_back(float(k / 3 % 2));
    m.positions.push_back(float(k / 6));
  }
  auto v = [](int x, int y, int z) { return uint32_t(x + 3 * y + 6 * z); };
  for (int room = 0; room < 2; room++)
  {
    // Five quads per room: the side at x = 1 is left out of both, and the fifth quad is the end
    // wall at x = 0 or x = 2.
    const int x0 = room, x1 = room + 1;
    const uint32_t quads[5][4] = {{v(x0, 0, 0), v(x0, 1, 0), v(x1, 1, 0), v(x1, 0, 0)},
      {v(x0, 0, 1), v(x1, 0, 1), v(x1, 1, 1), v(x0, 1, 1)}, {v(x0, 0, 0), v(x1, 0, 0), v(x1, 0, 1), v(x0, 0, 1)},
      {v(x0, 1, 0), v(x0, 1, 1), v(x1, 1, 1), v(x1, 1, 0)},
      {room ? v(x1, 0, 0) : v(x0, 0, 0), room ? v(x1, 1, 0) : v(x0, 0, 1), room ? v(x1, 1, 1) : v(x0, 1, 1),
        room ? v(x1, 0, 1) : v(x0, 1, 0)}};
    for (const auto &q : quads)
    {
      m.faces.push_back({{q[0], q[2], q[1]}, uint16_t(room)});
      m.faces.push_back({{q[0], q[3], q[2]}, uint16_t(room)});
    }
  }
  return m;
}

namespace
{
bool save(const std::string &path, const std::vector<uint8_t> &bytes)
{
  FILE *f = fopen(path.c_str(), "wb");
  if (!f)
    return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so that the file is closed even after a short write; its result also
  // reports buffered data that could not be written.
  return fclose(f) == 0 && ok;
}
} // namespace

int write_portal_mesh_corpus(const char *folder)
{
  const std::string base = std::string(folder) + "/";
  int written = 0;
  MeshStreamSource tri;
  tri.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  tri.faces = {{{0, 2, 1}, 0}};
  MeshStreamSource channels = two_open_cubes(1);
  channels.textureChannels = 11;
  channels.textureVertices = 2;
  const std::pair<const char *, MeshStreamSource> cases[] = {
    {"rooms_v2", two_open_cubes(2)}, {"rooms_v1", two_open_cubes(1)}, {"triangle", tri}, {"channels", channels}};
  for (const auto &[name, mesh] : cases)
  {
    std::vector<uint8_t> body(4, 0); // the PORT section's unused word
    const std::vector<uint8_t> bytes = mesh_stream_bytes(mesh);
    body.insert(body.end(), bytes.begin(), bytes.end());
    // A failed save adds 0 and the loop goes on, so the result can be less than the number of
    // cases.
    written += save(base + name, body);
  }
  return written;
}
