// Mesh: the engine's editable triangle mesh. Positions, faces with smoothing groups and material ids, up to ten
// texture channels, vertex colours, normals shared by smoothing group, face flags and extra per-vertex channels;
// every channel has its own vertices and its own index triangle per face. Read from streams; not drawn here.
#pragma once
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>

#include <stdint.h>
#include <vector>

class IGenLoad;

struct MeshFace
{
  uint32_t v[3];  // into vert
  uint32_t smgr;  // smoothing groups; 0 means faceted
  uint16_t mat;   // material id
  uint16_t extra; // kept as read, copied with the face
};
static_assert(sizeof(MeshFace) == 20);

struct MeshTFace
{
  uint32_t t[3];
};
static_assert(sizeof(MeshTFace) == 12);

struct MeshExtraChannel
{
  DynArray face;  // MeshTFace, one per face
  DynArray verts; // bytes, vertexSize per vertex
  uint8_t type;   // 1 and 5: 4-byte vertices, 2: 8, 3: 12 (a Point3), 4: 16
  uint8_t vertexSize;
  uint8_t usage;
  uint8_t usageIndex;

  // Sets the type and resizes the vertices; false for a type without a vertex size.
  bool setVertexCount(int n, int type);
  int vertexCount() const { return vertexSize ? verts.count / vertexSize : 0; }
};

// Every face corner (face * 3 + k) grouped by vertex, each group in face order; starts[v] is vertex v's offset.
struct MeshVertexCornerMap
{
  std::vector<int> corners;
  std::vector<int> starts;
};

class Mesh
{
public:
  static constexpr int NUMMESHTCH = 10;

  Tab<Point3> vert;
  Tab<MeshFace> face;
  Tab<Point2> tvert[NUMMESHTCH];
  Tab<MeshTFace> tface[NUMMESHTCH];
  Tab<Color4> cvert;
  Tab<MeshTFace> cface;
  Tab<int, 1000> normalFaceLists; // per normal at its start: the face count n, then n faces
  Tab<int, 1000> normalStart;     // per normal
  Tab<MeshTFace> normalFace;      // into the normals; -1 while unassigned
  Tab<Point3> faceNormal;
  Tab<Point3> vertNormal;
  Tab<uint8_t> faceFlags; // new faces get 7
  Tab<MeshExtraChannel> extra;

  Mesh();
  ~Mesh();
  Mesh(const Mesh &) = delete;
  Mesh &operator=(const Mesh &) = delete;

  // The stream form, version 1 or 2; indices that point outside their arrays end the load like a bad version.
  void load(IGenLoad &cb);

  bool setNumFaces(int n);
  bool calcFaceNormals();
  bool calcVertexNormals();
  // Normals from smoothing groups; nothing when normalFace already covers every face.
  bool buildNormalFaces();
  // One list per vertex of the faces in [firstFace, firstFace + count) that use it (count < 0: to the end).
  void buildVertexFaceLists(std::vector<std::vector<int>> &out, int firstFace, int count) const;
  void buildVertexCornerMap(MeshVertexCornerMap &out) const;
  void sortFacesByMaterial();
  // New face firstFace + i is old face firstFace + perm[i], in every per-face array.
  void reorderFaces(const int *perm, int firstFace, int count);

  int findExtraChannel(int usage, int usageIndex) const;
  // -1 when the channel exists; else a new one without vertices, one zero triangle per face.
  int addExtraChannel(int type, int usage, int usageIndex);
  // Two Point3 channels of per-normal tangents and binormals; false when texture channel 0 does not cover
  // every face or either channel exists.
  bool calcTangentSpace(int usage, int index1, int index2);

  int normalCount() const { return normalStart.size(); }

private:
  void clearAll();
  void validate() const;
};
