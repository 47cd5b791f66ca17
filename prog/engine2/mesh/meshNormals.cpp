// Face and vertex normals, normals from smoothing groups, vertex face lists and the tangent space.
#include <mesh/mvu_mesh.h>

#include "meshArrays.h"

#include <initializer_list>
#include <math.h>
#include <string.h>

namespace
{
constexpr uint32_t UNASSIGNED = 0xFFFFFFFFu;

// A vector without length gives zero instead of a division by zero, so a degenerate face adds
// nothing to the sums built from its normal.
Point3 normalized_or_zero(const Point3 &v)
{
  float len = sqrtf(v * v);
  return len > 0 ? v * (1.0f / len) : Point3();
}

// Gives the first match, so for a face that names v twice the second corner is never reported.
int corner_of(const MeshFace &f, uint32_t v)
{
  for (int k = 0; k < 3; k++)
    if (f.v[k] == v)
      return k;
  return -1;
}
} // namespace

bool Mesh::calcFaceNormals()
{
  if (!resize_tab(faceNormal, face.size()))
    return false;
  for (int f = 0; f < face.size(); f++)
  {
    const MeshFace &mf = face[f];
    const Point3 &p0 = vert[int(mf.v[0])];
    // The second edge comes first in the cross product: for (0,0,0), (1,0,0), (0,1,0) the normal
    // is (0,0,-1). The sign test in calcTangentSpace depends on this order.
    faceNormal[f] = normalized_or_zero((vert[int(mf.v[2])] - p0) % (vert[int(mf.v[1])] - p0));
  }
  return true;
}

bool Mesh::calcVertexNormals()
{
  if (!calcFaceNormals() || !resize_tab(vertNormal, normalStart.size()))
    return false;
  for (int n = 0; n < normalStart.size(); n++)
  {
    int start = normalStart[n];
    // The face normals have unit length here, so a large face counts no more than a small one. The
    // lists must exist already, which is the work of buildNormalFaces.
    Point3 sum;
    for (int k = 1; k <= normalFaceLists[start]; k++)
      sum = sum + faceNormal[normalFaceLists[start + k]];
    vertNormal[n] = normalized_or_zero(sum);
  }
  return true;
}

void Mesh::buildVertexFaceLists(std::vector<std::vector<int>> &out, int firstFace, int count) const
{
  out.assign(size_t(vert.size()), {});
  // A negative count means up to the last face; the range is then cut to the faces that exist.
  int end = count < 0 ? face.size() : firstFace + count;
  if (end > face.size())
    end = face.size();
  for (int f = firstFace < 0 ? 0 : firstFace; f < end; f++)
    for (uint32_t v : face[f].v)
      if (v < uint32_t(vert.size()))
        out[v].push_back(f);
}

void Mesh::buildVertexCornerMap(MeshVertexCornerMap &out) const
{
  // A counting sort. The counts go one place up so that the running sum turns them into starts:
  // faces {0,1,2} and {0,2,3} give starts 0, 2, 3, 5 and corners 0, 3, 1, 2, 4, 5. The vertex
  // indices are used unchecked and must be in range.
  out.starts.assign(size_t(vert.size()) + 1, 0);
  for (const MeshFace &f : face)
    for (uint32_t v : f.v)
      out.starts[v + 1]++;
  for (int v = 0; v < vert.size(); v++)
    out.starts[v + 1] += out.starts[v];
  out.corners.assign(size_t(face.size()) * 3, 0);
  std::vector<int> next(out.starts.begin(), out.starts.end() - 1);
  for (int f = 0; f < face.size(); f++)
    for (int k = 0; k < 3; k++)
      out.corners[next[face[f].v[k]]++] = f * 3 + k;
  // The extra end entry goes, so the last vertex's corners run to the end of the corners array.
  out.starts.pop_back();
}

bool Mesh::buildNormalFaces()
{
  if (normalFace.size() == face.size())
    return true;
  normalFaceLists.clear();
  normalStart.clear();
  vertNormal.clear();
  // Setting the count to 0 first makes every entry a new one, so all of them get 0xFF bytes and
  // read as UNASSIGNED.
  if (!resize_tab(normalFace, 0) || !resize_tab(normalFace, face.size(), 0xFF))
    return false;
  std::vector<std::vector<int>> lists;
  buildVertexFaceLists(lists, 0, -1);
  for (uint32_t v = 0; v < uint32_t(vert.size()); v++)
  {
    const std::vector<int> &around = lists[v];
    for (size_t k = 0; k < around.size(); k++)
    {
      int d = around[k];
      int g = corner_of(face[d], v);
      // The corner already got its normal from an earlier face around this vertex.
      if (normalFace[d].t[g] != UNASSIGNED)
        continue;
      uint32_t t = uint32_t(normalStart.size());
      int slot = normalFaceLists.size();
      // The 0 keeps the place of the list's length, which is known only after the faces have been
      // appended behind it.
      if (normalStart.append(slot) < 0 || normalFaceLists.append(0) < 0)
        return false;
      // A face without smoothing groups shares with nobody, itself included in the mask test
      // below, so it gets a list of its own.
      uint32_t groups = face[d].smgr;
      if (!groups)
      {
        normalFace[d].t[g] = t;
        normalFaceLists[slot] = 1;
        if (normalFaceLists.append(d) < 0)
          return false;
        continue;
      }
      int listed = 0;
      for (size_t j = k; j < around.size(); j++)
      {
        int a = around[j];
        // Compared with the groups of face d alone: with groups 1, 3 and 2 around the vertex, the
        // first normal takes the faces with 1 and 3 but not the one with 2.
        if (!(face[a].smgr & groups))
          continue;
        normalFace[a].t[corner_of(face[a], v)] = t;
        if (normalFaceLists.append(a) < 0)
          return false;
        listed++;
      }
      normalFaceLists[slot] = listed;
    }
  }
  return true;
}

bool Mesh::calcTangentSpace(int usage, int index1, int index2)
{
  // All refusals that can be known beforehand come before the first channel is added, so they
  // leave the mesh unchanged.
  if (tface[0].size() < face.size() || findExtraChannel(usage, index1) >= 0 || findExtraChannel(usage, index2) >= 0)
    return false;
  int c1 = addExtraChannel(3, usage, index1);
  int c2 = c1 < 0 ? -1 : addExtraChannel(3, usage, index2);
  if (c2 < 0 || !buildNormalFaces())
    return false;
  if ((faceNormal.size() != face.size() || vertNormal.size() != normalStart.size()) && !calcVertexNormals())
    return false;
  int normals = normalStart.size();
  for (int c : {c1, c2})
  {
    MeshExtraChannel &ch = extra[c];
    // Emptied first so that setVertexCount zeroes every vertex; the loops below add to these
    // values.
    if (!resize_array(ch.verts, 0, 1, 64) || !ch.setVertexCount(normals, 3))
      return false;
    if (face.size() > 0)
      memcpy(ch.face.data, normalFace.data, size_t(face.size()) * sizeof(MeshTFace));
  }
  // Taken only now, because adding or resizing a channel can move the storage.
  Point3 *tangents = static_cast<Point3 *>(extra[c1].verts.data);
  Point3 *binormals = static_cast<Point3 *>(extra[c2].verts.data);
  for (int f = 0; f < face.size(); f++)
  {
    const MeshFace &mf = face[f];
    const MeshTFace &tf = tface[0][f];
    Point3 p0 = vert[int(mf.v[0])];
    Point3 e1 = vert[int(mf.v[1])] - p0, e2 = vert[int(mf.v[2])] - p0;
    Point2 s0 = tvert[0][int(tf.t[0])], s1 = tvert[0][int(tf.t[1])], s2 = tvert[0][int(tf.t[2])];
    // The directions in which u and v grow over the face, without the division by the determinant:
    // its size is lost in the normalizing anyway, and its sign is dealt with by the test below.
    Point3 t = normalized_or_zero(e1 * (s2.y - s0.y) - e2 * (s1.y - s0.y));
    Point3 b = normalized_or_zero(e2 * (s1.x - s0.x) - e1 * (s2.x - s0.x));
    if (!(((t % b) * faceNormal[f]) <= 0))
    {
      t = -t;
      b = -b;
    }
    // A corner of a face that names a vertex twice can still be UNASSIGNED, which this test leaves
    // out.
    for (uint32_t n : normalFace[f].t)
      if (n < uint32_t(normals))
      {
        tangents[n] = tangents[n] + t;
        binormals[n] = binormals[n] + b;
      }
  }
  for (int n = 0; n < normals; n++)
  {
    tangents[n] = normalized_or_zero(tangents[n]);
    binormals[n] = normalized_or_zero(binormals[n]);
  }
  return true;
}
