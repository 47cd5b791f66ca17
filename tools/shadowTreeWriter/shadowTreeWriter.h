// Writer of the static scene's shadow-receiver quadtree (version, depth, nodes with their boxes and
// present flags, leaves of elements listing faces of vertex data) for tests and the fuzz corpus.
#pragma once
#include <math/mvu_math3d.h>

#include <cstdint>
#include <memory>
#include <vector>

struct ShadowElementDesc
{
  int32_t vertexDataRef = 0;
  int32_t flags = 0; // written only from version 0x20060109 on
  std::vector<int32_t> faces;
};

// A node above the tree's depth, a leaf at it (then only `elements` count).
struct ShadowNodeDesc
{
  BBox3 box;
  std::unique_ptr<ShadowNodeDesc> children[4];
  std::vector<ShadowElementDesc> elements;
};

// Version, depth, the root (when depth > 0 and root is given) and the trailing unused value.
std::vector<uint8_t> shadow_tree_bytes(int32_t version, int32_t depth, const ShadowNodeDesc *root);

// A quadtree over the x and z extent of box, `depth` levels deep: each face goes, as an element of
// its own vertex data, into the leaf that holds its centre; empty quarters are left out. A node's box
// grows to hold the bounds of its faces, so that a face reaching beyond its quarter is found there too.
struct ShadowFaceDesc
{
  ShadowFaceDesc(const Point3 &centre = {}, int32_t vertexDataRef = 0, int32_t face = 0, int32_t flags = 0, const BBox3 &bounds = {}) :
    centre(centre), vertexDataRef(vertexDataRef), face(face), flags(flags), bounds(bounds)
  {
  }
  Point3 centre;
  int32_t vertexDataRef;
  int32_t face;
  int32_t flags;
  BBox3 bounds; // empty: the face lies within its quarter
};
std::unique_ptr<ShadowNodeDesc> shadow_quadtree(int depth, const BBox3 &box, const std::vector<ShadowFaceDesc> &faces);

// Writes the fuzz_sceneShadows starting corpus (trees over vertex data 0 of at least 8 faces) into the
// folder; the number of files written.
int write_shadow_tree_corpus(const char *folder);
