/*
 * Serialises physics resources as nested tagged blocks, cooks triangle meshes with NxCooking, and
 * writes numbered sample files of both. Bodies are built up first: each add call packs its values
 * into a payload and appends it as a block to its body's buffer, or to the top-level list for
 * joints. Nothing is joined until bytes(), which wraps the body buffers and puts them among the
 * other blocks in the order they were added. Static mesh sections use a separate, untagged layout
 * built in one pass.
 */
#include "physResWriter.h"
#include <byteWriter.h>
#include <NxCooking.h>
#include <cstdio>
#include <cstring>

namespace
{
// Packs the first character into the low byte, so "body" gives 0x79646F62. The array reference
// accepts only four-character literals.
constexpr uint32_t tag(const char (&s)[5]) { return uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16 | uint32_t(s[3]) << 24; }

void put_tm(std::vector<uint8_t> &out, const TMatrix &tm)
{
  for (const Point3 &c : tm.col)
    put_point3(out, c);
}

// A block: its length, then the tag and the payload.
void put_chunk(std::vector<uint8_t> &out, uint32_t t, const std::vector<uint8_t> &payload)
{
  // The length counts the tag but not itself: a 16-byte payload is stored with length 20 and takes
  // 24 bytes.
  put_i32(out, uint32_t(payload.size() + 4));
  put_i32(out, t);
  out.insert(out.end(), payload.begin(), payload.end());
}
} // namespace

void put_phys_string(std::vector<uint8_t> &out, const std::string &s)
{
  put_i32(out, uint32_t(s.size()));
  out.insert(out.end(), s.begin(), s.end());
  // Padding aligns the whole buffer, not just the string, so the string must start at a multiple
  // of 4 in out for its length alone to decide the padding. "crate" takes 4 + 5 bytes and three
  // zeros, "wood" takes 8 and none. The stored length leaves the padding out.
  while (out.size() % 4)
    out.push_back(0);
}

// Returns the body's index among bodies, not among top-level blocks. The other add methods and the
// joints take this number.
int PhysResWriter::addBody(const std::string &name, const TMatrix &tm, float mass, const Point3 &inertia)
{
  std::vector<uint8_t> head;
  put_phys_string(head, name);
  put_tm(head, tm);
  put_f32(head, mass);
  put_point3(head, inertia);
  bodyChunks.push_back(head);
  bodyChunkIndex.push_back(int(chunks.size()));
  // The empty entry holds the body's place in the order, so shapes can still be added to the body
  // after later bodies or joints.
  chunks.emplace_back(); // filled by bytes()
  return int(bodyChunks.size()) - 1;
}

// The body must be an index returned by addBody; it is used directly.
void PhysResWriter::addBodyChunk(int body, uint32_t t, const std::vector<uint8_t> &payload) { put_chunk(bodyChunks[body], t, payload); }

void PhysResWriter::setMaterial(int body, const std::string &material)
{
  std::vector<uint8_t> p;
  put_phys_string(p, material);
  addBodyChunk(body, tag("Mat "), p);
}

void PhysResWriter::addFrame(int body, const std::string &name, const TMatrix &tm)
{
  std::vector<uint8_t> p;
  put_phys_string(p, name);
  put_tm(p, tm);
  addBodyChunk(body, tag("Htm "), p);
}

void PhysResWriter::addSphere(int body, const Point3 &center, float radius)
{
  std::vector<uint8_t> p;
  put_point3(p, center);
  put_f32(p, radius);
  addBodyChunk(body, tag("Csph"), p);
}

void PhysResWriter::addCapsule(int body, const Point3 &center, const Point3 &halfAxis, float radius)
{
  std::vector<uint8_t> p;
  put_point3(p, center);
  put_point3(p, halfAxis);
  put_f32(p, radius);
  addBodyChunk(body, tag("Ccap"), p);
}

void PhysResWriter::addBox(int body, const TMatrix &tm, const Point3 &size)
{
  std::vector<uint8_t> p;
  put_tm(p, tm);
  put_point3(p, size);
  addBodyChunk(body, tag("Cbox"), p);
}

void PhysResWriter::addBallJoint(int a, int b, const TMatrix &tm, const Point3 &lower, const Point3 &upper, float swingDamping,
  float twistDamping, const std::string &name)
{
  std::vector<uint8_t> p;
  put_i32(p, uint32_t(a)), put_i32(p, uint32_t(b));
  put_tm(p, tm);
  put_point3(p, lower), put_point3(p, upper);
  put_f32(p, swingDamping), put_f32(p, twistDamping);
  // An empty name writes nothing at all, not even a zero length, so the block simply ends after
  // the damping values.
  if (!name.empty())
    put_phys_string(p, name);
  addChunk(tag("RJba"), p);
}

void PhysResWriter::addHingeJoint(int a, int b, const Point3 &anchor, const Point3 &axis, float damping, const std::string &name)
{
  std::vector<uint8_t> p;
  put_i32(p, uint32_t(a)), put_i32(p, uint32_t(b));
  // The two default points and the zero below hold the places of fields this method does not
  // expose; dropping them would shift the damping.
  put_point3(p, anchor), put_point3(p, axis), put_point3(p, Point3()), put_point3(p, Point3());
  put_f32(p, 0), put_f32(p, damping);
  if (!name.empty())
    put_phys_string(p, name);
  addChunk(tag("RJhi"), p);
}

void PhysResWriter::addChunk(uint32_t t, const std::vector<uint8_t> &payload)
{
  std::vector<uint8_t> c;
  put_chunk(c, t, payload);
  chunks.push_back(c);
}

// Changes no member, so it can be called again after more blocks are added.
std::vector<uint8_t> PhysResWriter::bytes() const
{
  std::vector<uint8_t> inner;
  for (size_t i = 0; i < chunks.size(); i++)
  {
    bool isBody = false;
    // Looks for a body whose placeholder sits at this position; any other entry is already a
    // complete block and is copied as it is.
    for (size_t b = 0; b < bodyChunkIndex.size(); b++)
      if (bodyChunkIndex[b] == int(i))
      {
        put_chunk(inner, tag("body"), bodyChunks[b]);
        isBody = true;
      }
    if (!isBody)
      inner.insert(inner.end(), chunks[i].begin(), chunks[i].end());
  }
  std::vector<uint8_t> out;
  // The outer length covers the blocks only, and no tag follows it.
  put_i32(out, uint32_t(inner.size()));
  out.insert(out.end(), inner.begin(), inner.end());
  return out;
}

namespace
{
bool write_file(const char *folder, const char *kind, int index, const std::vector<uint8_t> &bytes)
{
  char path[1024];
  snprintf(path, sizeof(path), "%s/%s%d.bin", folder, kind, index);
  FILE *f = fopen(path, "wb");
  // Fails, for example, when the folder does not exist, since fopen does not create it.
  if (!f)
    return false;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  return true;
}
} // namespace

// Cooks a square base of two triangles with sides rising to a top point. The first mesh takes
// three triangles without materials, the second all four with one material index each.
std::vector<std::vector<uint8_t>> sample_cooked_meshes()
{
  const float points[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0.5f, 1, 0.5f}};
  const uint32_t tris[4][3] = {{0, 3, 2}, {0, 2, 1}, {0, 1, 4}, {1, 2, 4}};
  const NxMaterialIndex materials[4] = {0, 1, 2, 3};
  std::vector<std::vector<uint8_t>> meshes;
  for (int withMaterials = 0; withMaterials < 2; withMaterials++)
  {
    NxTriangleMeshDesc d;
    d.numVertices = 5, d.numTriangles = 3 + withMaterials;
    d.pointStrideBytes = 12, d.triangleStrideBytes = 12;
    d.points = points, d.triangles = tris;
    if (withMaterials)
      d.materialIndices = materials, d.materialIndexStride = 2;
    NxMemoryWriteBuffer out;
    if (NxCookTriangleMesh(d, out))
      meshes.push_back(out.data);
  }
  return meshes;
}

int write_cooked_mesh_corpus(const char *folder)
{
  int written = 0;
  for (const auto &mesh : sample_cooked_meshes())
    if (write_file(folder, "mesh", written, mesh))
      written++;
  return written;
}

std::vector<uint8_t> cook_mesh(const std::vector<Point3> &points, const std::vector<uint32_t> &indices)
{
  NxTriangleMeshDesc d;
  // Indices count in threes and a remainder is dropped: 7 indices give 2 triangles.
  d.numVertices = NxU32(points.size()), d.numTriangles = NxU32(indices.size() / 3);
  d.pointStrideBytes = sizeof(Point3), d.triangleStrideBytes = 3 * sizeof(uint32_t);
  // The description only points into the caller's vectors, which must stay unchanged until cooking
  // ends.
  d.points = points.data(), d.triangles = indices.data();
  NxMemoryWriteBuffer out;
  NxCookTriangleMesh(d, out);
  return out.data;
}

std::vector<uint8_t> static_mesh_section_bytes(const std::vector<StaticMeshSlot> &slots, int32_t version)
{
  std::vector<uint8_t> out;
  put_i32(out, uint32_t(version));
  put_i32(out, 0);
  put_i32(out, uint32_t(slots.size()));
  for (const StaticMeshSlot &slot : slots)
  {
    // The name length takes two bytes, low byte first, and no padding follows: "Asphalt" is 7, 0
    // and seven letters.
    out.push_back(uint8_t(slot.material.size()));
    out.push_back(uint8_t(slot.material.size() >> 8));
    out.insert(out.end(), slot.material.begin(), slot.material.end());
  }
  // Meshes follow all the names, in the same slot order. A slot without one writes just a 0;
  // otherwise a 1 leads the cooked bytes, with no length between them.
  for (const StaticMeshSlot &slot : slots)
  {
    put_i32(out, slot.cooked.empty() ? 0 : 1);
    out.insert(out.end(), slot.cooked.begin(), slot.cooked.end());
  }
  return out;
}

int write_static_mesh_corpus(const char *folder)
{
  const std::vector<std::vector<uint8_t>> meshes = sample_cooked_meshes();
  const std::vector<uint8_t> sections[] = {
    static_mesh_section_bytes({}),
    static_mesh_section_bytes({{"Asphalt", meshes[0]}, {"Grass", {}}, {"Concrete", meshes[1]}}),
    static_mesh_section_bytes({{"Asphalt", meshes[0]}}, 2),
  };
  int written = 0;
  for (const auto &s : sections)
    if (write_file(folder, "nxrt", written, s))
      written++;
  return written;
}

int write_phys_res_corpus(const char *folder)
{
  TMatrix id = TMatrix::IDENT, up = TMatrix::IDENT;
  up.col[3] = Point3(0, 1, 0);
  PhysResWriter single;
  int b = single.addBody("crate", up, 10, Point3(1, 1, 1));
  single.setMaterial(b, "wood");
  single.addBox(b, id, Point3(1, 1, 1));
  single.addFrame(b, "crate_node", id);
  PhysResWriter doll;
  int torso = doll.addBody("torso", id, 20, Point3(1, 1, 1));
  int head = doll.addBody("head", up, 3, Point3(0.1f, 0.1f, 0.1f));
  int arm = doll.addBody("arm", up, 2, Point3(0.1f, 0.1f, 0.1f));
  doll.addCapsule(torso, Point3(), Point3(0, 0.3f, 0), 0.2f);
  doll.addSphere(head, Point3(), 0.15f);
  doll.addCapsule(arm, Point3(), Point3(), 0.1f);
  // This tag is used by none of the add methods; the sample has it once inside a body and once at
  // the top level.
  doll.addBodyChunk(head, 0x4B4E554A, {1, 2, 3, 4});
  // Joints name bodies by index, here 0 and 1. This one carries a name and the hinge below does
  // not, so both block endings occur.
  doll.addBallJoint(torso, head, up, Point3(-0.5f, 0, 0), Point3(0.5f, 0.3f, 0.4f), 0.1f, 0.2f, "neck");
  doll.addHingeJoint(torso, arm, Point3(0, 1, 0), Point3(1, 0, 0), 0.3f);
  doll.addChunk(0x4B4E554A, {9, 9, 9, 9});
  const std::vector<uint8_t> samples[] = {single.bytes(), doll.bytes()};
  int written = 0;
  for (const auto &s : samples)
    if (write_file(folder, "phys", written, s))
      written++;
  return written;
}
