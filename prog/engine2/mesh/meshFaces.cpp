// Face count changes, face reordering and the sort by material.
#include <mesh/mvu_mesh.h>

#include "meshArrays.h"

#include <string.h>
#include <vector>

namespace
{
constexpr uint8_t NEW_FACE_FLAGS = 7;

// A per-face array present with another count gets n entries.
bool fit_per_face(DynArray &array, int n, int elemSize, int step, uint8_t fill = 0)
{
  // A count of 0 means that the mesh does not have this array, and it stays that way instead of
  // growing to n.
  return array.count == 0 || array.count == n || resize_array(array, n, elemSize, step, fill);
}

// Entries [first, first + count) of the array take the order of perm.
void permute(DynArray &array, int elemSize, const int *perm, int first, int count)
{
  // Absent or shorter arrays are skipped. The copy is needed because an entry may be overwritten
  // before its new place has been filled; perm counts from first, not from the start of the array.
  if (array.count < first + count || count <= 0)
    return;
  char *base = static_cast<char *>(array.data) + size_t(first) * elemSize;
  std::vector<char> old(base, base + size_t(count) * elemSize);
  for (int i = 0; i < count; i++)
    memcpy(base + size_t(i) * elemSize, old.data() + size_t(perm[i]) * elemSize, size_t(elemSize));
}

// Quicksort of face indices by material id with the middle element as pivot.
void sort_by_material(int *index, int lo, int hi, const Tab<MeshFace> &faces)
{
  while (lo < hi)
  {
    uint16_t pivot = faces[index[(lo + hi) / 2]].mat;
    int i = lo, j = hi;
    while (i <= j)
    {
      while (faces[index[i]].mat < pivot)
        i++;
      while (faces[index[j]].mat > pivot)
        j--;
      // Entries equal to the pivot are swapped too, so both i and j move on in every round and the
      // loop ends. Afterwards lo..j holds nothing above the pivot and i..hi nothing below it.
      if (i <= j)
      {
        int t = index[i];
        index[i++] = index[j];
        index[j--] = t;
      }
    }
    // the smaller part recursively, the larger in the loop: the depth stays logarithmic
    if (j - lo < hi - i)
    {
      sort_by_material(index, lo, j, faces);
      lo = i;
    }
    else
    {
      sort_by_material(index, i, hi, faces);
      hi = j;
    }
  }
}
} // namespace

bool Mesh::setNumFaces(int n)
{
  if (n < 0 || !resize_tab(face, n))
    return false;
  // New faces get NEW_FACE_FLAGS, while their corners in the other arrays get index 0. After a
  // failure the arrays may differ in length, since those already resized are not set back.
  bool ok = fit_per_face(faceFlags, n, 1, 8, NEW_FACE_FLAGS);
  ok = ok && fit_per_face(cface, n, sizeof(MeshTFace), 8);
  ok = ok && fit_per_face(normalFace, n, sizeof(MeshTFace), 8);
  for (int ch = 0; ch < NUMMESHTCH; ch++)
    ok = ok && fit_per_face(tface[ch], n, sizeof(MeshTFace), 8);
  for (MeshExtraChannel &ch : extra)
    ok = ok && fit_per_face(ch.face, n, sizeof(MeshTFace), 8);
  return ok;
}

void Mesh::reorderFaces(const int *perm, int firstFace, int count)
{
  permute(face, sizeof(MeshFace), perm, firstFace, count);
  permute(faceFlags, 1, perm, firstFace, count);
  permute(cface, sizeof(MeshTFace), perm, firstFace, count);
  for (int ch = 0; ch < NUMMESHTCH; ch++)
    permute(tface[ch], sizeof(MeshTFace), perm, firstFace, count);
  for (MeshExtraChannel &ch : extra)
    permute(ch.face, sizeof(MeshTFace), perm, firstFace, count);
  if (normalFace.size() == face.size())
    permute(normalFace, sizeof(MeshTFace), perm, firstFace, count);
  // Dropped instead of permuted; calcTangentSpace sees the differing count and computes the face
  // normals again.
  faceNormal.clear();
  if (firstFace == 0 && count == face.size() && normalStart.size() > 0)
  {
    // perm gives the old face for each new place, while the normal lists need the new place of an
    // old face. For perm {2, 0, 1} the inverse is {1, 2, 0}: old face 0 is now face 1.
    std::vector<int> newIndex(static_cast<size_t>(count));
    for (int i = 0; i < count; i++)
      newIndex[perm[i]] = i;
    for (int start : normalStart)
      for (int k = 1; k <= normalFaceLists[start]; k++)
        normalFaceLists[start + k] = newIndex[normalFaceLists[start + k]];
  }
}

void Mesh::sortFacesByMaterial()
{
  int n = face.size();
  if (n < 2)
    return;
  std::vector<int> index(static_cast<size_t>(n));
  for (int i = 0; i < n; i++)
    index[i] = i;
  // Only the indices are sorted; the result is then the permutation with which reorderFaces moves
  // all arrays in one pass.
  sort_by_material(index.data(), 0, n - 1, face);
  reorderFaces(index.data(), 0, n);
}
