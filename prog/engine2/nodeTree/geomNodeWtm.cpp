/*
 * Computes world matrices in one forward pass from the node after lastValidWtm, relying on parents
 * coming before their children.
 */
#include <nodeTree/mvu_geomNodeTree.h>

static TMatrix scaled_axes(const TMatrix &tm, const float *scale)
{
  TMatrix out = tm;
  // Column 3, the translation, keeps its value.
  for (int j = 0; j < 3; j++)
    out.col[j] = tm.col[j] * scale[j];
  return out;
}

// upTo: the last node to make valid (nodeCount or more: all, stored as given).
void GeomNodeTree::updateWtm(int upTo, const float *scales)
{
  if (lastValidWtm >= nodeCount || nodeCount == 0)
    return;
  if (lastValidWtm == -1)
  {
    nodes[0].world = nodes[0].local;
    lastValidWtm = 0;
  }
  if (lastValidWtm >= upTo)
    return;
  int last = upTo < nodeCount ? upTo : nodeCount - 1;
  for (int i = lastValidWtm + 1; i <= last; i++)
  {
    GeomNode &n = nodes[i];
    n.world = n.parent->world * (scales ? scaled_axes(n.local, scales + 3 * i) : n.local);
  }
  // Kept unclamped: a full update of 6 nodes stores 6, and later calls return at the first test.
  lastValidWtm = upTo;
}

void GeomNodeTree::calcWtm() { updateWtm(nodeCount, nullptr); }
void GeomNodeTree::calcWtmUpTo(int index) { updateWtm(index, nullptr); }
void GeomNodeTreeScaled::calcWtm() { updateWtm(nodeCount, nodeScales); }
void GeomNodeTreeScaled::calcWtmUpTo(int index) { updateWtm(index, nodeScales); }
