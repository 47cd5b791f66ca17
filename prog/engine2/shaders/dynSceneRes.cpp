// The dynamic renderable scene: one level of detail of a model, read from its scene body (three
// versions), searched by mesh name and node, copied with meshes of its own.
#include <shaders/mvu_dynSceneRes.h>
#include <shaders/mvu_globalVertexData.h>

#include <debug/mvu_fatal.h>
#include <ioSys/mvu_genIo.h>

#include <algorithm>
#include <memory>

namespace
{
void fail_load(const char *what)
{
  set_fatal_location("engine2/shaders/DynSceneRes", 435);
  fatal_error("exception: IGenLoad::LoadException(\"%s\", cb.tell())", what);
}

// 0xFFFF in the file marks a mesh without a name. It becomes -1, which the searches by name
// refuse.
int read_name_id(IGenLoad &stream)
{
  const uint16_t id = stream.readUInt16();
  return id == 0xFFFF ? -1 : id;
}

// A null list holds nothing, so passing no list means that no mesh is skipped.
bool holds(const Tab<int> *list, int value)
{
  if (list)
    for (int v : *list)
      if (v == value)
        return true;
  return false;
}

// Morph and skinned resources keep their ShaderMesh in a member called mesh; the overload below is
// for plain resources, whose getMesh() is that mesh itself. A missing resource or mesh counts as
// one pass.
template <class R>
int mesh_passes(R *resource)
{
  return resource && resource->getMesh() ? resource->getMesh()->mesh.calcMaxPasses() : 1;
}
int mesh_passes(ShaderMeshResource *resource)
{
  return resource && resource->getMesh() ? resource->getMesh()->calcMaxPasses() : 1;
}

// The clone is made while the slot still holds the old resource, which loses this reference only
// on assignment. Empty slots stay empty.
template <class R>
void make_unique(DObjectRef<R> &slot)
{
  if (slot)
    slot = slot->clone();
}
} // namespace

DynamicRenderableSceneResource::~DynamicRenderableSceneResource() noexcept(false)
{
  skins.clear();
  for (DynSceneNode &n : nodes)
  {
    n.morphs.clear();
    n.meshes.clear();
  }
  nodes.clear();
}

// Reads a scene that stands alone, with textures, materials and all three name lists ahead of the
// body. The scenes of a LOD set skip this and go straight to loadData() with shared lists.
void DynamicRenderableSceneResource::load(IGenLoad &stream, int flags)
{
  ShaderTexturesLoader textures;
  ShaderMaterialsLoader materials;
  textures.load(stream, (flags & 2) != 0);
  materials.load(stream, textures);
  DObjectRef<NameMap> nn = new NameMap, mn = new NameMap;
  DObjectRef<NameMapCI> third = new NameMapCI;
  nn->load(stream);
  mn->load(stream);
  third->load(stream);
  GlobalVertexDataCache cache;
  loadData(stream, materials, nn.get(), mn.get(), third.get(), flags, &cache, nullptr);
  passCount = calcPassCount();
}

// TAG_DRS0 has no morph meshes, TAG_DRS1 adds them, and TAG_DRS2 also puts each rigid mesh in a
// block of its own. skipIds therefore works only with TAG_DRS2.
void DynamicRenderableSceneResource::loadData(IGenLoad &stream, ShaderMaterialsLoader &materials, NameMap *nn,
  NameMap *mn, NameMapCI *third, int flags, GlobalVertexDataCache *cache, const Tab<int> *skipIds)
{
  nodeNames = nn;
  meshNames = mn;
  thirdNames = third;
  const uint32_t tag = uint32_t(stream.readInt());
  if (tag != TAG_DRS0 && tag != TAG_DRS1 && tag != TAG_DRS2)
    fail_load("unknown DynSceneRes version");
  const int nodeCount = stream.readInt();
  if (nodeCount < 0)
    fail_load("bad DynSceneRes node count");
  // Nodes are added as they are read, so a false count ends at the stream's end, not in memory.
  for (int i = 0; i < nodeCount; i++)
  {
    if (i == int(nodes.size()))
      nodes.emplace_back();
    DynSceneNode &node = nodes[i];
    node.nodeId = stream.readUInt16();
    node.meshes.resize(stream.readUInt16());
    for (DynSceneMeshRef<ShaderMeshResource> &m : node.meshes)
    {
      m.nameId = read_name_id(stream);
      // Without a block there is no way to step over a mesh, so the older versions read each one,
      // listed or not.
      if (tag != TAG_DRS2)
      {
        m.resource = loadMesh(stream, materials, flags, cache);
        continue;
      }
      stream.beginTaggedBlock();
      // A skipped mesh keeps its slot and name id with a null resource, so code that walks the
      // slots has to test for null. endBlock() passes over its unread data.
      m.resource = holds(skipIds, m.nameId) ? nullptr : loadMesh(stream, materials, flags, cache);
      stream.endBlock();
    }
    if (tag != TAG_DRS0)
    {
      node.morphs.resize(stream.readUInt16());
      for (DynSceneMeshRef<ShaderMorphMeshResource> &m : node.morphs)
      {
        m.nameId = read_name_id(stream);
        m.resource = loadMorphMesh(stream, materials, flags, cache);
      }
    }
    // Spheres are not stored: every node is taken as large.
    node.sphereCenter = Point3(0, 0, 0);
    node.sphereRadius = 1000.0f;
  }
  // Cuts off nodes left from an earlier load that had more of them.
  nodes.resize(nodeCount);
  const int skinCount = stream.readInt();
  if (skinCount < 0)
    fail_load("bad DynSceneRes skinned mesh count");
  for (int i = 0; i < skinCount; i++)
  {
    if (i == int(skins.size()))
      skins.emplace_back();
    skins[i] = loadSkinnedMesh(stream, materials, flags, cache);
  }
  skins.resize(skinCount);
  // Comes last, because it looks at the nodes and skins just read.
  passCount = calcPassCount();
}

// Gives the number of material passes the draw loops run: meshes needing 1, 3 and 2 passes give 3,
// and a scene without meshes gives 1.
int DynamicRenderableSceneResource::calcPassCount() const
{
  int passes = 1;
  for (const DynSceneNode &n : nodes)
  {
    for (const DynSceneMeshRef<ShaderMeshResource> &m : n.meshes)
      passes = std::max(passes, mesh_passes(m.resource.get()));
    for (const DynSceneMeshRef<ShaderMorphMeshResource> &m : n.morphs)
      passes = std::max(passes, mesh_passes(m.resource.get()));
  }
  for (const DObjectRef<ShaderSkinnedMeshResource> &s : skins)
    passes = std::max(passes, mesh_passes(s.get()));
  return passes;
}

ShaderMeshResource *DynamicRenderableSceneResource::loadMesh(IGenLoad &s, ShaderMaterialsLoader &m, int flags, GlobalVertexDataCache *c)
{
  return ShaderMeshResource::makeFromStream(s, m, flags, c);
}

ShaderSkinnedMeshResource *DynamicRenderableSceneResource::loadSkinnedMesh(
  IGenLoad &s, ShaderMaterialsLoader &m, int flags, GlobalVertexDataCache *c)
{
  return ShaderSkinnedMeshResource::makeFromStream(s, m, flags, c);
}

ShaderMorphMeshResource *DynamicRenderableSceneResource::loadMorphMesh(
  IGenLoad &s, ShaderMaterialsLoader &m, int flags, GlobalVertexDataCache *c)
{
  return ShaderMorphMeshResource::makeFromStream(s, m, flags, c);
}

// Looks at rigid meshes only and returns the first match. Null can mean an unknown name or a mesh
// that was skipped on loading.
ShaderMeshResource *DynamicRenderableSceneResource::findMesh(int nameId) const
{
  if (nameId < 0)
    return nullptr;
  for (const DynSceneNode &n : nodes)
    for (const DynSceneMeshRef<ShaderMeshResource> &m : n.meshes)
      if (m.nameId == nameId)
        return m.resource.get();
  return nullptr;
}

// Appends to both lists without clearing them. Entry i of nodeIds is the node of entry i of meshes
// as long as both were equally long on entry.
void DynamicRenderableSceneResource::collectMeshes(Tab<ShaderMeshResource *> &meshes, Tab<int> &nodeIds, bool skipHidden) const
{
  for (const DynSceneNode &n : nodes)
    for (const DynSceneMeshRef<ShaderMeshResource> &m : n.meshes)
    {
      if ((skipHidden && m.hidden) || !m.resource)
        continue;
      meshes.append(m.resource.get());
      nodeIds.append(n.nodeId);
    }
}

// Counts slots, those without a resource too, so it is the bound for the index of getNodeMesh().
int DynamicRenderableSceneResource::getNodeMeshCount(int nodeId) const
{
  if (nodeId >= 0)
    for (const DynSceneNode &n : nodes)
      if (n.nodeId == nodeId)
        return int(n.meshes.size());
  return 0;
}

// nameId is written only when the slot exists. For a slot whose mesh was skipped the result is
// null, yet nameId is set.
ShaderMeshResource *DynamicRenderableSceneResource::getNodeMesh(int nodeId, int index, int &nameId) const
{
  if (nodeId < 0)
    return nullptr;
  for (const DynSceneNode &n : nodes)
    if (n.nodeId == nodeId)
    {
      if (index < 0 || index >= int(n.meshes.size()))
        return nullptr;
      nameId = n.meshes[index].nameId;
      return n.meshes[index].resource.get();
    }
  return nullptr;
}

// sources and copies run in parallel: copies[k] replaces sources[k]. The same two lists go through
// all meshes of the scene, and a caller can hand them on to further scenes.
void DynamicRenderableSceneResource::makeMaterialsUnique(TextureId tex, Tab<ShaderMaterial *> &sources, Tab<ShaderMaterial *> &copies)
{
  auto unique = [&](ShaderMesh &mesh) {
    ShaderMesh::makeMaterialsUnique(mesh.elems, tex, sources, copies);
    ShaderMesh::makeMaterialsUnique(mesh.transElems, tex, sources, copies);
  };
  for (DynSceneNode &n : nodes)
  {
    for (DynSceneMeshRef<ShaderMeshResource> &m : n.meshes)
      if (m.resource && m.resource->getMesh())
        unique(*m.resource->getMesh());
    for (DynSceneMeshRef<ShaderMorphMeshResource> &m : n.morphs)
      if (m.resource && m.resource->getMesh())
        unique(m.resource->getMesh()->mesh);
  }
  for (DObjectRef<ShaderSkinnedMeshResource> &s : skins)
  {
    if (!s || !s->getMesh())
      continue;
    unique(s->getMesh()->mesh);
    // The bone constants go to the material each part draws with: the copy, where it has one.
    for (ShaderSkinnedMesh::Part &p : s->getMesh()->parts)
      for (int k = 0; k < sources.size(); k++)
        if (p.mat.get() == sources[k])
          p.mat = copies[k];
  }
}

// Goes through all meshes even after a hit, since each one may use the texture. The result is true
// if at least one changed.
bool DynamicRenderableSceneResource::replaceTexture(TextureId oldId, TextureId newId)
{
  bool changed = false;
  for (DynSceneNode &n : nodes)
  {
    for (DynSceneMeshRef<ShaderMeshResource> &m : n.meshes)
      if (m.resource && m.resource->replaceTexture(oldId, newId))
        changed = true;
    for (DynSceneMeshRef<ShaderMorphMeshResource> &m : n.morphs)
      if (m.resource && m.resource->replaceTexture(oldId, newId))
        changed = true;
  }
  for (DObjectRef<ShaderSkinnedMeshResource> &s : skins)
    if (s && s->replaceTexture(oldId, newId))
      changed = true;
  return changed;
}

// Sets the flag on the first rigid mesh and the first morph mesh with this name; further ones with
// the same name keep theirs. Skins carry no name here and are not affected. Negative ids are
// refused because unnamed meshes all have -1.
void DynamicRenderableSceneResource::setMeshHidden(int nameId, bool hidden)
{
  if (nameId < 0)
    return;
  // The parameter is a pointer to member, so one body serves both lists. The return leaves only
  // the lambda, and the morphs are still searched after a hit among the meshes.
  auto hide_first = [&](auto member) {
    for (DynSceneNode &n : nodes)
      for (auto &m : n.*member)
        if (m.nameId == nameId)
        {
          m.hidden = hidden;
          return;
        }
  };
  hide_first(&DynSceneNode::meshes);
  hide_first(&DynSceneNode::morphs);
}

// Works slot by slot, so a resource held by two slots ends up as two separate copies.
void DynamicRenderableSceneResource::makeMeshesUnique()
{
  for (DynSceneNode &n : nodes)
  {
    for (DynSceneMeshRef<ShaderMeshResource> &m : n.meshes)
      make_unique(m.resource);
    for (DynSceneMeshRef<ShaderMorphMeshResource> &m : n.morphs)
      make_unique(m.resource);
  }
  for (DObjectRef<ShaderSkinnedMeshResource> &s : skins)
    make_unique(s);
}

// Copying nodes and skins first shares the mesh resources; makeMeshesUnique() then replaces them
// with clones, so changes to one scene's meshes don't show in the other. The name lists stay
// shared. The unique_ptr frees the half-made copy if a clone throws.
DynamicRenderableSceneResource *DynamicRenderableSceneResource::clone()
{
  auto copy = std::make_unique<DynamicRenderableSceneResource>();
  copy->nodeNames = nodeNames;
  copy->meshNames = meshNames;
  copy->thirdNames = thirdNames;
  copy->passCount = passCount;
  copy->nodes = nodes;
  copy->skins = skins;
  copy->makeMeshesUnique();
  copy->passCount = copy->calcPassCount();
  return copy.release();
}
