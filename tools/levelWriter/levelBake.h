// The level text's nodes as the writer holds them, and the baking of their lightmap atlas (a bake{}
// block of the text) with tools/lightmapBaker.
#pragma once
#include <math/mvu_math3d.h>

#include <cstdint>
#include <string>
#include <vector>

class DataBlock;

struct Vertex
{
  Point3 p;
  Point2 uv, luv;
};

struct TextNode
{
  std::string name, physMat;
  int material = 0;
  float visRange = 1000;
  uint8_t sortOrder = 0, fileFlags = 0;
  std::vector<Vertex> tris; // three per triangle
  // The first of the six vertices of each quad (a quad{} or a box face), in order.
  std::vector<size_t> quads;
  bool hasTris = false; // tri{} entries (which have no quad to bake)
};

// The sub-blocks of that name, in order.
std::vector<const DataBlock *> children(const DataBlock &b, const char *name);
// The text's nodes (not its environment's), and the names of its materials, which their material
// indexes name. Throws std::invalid_argument naming what the text gets wrong.
std::vector<TextNode> text_level_nodes(const DataBlock &text, std::vector<std::string> &materials);

// Bakes the atlas for the nodes whose material is baked (bakedMaterial[node.material]) and points
// their lightmap coordinates into it; every node's triangles occlude. The lights of bake are its
// light{} entries, each at its pos or, without one, at every light{} of that name in the text's
// blockSection{ blk{} } entries (the level's own lights). density scales the text's texelsPerUnit.
// Returns B, G, R, A texels, size x size. Throws std::invalid_argument naming what the text gets wrong.
std::vector<uint8_t> bake_text_lightmap(const DataBlock &text, const DataBlock &bake, std::vector<TextNode> &nodes,
  const std::vector<bool> &bakedMaterial, int &size, float density = 1);
