// Render instances of physics objects' dynamic models.
#include "physRenderInstance.h"

#include <phys/mvu_physResource.h>
#include <shaders/mvu_dynSceneRes.h>
#include <shaders/mvu_sh3Lighting.h>

namespace
{
// Adapts an engine model instance to the interface through which physics code poses nodes and the
// game lights and draws them. make_part is registered as the maker of such instances, and the two
// free functions at the end find the adapter again with dynamic_cast, so they accept null and
// other kinds of instance. Nodes are posed one by one, then finishNodeUpdate runs the model's
// update once for the whole pose.
class ModelPart final : public PhysRenderInstance, public DynamicRenderableSceneInstance
{
public:
  explicit ModelPart(DynamicRenderableSceneLodsResource *model) : DynamicRenderableSceneInstance(model) {}
  using DynamicRenderableSceneInstance::render;
  using DynamicRenderableSceneInstance::renderTrans;
  using DynamicRenderableSceneInstance::setLighting;
  ~ModelPart() noexcept override {}
  int nodeCount() override { return DynamicRenderableSceneInstance::nodeCount(); }
  // A model may come without a name table; its nodes then have null names.
  const char *nodeName(int node) override { return getLods()->nodeNames ? getLods()->nodeNames->getName(node) : nullptr; }
  void setNodeTm(int node, const TMatrix &tm) override { DynamicRenderableSceneInstance::setNodeTm(node, tm); }
  void setMainNode(int node) override { lodRefNode = node; }
  // The owner culls the whole object before it draws.
  bool testSphere(const BSphere3 &, int) override { return true; }
  void finishNodeUpdate() override { update(); }
  void setBoundingBox(const BBox3 &box) override { DynamicRenderableSceneInstance::setBoundingBox(box); }
  void setLighting(const float *coeffs) override
  {
    SH3Lighting sh;
    for (int i = 0; i < 9; i++)
      sh.sh[i] = Color3{coeffs[i * 3], coeffs[i * 3 + 1], coeffs[i * 3 + 2]};
    DynamicRenderableSceneInstance::setLighting(sh);
  }
  void render() override
  {
    // This lighting is set for dynamic models as a whole, not passed to the draw call, so it has
    // to be set again right before each instance is drawn.
    set_dynscene_world_lighting(getLighting());
    DynamicRenderableSceneInstance::render(1.f);
  }
  void renderTrans() override
  {
    set_dynscene_world_lighting(getLighting());
    DynamicRenderableSceneInstance::renderTrans(1.f);
  }
};

PhysRenderInstance *make_part(DObject *model)
{
  // A null model or a resource of another class gives no instance; the class check is what permits
  // the static_cast below.
  if (!model || !model->isSubOf(DynamicRenderableSceneLodsResource::classId))
    return nullptr;
  return new ModelPart(static_cast<DynamicRenderableSceneLodsResource *>(model));
}
} // namespace

void install_phys_render_instances() { set_phys_render_instance_maker(make_part); }

float phys_render_visibility_range(PhysRenderInstance *instance)
{
  const ModelPart *part = dynamic_cast<ModelPart *>(instance);
  // The check for an empty list has to come first, since back() needs at least one level.
  if (!part || part->getLods()->lods.empty())
    return -1;
  return part->getLods()->lods.back().range;
}

void set_phys_render_lod(PhysRenderInstance *instance, int lod)
{
  if (ModelPart *part = dynamic_cast<ModelPart *>(instance))
  {
    // A level past the end falls back to -1, the choice by distance: with three levels, 2 is kept
    // and 3 becomes -1.
    part->forcedLod = lod < int(part->getLods()->lods.size()) ? lod : -1;
    part->update();
  }
}
