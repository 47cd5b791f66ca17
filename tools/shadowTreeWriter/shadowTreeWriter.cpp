/*
 * Sorts shadow-receiver faces into a quadtree and writes such trees as bytes. shadow_quadtree
 * builds the nodes recursively, shadow_tree_bytes walks them depth first into one buffer, and
 * write_shadow_tree_corpus runs both for a few versions and depths. Nodes carry no leaf mark:
 * reaching the given depth alone decides between children and elements, so a tree must be written
 * with the depth it was built with.
 */
#include "shadowTreeWriter.h"

#include <byteWriter.h>

#include <filesystem>
#include <string>

namespace
{
void put_box(std::vector<uint8_t> &out, const BBox3 &b)
{
  put_point3(out, b.lim[0]);
  put_point3(out, b.lim[1]);
}

// The root is level 0, so a depth of 1 means a root with leaves right below it. Above the leaves,
// each of the four present flags is followed at once by that child's whole subtree, not by the
// next flag.
void put_node(std::vector<uint8_t> &out, int32_t version, int depth, int level, const ShadowNodeDesc &n)
{
  put_box(out, n.box);
  if (level == depth)
  {
    put_i32(out, int32_t(n.elements.size()));
    for (const ShadowElementDesc &e : n.elements)
    {
      put_i32(out, e.vertexDataRef);
      if (version >= 0x20060109)
        put_i32(out, e.flags);
      put_i32(out, int32_t(e.faces.size()));
      for (int32_t f : e.faces)
        put_i32(out, f);
    }
    return;
  }
  for (const std::unique_ptr<ShadowNodeDesc> &c : n.children)
  {
    put_i32(out, c ? 1 : 0);
    if (c)
      put_node(out, version, depth, level + 1, *c);
  }
}

std::unique_ptr<ShadowNodeDesc> quadtree_node(int depth, int level, const BBox3 &box, const std::vector<ShadowFaceDesc> &faces)
{
  auto n = std::make_unique<ShadowNodeDesc>();
  n->box = box;
  if (level == depth)
  {
    for (const ShadowFaceDesc &f : faces)
    {
      // One element per face, even when several faces share their vertex data.
      n->elements.push_back({f.vertexDataRef, f.flags, {f.face}});
      if (!f.bounds.isEmpty())
        n->box += f.bounds;
    }
    return n;
  }
  // A centre on a split line goes to the lower quarter.
  const Point3 c = box.center();
  std::vector<ShadowFaceDesc> quarters[4];
  // Bit 0 is the upper x half and bit 1 the upper z half. In a box from 0 to 8 the centre (5.5,
  // 4.5) gives 1 | 2, quarter 3.
  for (const ShadowFaceDesc &f : faces)
    quarters[(f.centre.x > c.x ? 1 : 0) | (f.centre.z > c.z ? 2 : 0)].push_back(f);
  for (int q = 0; q < 4; q++)
  {
    if (quarters[q].empty())
      continue;
    // Cut from the box passed in, not from n->box, which may already have grown around an earlier
    // quarter. Splits thus stay regular whatever the face bounds are.
    BBox3 sub = box;
    (q & 1 ? sub.lim[0].x : sub.lim[1].x) = c.x;
    (q & 2 ? sub.lim[0].z : sub.lim[1].z) = c.z;
    n->children[q] = quadtree_node(depth, level + 1, sub, quarters[q]);
    n->box += n->children[q]->box;
  }
  return n;
}
} // namespace

std::vector<uint8_t> shadow_tree_bytes(int32_t version, int32_t depth, const ShadowNodeDesc *root)
{
  std::vector<uint8_t> out;
  put_i32(out, version);
  put_i32(out, depth);
  // With depth 0 or no root just three values remain: version, depth and the trailing 0.
  if (depth > 0 && root)
    put_node(out, version, depth, 0, *root);
  put_i32(out, 0);
  return out;
}

std::unique_ptr<ShadowNodeDesc> shadow_quadtree(int depth, const BBox3 &box, const std::vector<ShadowFaceDesc> &faces)
{
  return quadtree_node(depth, 0, box, faces);
}

int write_shadow_tree_corpus(const char *folder)
{
  // The error is not looked at here; a folder that cannot be made shows in the count, as its files
  // fail to write.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  BBox3 box;
  box.lim[0] = {0, 0, 0};
  box.lim[1] = {8, 1, 8};
  std::vector<ShadowFaceDesc> faces;
  for (int i = 0; i < 8; i++)
    faces.push_back({{float(i) + 0.5f, 0, float(i % 3) * 2 + 0.5f}, 0, i, i == 5 ? 1 : 0});
  const std::unique_ptr<ShadowNodeDesc> deep = shadow_quadtree(3, box, faces), flat = shadow_quadtree(1, box, faces);
  // The deep tree is written under two versions, with and without element flags; face 5 is the one
  // whose flag is 1.
  const std::vector<std::vector<uint8_t>> files = {
    shadow_tree_bytes(0x20060109, 3, deep.get()),
    shadow_tree_bytes(0x20051101, 3, deep.get()),
    shadow_tree_bytes(0x20060109, 1, flat.get()),
    shadow_tree_bytes(0x20060109, 0, nullptr),
    shadow_tree_bytes(0x20061206, 1, flat.get()),
  };
  int written = 0;
  for (size_t i = 0; i < files.size(); i++)
    written += write_bytes_file((std::string(folder) + "/tree" + std::to_string(i) + ".bin").c_str(), files[i]);
  return written;
}
