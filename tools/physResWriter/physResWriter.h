// Writes physics resources (the "body", "RJba" and "RJhi" chunk stream, with any chunk a test wants
// added) and the level's static-mesh section ("NXRT", meshes cooked by the physics layer) for tests,
// fuzz corpora and the demo data.
#pragma once
#include <math/mvu_math3d.h>
#include <cstdint>
#include <string>
#include <vector>

class PhysResWriter
{
public:
  // Returns the body's index.
  int addBody(const std::string &name, const TMatrix &tm, float mass, const Point3 &inertia);
  void setMaterial(int body, const std::string &material);
  void addFrame(int body, const std::string &name, const TMatrix &tm);
  void addSphere(int body, const Point3 &center, float radius);
  void addCapsule(int body, const Point3 &center, const Point3 &halfAxis, float radius);
  void addBox(int body, const TMatrix &tm, const Point3 &size);
  // A sub-chunk the reader does not know.
  void addBodyChunk(int body, uint32_t tag, const std::vector<uint8_t> &payload);
  // An empty name writes no name field.
  void addBallJoint(int a, int b, const TMatrix &tm, const Point3 &lower, const Point3 &upper, float swingDamping,
    float twistDamping, const std::string &name = "");
  void addHingeJoint(int a, int b, const Point3 &anchor, const Point3 &axis, float damping, const std::string &name = "");
  // A chunk the reader does not know.
  void addChunk(uint32_t tag, const std::vector<uint8_t> &payload);

  // The outer block with every chunk in the order added.
  std::vector<uint8_t> bytes() const;

private:
  std::vector<std::vector<uint8_t>> chunks;
  std::vector<std::vector<uint8_t>> bodyChunks; // per body: name, tm, mass, inertia, sub-chunks
  std::vector<int> bodyChunkIndex;
};

// The string form of the stream: int32 length, the bytes, padding to 4.
void put_phys_string(std::vector<uint8_t> &out, const std::string &s);

// The physics layer's cooked stream of a mesh: vertices and triangles of three indices each; empty for
// a mesh the cooker refuses.
std::vector<uint8_t> cook_mesh(const std::vector<Point3> &points, const std::vector<uint32_t> &indices);
// Small cooked meshes, with and without triangle materials.
std::vector<std::vector<uint8_t>> sample_cooked_meshes();

// One material name of a static-mesh section with its cooked mesh; empty: the name has no mesh.
struct StaticMeshSlot
{
  std::string material;
  std::vector<uint8_t> cooked;
};
// The section's data: version, a reserved word, the names as a name map, then per name the present
// flag and the mesh.
std::vector<uint8_t> static_mesh_section_bytes(const std::vector<StaticMeshSlot> &slots, int32_t version = 3);

// Sample resources for the fuzz_physResource starting corpus; returns the number written.
int write_phys_res_corpus(const char *folder);
// Sample cooked meshes for the fuzz_cookedMesh starting corpus; returns the number written.
int write_cooked_mesh_corpus(const char *folder);
// Sample sections for the fuzz_staticMeshes starting corpus; returns the number written.
int write_static_mesh_corpus(const char *folder);
