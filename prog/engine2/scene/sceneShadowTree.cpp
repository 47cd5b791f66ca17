// The receiver's quadtree in its stream form: nodes down to the tree's depth, leaves of elements
// that list faces of the scene's vertex data, every reference and face checked as it is read.
#include <scene/mvu_sceneShadows.h>

#include <3d/mvu_drv3dBuffers.h>
#include <debug/mvu_fatal.h>
#include <ioSys/mvu_genIo.h>
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_vertexChannels.h>

namespace
{
struct TreeReader
{
  IGenLoad &stream;
  IShadowVertexDataMap &vertexData;
  int32_t version, depth;

  BBox3 readBox()
  {
    BBox3 b;
    for (int k = 0; k < 2; k++)
      for (int a = 0; a < 3; a++)
        b.lim[k][a] = stream.readReal();
    return b;
  }

  ShadowTreeElement readElement()
  {
    const int32_t ref = stream.readInt();
    GlobalVertexData *vd = vertexData.vertexDataOf(ref);
    if (!vd)
      MVU_FATAL("invalid shadow tree: vertex data %d", ref);
    ShadowTreeElement e{vd->getVB(), vd->getIB(), vd->getVDecl(), vd->getStride(), {}, 0};
    if (version >= SHADOW_TREE_VERSION)
      e.flags = stream.readInt();
    const int indexSize = e.ib && (e.ib->getFlags() & VBCF_INDEX32) ? 4 : 2;
    const int64_t faceCount = e.ib ? e.ib->ressize() / (3 * indexSize) : 0;
    const int32_t n = stream.readInt();
    for (int32_t i = 0; i < n; i++)
    {
      const int32_t f = stream.readInt();
      if (f < 0 || f > 0xFFFF || f >= faceCount)
        MVU_FATAL("invalid shadow tree: face %d of %d in vertex data %d", f, int(faceCount), ref);
      e.faces.push_back(uint16_t(f));
    }
    return e;
  }

  void readLeaf(ShadowTreeLeaf *leaf)
  {
    leaf->box = readBox();
    const int32_t n = stream.readInt();
    for (int32_t i = 0; i < n; i++)
      leaf->elements.push_back(readElement());
  }

  // Children are linked before they are read, so a fatal error part-way leaves a tree that the
  // caller can free.
  void readNode(ShadowTreeNode *node, int level)
  {
    node->box = readBox();
    for (void *&child : node->children)
    {
      if (!stream.readInt())
        continue;
      if (level + 1 < depth)
      {
        ShadowTreeNode *n = new ShadowTreeNode;
        child = n;
        readNode(n, level + 1);
      }
      else
      {
        ShadowTreeLeaf *leaf = new ShadowTreeLeaf;
        child = leaf;
        readLeaf(leaf);
      }
    }
  }
};
} // namespace

SceneShadowReceiver *load_scene_shadow_receiver(IGenLoad &stream, IShadowVertexDataMap &vertexData)
{
  const int32_t version = stream.readInt();
  if (version != SHADOW_TREE_VERSION_NO_FLAGS && version != SHADOW_TREE_VERSION)
  {
    stream.seekRelative(-4);
    return nullptr;
  }
  // Read before the receiver exists: a read that ends in a thrown fatal error must leave nothing.
  const int32_t depth = stream.readInt();
  if (depth < 0 || depth > SHADOW_TREE_MAX_DEPTH)
    MVU_FATAL("invalid shadow tree: depth %d", depth);
  SceneShadowReceiver *r = new SceneShadowReceiver;
  r->shadows = get_shadow_receiver_materials();
  if (r->shadows)
    r->shadows->addRef();
  r->depth = depth;
  try
  {
    if (depth > 0)
    {
      r->root = new ShadowTreeNode;
      TreeReader reader{stream, vertexData, version, depth};
      reader.readNode(r->root, 0);
    }
    stream.readInt();
    r->registerReceiver();
  }
  catch (...)
  {
    // A replaced fatal handler throws: the partial receiver must not leak or stay registered.
    delete r;
    throw;
  }
  return r;
}

void SceneShadowReceiver::freeTree(void *node, int level)
{
  if (!node)
    return;
  if (level == depth)
  {
    delete static_cast<ShadowTreeLeaf *>(node);
    return;
  }
  ShadowTreeNode *n = static_cast<ShadowTreeNode *>(node);
  for (void *child : n->children)
    freeTree(child, level + 1);
  delete n;
}

SceneShadowReceiver::~SceneShadowReceiver()
{
  unregisterReceiver();
  for (ShadowGeomEntry *e : entries)
    delete e;
  if (shadows)
    shadows->delRef();
  freeTree(root, 0);
}

bool SceneShadowReceiver::checkChannels(ShaderMaterial *material)
{
  const ShaderChannel position = {CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0};
  return material && material->checkChannels(&position, 1);
}
