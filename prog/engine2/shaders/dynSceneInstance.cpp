// One object on screen showing a model: node transforms and their lighting, the level of detail in
// use, and its proxy for portal visibility.
#include <shaders/mvu_dynSceneRes.h>
#include <shaders/mvu_frameCamera.h>

#include <math.h>

namespace
{
// Portal visibility sees the instance through its box.
class InstancePortalProxy final : public DynamicPortalVisObject
{
public:
  explicit InstancePortalProxy(DynamicRenderableSceneInstance &owner) : owner(owner) {}
  // A box whose minimum exceeds its maximum on some axis is empty; false reports that there is no
  // usable box.
  bool getBoundingBox(BBox3 &out) override
  {
    owner.getBoundingBox(out);
    return out.lim[0].x <= out.lim[1].x && out.lim[0].y <= out.lim[1].y && out.lim[0].z <= out.lim[1].z;
  }

private:
  DynamicRenderableSceneInstance &owner;
};

float distance(const Point3 &a, const Point3 &b)
{
  const Point3 d = a - b;
  return sqrtf(d * d);
}
} // namespace

// Starts with the finest level and one node state for each node name. A null lodSet leaves the
// instance with no scene and no nodes.
DynamicRenderableSceneInstance::DynamicRenderableSceneInstance(DynamicRenderableSceneLodsResource *lodSet) : lods(lodSet)
{
  meshView.owner = this;
  if (lods && !lods->lods.empty())
    scene = lods->lods[0].scene;
  nodes.resize(lods && lods->nodeNames ? lods->nodeNames->nameCount() : 0);
  // The choice is made once, here: an instance made without portal visibility has no proxy and is
  // never culled by it.
  if (get_portal_visibility())
  {
    proxy = new InstancePortalProxy(*this);
    portal_vis_register_object(proxy);
  }
}

DynamicRenderableSceneInstance::~DynamicRenderableSceneInstance()
{
  scene = nullptr;
  lods = nullptr;
  if (proxy)
  {
    // Unregistered before it is deleted, so that the portal code is not left with a dangling
    // pointer.
    portal_vis_unregister_object(proxy);
    delete proxy;
  }
}

void DynamicRenderableSceneInstance::releaseHook()
{
  if (!hook)
    return;
  hook->releaseHook();
  hook = nullptr;
}

const TMatrix &DynamicRenderableSceneInstance::getNodeTm(int node) const
{
  return node >= 0 && node < int(nodes.size()) ? nodes[node].tm : TMatrix::IDENT;
}

const SH3Lighting &DynamicRenderableSceneInstance::getNodeLighting(int node) const
{
  return node >= 0 && node < int(nodes.size()) ? nodes[node].lighting : sh3_zero_lighting;
}

float DynamicRenderableSceneInstance::getMorphWeight(int index) const
{
  return index >= 0 && index < morphWeights.size() ? morphWeights[index] : 0.0f;
}

// The node's lighting is rotated by its matrix, so a new matrix makes it stale until
// updateNodeLighting().
void DynamicRenderableSceneInstance::setNodeTm(int node, const TMatrix &tm)
{
  if (node < 0 || node >= int(nodes.size()))
    return;
  nodes[node].tm = tm;
  nodes[node].lightingValid = false;
}

// Returns false and leaves out untouched when no valid reference node is set.
bool DynamicRenderableSceneInstance::getLodRefPos(Point3 &out) const
{
  if (lodRefNode < 0 || lodRefNode >= int(nodes.size()))
    return false;
  out = nodes[lodRefNode].tm.col[3];
  return true;
}

void DynamicRenderableSceneInstance::setLighting(const SH3Lighting &sh)
{
  lighting = sh;
  for (DynSceneNodeState &n : nodes)
    n.lightingValid = false;
}

void DynamicRenderableSceneInstance::updateNodeLighting()
{
  for (DynSceneNodeState &n : nodes)
    if (!n.lightingValid)
    {
      sh3_rotate(lighting, n.lighting, n.tm);
      n.lightingValid = true;
    }
}

// A valid forced level wins over distance. Without a reference node the current scene stays;
// beyond the last range getLod() gives null, and that is passed on, so nothing is drawn.
void DynamicRenderableSceneInstance::chooseLod()
{
  if (!lods)
    return;
  if (forcedLod >= 0 && forcedLod < int(lods->lods.size()))
  {
    setScene(lods->lods[forcedLod].scene.get());
    return;
  }
  Point3 pos;
  if (getLodRefPos(pos))
    setScene(lods->getLod(distance(pos, camera_world_pos)));
}

// The level is chosen first so that the scene told of the update is the one about to be drawn, and
// lighting is brought up to date before that call.
void DynamicRenderableSceneInstance::update()
{
  chooseLod();
  updateNodeLighting();
  if (scene)
    scene->onInstanceUpdate(*this);
}

// Skipped when the proxy was seen through no portal; an instance without a proxy is drawn whenever
// it has a scene.
void DynamicRenderableSceneInstance::render(float opacity)
{
  if (scene && !(proxy && proxy->visibleCount == 0))
    scene->render(*this, opacity);
}

void DynamicRenderableSceneInstance::renderTrans(float opacity)
{
  if (scene && !(proxy && proxy->visibleCount == 0))
    scene->renderTrans(*this, opacity);
}
