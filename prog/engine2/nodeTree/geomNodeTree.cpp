/*
 * Copies and searches node trees and marks world matrices as stale. Records and names share one
 * block and point into it, so a copy is a memcpy followed by moving the pointers to the same
 * offsets in the new block. Searches scan in index order and return the lowest match, or -1 or
 * null.
 */
#include <nodeTree/mvu_geomNodeTree.h>
#include <osApiWrappers/mvu_strCase.h>
#include <memory/mvu_mem.h>
#include <string.h>

GeomNodeTree::GeomNodeTree(const GeomNodeTree &other) { copyFrom(other); }

GeomNodeTree &GeomNodeTree::operator=(const GeomNodeTree &other)
{
  if (this != &other)
    copyFrom(other);
  return *this;
}

GeomNodeTree::~GeomNodeTree() { data_allocator->free(block); }

// Null stays null, which keeps the copied root without a parent.
template <class T>
static T *relocated(T *p, const char *from, char *to)
{
  return p ? reinterpret_cast<T *>(to + (reinterpret_cast<const char *>(p) - from)) : nullptr;
}

void GeomNodeTree::copyFrom(const GeomNodeTree &other)
{
  // Blocks of equal size are overwritten in place, without a new allocation.
  if (blockSize != other.blockSize)
  {
    data_allocator->free(block);
    block = other.blockSize ? static_cast<char *>(data_allocator->alloc(size_t(other.blockSize))) : nullptr;
    blockSize = other.blockSize;
  }
  if (blockSize)
    memcpy(block, other.block, size_t(blockSize));
  nodes = relocated(other.nodes, other.block, block);
  nodeCount = other.nodeCount;
  for (int i = 0; i < nodeCount; i++)
  {
    GeomNode &n = nodes[i];
    if (n.childCount)
      n.firstChild = relocated(n.firstChild, other.block, block);
    n.parent = relocated(n.parent, other.block, block);
    n.name = relocated(n.name, other.block, block);
  }
  dataSize = other.dataSize;
  lastValidWtm = other.lastValidWtm;
}

GeomNode *GeomNodeTree::findNode(const char *name) const
{
  int i = findNodeIndex(name);
  return i < 0 ? nullptr : nodes + i;
}

GeomNode *GeomNodeTree::findNodeCI(const char *name) const
{
  int i = findNodeIndexCI(name);
  return i < 0 ? nullptr : nodes + i;
}

int GeomNodeTree::findNodeIndex(const char *name) const
{
  for (int i = 0; i < nodeCount; i++)
    if (strcmp(nodes[i].name, name) == 0)
      return i;
  return -1;
}

int GeomNodeTree::findNodeIndexCI(const char *name) const
{
  for (int i = 0; i < nodeCount; i++)
    if (compare_strings_nocase(nodes[i].name, name) == 0)
      return i;
  return -1;
}

int GeomNodeTree::getNodeIndex(const GeomNode *node) const
{
  for (int i = 0; i < nodeCount; i++)
    if (nodes + i == node)
      return i;
  return -1;
}

void GeomNodeTree::invalidateWtmFrom(int index)
{
  if (index < -1)
    index = -1;
  // The mark is only lowered: with 4 valid, 10 changes nothing, while 0 leaves just the root
  // valid.
  if (index < lastValidWtm)
    lastValidWtm = index;
}
