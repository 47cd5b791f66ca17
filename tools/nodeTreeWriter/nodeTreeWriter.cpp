#include "nodeTreeWriter.h"
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

static void put_int(std::vector<uint8_t> &out, size_t at, int32_t v)
{
  for (int i = 0; i < 4; i++)
    out[at + i] = uint8_t(uint32_t(v) >> (8 * i));
}

static void put_matrix(std::vector<uint8_t> &out, size_t at, const TMatrix &tm)
{
  for (int c = 0; c < 4; c++)
    for (int k = 0; k < 3; k++)
    {
      uint32_t bits;
      float f = tm.col[c][k];
      memcpy(&bits, &f, 4);
      put_int(out, at + 12 * c + 4 * k, int32_t(bits));
    }
}

std::vector<uint8_t> node_tree_bytes(const std::vector<NodeTreeWriterNode> &nodes)
{
  const int count = int(nodes.size());
  size_t namesSize = 0;
  for (const NodeTreeWriterNode &n : nodes)
    namesSize += n.name.size() + 1;
  const size_t dataSize = size_t(count) * NODE_RECORD_SIZE + namesSize;
  std::vector<uint8_t> out(NODE_TREE_HEADER + dataSize);
  put_int(out, 0, int32_t(dataSize));
  put_int(out, 4, count);
  size_t name = size_t(count) * NODE_RECORD_SIZE;
  for (int i = 0; i < count; i++)
  {
    const NodeTreeWriterNode &n = nodes[i];
    if ((i == 0) != (n.parent < 0) || n.parent >= i)
      throw std::invalid_argument("node tree: node 0 is the root and parents come first");
    int first = -1, children = 0;
    for (int j = i + 1; j < count; j++)
      if (nodes[j].parent == i)
      {
        if (first >= 0 && j != first + children)
          throw std::invalid_argument("node tree: children must be consecutive");
        if (first < 0)
          first = j;
        children++;
      }
    size_t rec = NODE_TREE_HEADER + size_t(i) * NODE_RECORD_SIZE;
    put_int(out, rec + NODE_FIRST_CHILD, first < 0 ? 0 : first * NODE_RECORD_SIZE);
    put_int(out, rec + NODE_CHILD_COUNT, children);
    put_int(out, rec + NODE_PARENT, n.parent < 0 ? -1 : n.parent * NODE_RECORD_SIZE);
    put_matrix(out, rec + NODE_LOCAL, n.local);
    put_matrix(out, rec + NODE_WORLD, TMatrix::ZERO);
    put_int(out, rec + NODE_NAME, int32_t(name));
    memcpy(&out[NODE_TREE_HEADER + name], n.name.c_str(), n.name.size() + 1);
    name += n.name.size() + 1;
  }
  return out;
}

int write_node_tree_corpus(const char *folder)
{
  mkdir(folder, 0777);
  TMatrix moved = TMatrix::IDENT;
  moved.col[3] = Point3(1, 2, 3);
  const std::vector<std::vector<NodeTreeWriterNode>> trees = {
    {},
    {{"root", -1}},
    {{"Pelvis", -1}, {"Spine", 0, moved}, {"LegL", 0}, {"Head", 1, moved}},
    {{"a", -1}, {"b", 0}, {"c", 0}, {"d", 0}, {"e", 3}, {"f", 3}},
  };
  int n = 0;
  for (size_t i = 0; i < trees.size(); i++)
  {
    std::vector<uint8_t> bytes = node_tree_bytes(trees[i]);
    std::string path = std::string(folder) + "/tree" + std::to_string(i);
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
      continue;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    n += fclose(f) == 0 && ok ? 1 : 0;
  }
  return n;
}
