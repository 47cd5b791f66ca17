// Meshes for the tests: a cube built in code and the stream form written field by field.
#pragma once
#include <mesh/mvu_mesh.h>

#include <ioSys/mvu_genIo.h>
#include <ioSys/mvu_memIo.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// 8 corners of the unit cube, 12 outward-facing triangles (two per side, side s = face / 2), side s in the
// smoothing groups of groupOf(s).
template <class GroupOf> void build_cube(Mesh &m, GroupOf groupOf)
{
  for (int k = 0; k < 8; k++)
    m.vert.append(Point3(float(k & 1), float(k >> 1 & 1), float(k >> 2 & 1)));
  // Each side as a quad a b c d, wound so that (v2 - v0) x (v1 - v0) points out of the cube.
  const int quads[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  for (int s = 0; s < 6; s++)
  {
    const int *q = quads[s];
    MeshFace f1 = {{uint32_t(q[0]), uint32_t(q[2]), uint32_t(q[1])}, groupOf(s), uint16_t(s), 0};
    MeshFace f2 = {{uint32_t(q[0]), uint32_t(q[3]), uint32_t(q[2])}, groupOf(s), uint16_t(s), 0};
    m.face.append(f1);
    m.face.append(f2);
  }
}

// The stream form of Mesh::load, written field by field.
class MeshStreamWriter
{
public:
  explicit MeshStreamWriter(int version) { out.writeInt(version); }

  template <class T> void array(const std::vector<T> &items)
  {
    out.writeInt(int(items.size()));
    if (!items.empty())
      out.write(items.data(), int(items.size() * sizeof(T)));
  }
  void count(int n) { out.writeInt(n); }
  void byte(uint8_t b) { out.writeUInt8(b); }
  void real(float f) { out.writeReal(f); }
  void raw(const void *data, int size) { out.write(data, size); }

  // The bytes, also kept as a starting input of the fuzz target.
  const std::vector<uint8_t> &bytes(const char *corpusName)
  {
    std::filesystem::create_directories(MVU_FUZZ_CORPUS);
    std::ofstream(std::string(MVU_FUZZ_CORPUS) + "/" + corpusName, std::ios::binary)
      .write(reinterpret_cast<const char *>(out.bytes().data()), std::streamsize(out.bytes().size()));
    return out.bytes();
  }

private:
  MemorySaveStream out;
};

// Every array from the colour indices on, empty.
inline void write_empty_tail(MeshStreamWriter &w)
{
  for (int k = 0; k < 8; k++)
    w.count(0); // cface, normalFaceLists, normalStart, normalFace, faceNormal, vertNormal, faceFlags, extra
}
