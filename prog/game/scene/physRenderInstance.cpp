// Render instances of physics objects' dynamic models.
#include "physRenderInstance.h"

#include <phys/mvu_physResource.h>
#include <shaders/mvu_dynSceneRes.h>

namespace
{
class ModelPart final : public PhysRenderInstance, public DynamicRenderableSceneInstance
{
public:
  explicit ModelPart(DynamicRenderableSceneLodsResource *model) : DynamicRenderableSceneInstance(model) {}
  using DynamicRenderableSceneInstance::render;
  using DynamicRenderableSceneInstance::renderTrans;
  ~ModelPart() noexcept override {}
  int nodeCount() override { return DynamicRenderableSceneInstance::nodeCount(); }
  const char *nodeName(int node) override { return getLods()->nodeNames ? getLods()->nodeNames->getName(node) : nullptr; }
  void setNodeTm(int node, const TMatrix &tm) override { DynamicRenderableSceneInstance::setNodeTm(node, tm); }
  void setMainNode(int node) override { lodRefNode = node; }
  // The owner culls the whole object before it draws.
  bool testSphere(const BSphere3 &, int) override { return true; }
  void finishNodeUpdate() override { update(); }
  void render() override
  {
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
  if (!model || !model->isSubOf(DynamicRenderableSceneLodsResource::classId))
    return nullptr;
  return new ModelPart(static_cast<DynamicRenderableSceneLodsResource *>(model));
}
} // namespace

void install_phys_render_instances() { set_phys_render_instance_maker(make_part); }

void set_phys_render_lighting(PhysRenderInstance *instance, const SH3Lighting &sh)
{
  if (ModelPart *part = dynamic_cast<ModelPart *>(instance))
    part->setLighting(sh);
}

void set_phys_render_lod(PhysRenderInstance *instance, int lod)
{
  if (ModelPart *part = dynamic_cast<ModelPart *>(instance))
  {
    part->forcedLod = lod < int(part->getLods()->lods.size()) ? lod : -1;
    part->update();
  }
}
