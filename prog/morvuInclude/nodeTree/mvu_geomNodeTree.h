// GeomNodeTree: a named hierarchy of transform nodes (skeletons, model and physics node sets) whose
// records and names live in one relocatable block; world matrices follow the local ones lazily,
// in node order, up to the node a caller needs. GeomNodeTreeScaled scales each node's axes.
#pragma once
#include <ioSys/mvu_genIo.h>
#include <math/mvu_math3d.h>

// In memory; the file record is 112 bytes with offsets in place of the pointers.
struct GeomNode
{
  GeomNode *firstChild; // the first of childCount consecutive records
  int childCount;
  GeomNode *parent; // null for the root
  TMatrix local;
  TMatrix world;
  const char *name; // inside the tree's block
};

class GeomNodeTree
{
public:
  GeomNodeTree() = default;
  GeomNodeTree(const GeomNodeTree &other);
  GeomNodeTree &operator=(const GeomNodeTree &other);
  virtual ~GeomNodeTree();
  // Makes every world matrix valid.
  virtual void calcWtm();
  // Makes the world matrices of nodes 0..index valid; index must be below nodeCount.
  virtual void calcWtmUpTo(int index);

  // Replaces the tree by the stream's; a malformed tree is a fatal error.
  void load(IGenLoad &stream);

  GeomNode *findNode(const char *name) const;
  GeomNode *findNodeCI(const char *name) const;
  int findNodeIndex(const char *name) const;
  int findNodeIndexCI(const char *name) const;
  // -1 for a pointer that is not one of the records.
  int getNodeIndex(const GeomNode *node) const;

  // Callers that changed the local matrix of node k pass k - 1.
  void invalidateWtmFrom(int index);
  void invalidateWtm() { lastValidWtm = -1; }

  GeomNode *getNode(int index) const { return nodes + index; }
  int nodesCount() const { return nodeCount; }
  int lastValidWtmIndex() const { return lastValidWtm; }

protected:
  // The update loop; scales are 3 floats per node or null.
  void updateWtm(int upTo, const float *scales);

  GeomNode *nodes = nullptr;
  int nodeCount = 0;
  int lastValidWtm = -1;
  int dataSize = 0; // records and names; the per-node bit area follows
  char *block = nullptr;
  int blockSize = 0;

private:
  void copyFrom(const GeomNodeTree &other);
};

class GeomNodeTreeScaled : public GeomNodeTree
{
public:
  void calcWtm() override;
  void calcWtmUpTo(int index) override;
  // The tree does not own the array (3 floats per node: x, y, z).
  void setNodeScales(const float *scales) { nodeScales = scales; }

private:
  const float *nodeScales = nullptr;
};
